// Where HotKey.cnf lives and what it holds: the directory from the command
// line or the environment, reading the stored choice back, and writing a new
// one. The file is three bytes: the signature 0x90, 0x19 and the index of the
// chosen combination.
#pragma once

#include <cstdint>

enum : int {
    // A configuration directory with its one trailing '\' and terminator.
    config_dir_size = 80,
    // The directory followed by "HotKey.cnf" and the terminator.
    config_path_size = config_dir_size + 10,
    combination_count = 5,
};

constexpr uint8_t config_signature[2] = {0x90, 0x19};

// What each stored index stands for. The mask is in the BIOS keyboard flag
// bits; in every mask SHIFT is the right Shift key.
struct Combination {
    const char* menu_text; // as the menu shows it, with its leading blank
    const char* name;
    uint8_t mask;
};
extern const Combination combinations[combination_count];

// The program's state: whether writing the file failed, the configuration
// directory and the file path.
struct HotkeyState {
    uint8_t write_failed;
    char dir[config_dir_size];
    char path[config_path_size];
};

// Clears the state (no failure, empty directory and path); tests call it.
void hotkey_state_reset();

// 1 when the first n characters of s and prefix agree, the letters A-Z taken
// as lower case; else 0.
int prefix_match(const char* s, const char* prefix, int n);

// Builds the directory prefix for HotKey.cnf into out (config_dir_size
// bytes): the text after the first environment entry "PIKT=", overridden by
// the text after the first argument "-i" (both compared without regard to
// case), with one trailing '\' dropped and one '\' appended; empty when
// neither is given. envp ends with nullptr. Returns 1; returns 0 with out
// empty when the directory is too long to hold, since a cut name would name
// some other directory.
int config_dir(char* out, int argc, const char* const* argv, const char* const* envp);

// Builds the file path into path_out (config_path_size bytes) from dir as
// config_dir made it, and returns the stored index, or 0 when the file is
// missing, unreadable, shorter than three bytes, carries another signature
// or stores an index the program never writes. A null dir stands for a
// directory that could not be formed: the path is empty, so nothing is read
// and no write can succeed.
int read_config(const char* dir, char* path_out);

// Writes the three bytes for index to path. They go to a new file beside it,
// created exclusively under a name nobody else has in that directory (see
// file_create_unique), which takes the place of path only once all three
// were written and the file closed, so a failed or short write leaves the
// old file as it was. Any failure removes the new file and sets
// write_failed.
void write_config(int index, const char* path);
