// The run-wide settings: set from the command line at start and read by the
// display selection, the file slots, the conversion run and the work files.
#pragma once

#include <cstdint>

enum : int { directory_size = 80 };   // a directory setting with its terminator

struct Settings {
    int16_t requested_screen;   // screen code of -S: 0 none, 1 Z, 2 V, 3 E, 4 C, 5 H
    int16_t current_screen;     // starts as the requested one; display selection replaces it
    // Either empty (the current directory) or ending in '\' or ':', so that a
    // file name can be appended directly.
    char program_directory[directory_size];        // -E
    char intermediate_directory[directory_size];   // -I
    int32_t window_length;      // -L; 0 whenever the window offset is 0
    int32_t window_offset;      // -O
    int16_t quiet;              // -Q
};

extern Settings settings;

// Sets every setting to its default and hands the window to file slot 0.
void settings_reset();

// The decimal value of length characters, taken from the last to the first,
// each adding (code - 48) times a power of ten, in 32-bit arithmetic that
// wraps. The characters are not checked: only digits give a meaningful value
// ("12a" gives 169); an empty text, a null text or a negative length give 0.
int32_t parse_decimal(const char* text, int length);

// Copies a directory into a setting and appends '\' unless it is empty or
// already ends in ':' or '\'. A directory that would not fit the setting with
// its terminator (more than 79 characters with the '\' appended) is refused
// and the setting is left as it was: a cut name would name some other
// directory, and files would be written where the user never asked.
void set_directory(char (&setting)[directory_size], const char* text);

// Reads the options of the command line into the settings. Every argument
// after the program name (the file name included) is examined: first all of
// them for -S, then all of them, in order, for -E, -I, -L, -O and -Q. The
// letters may be upper or lower case and values follow the letter directly.
// Afterwards a window offset of 0 clears the window length.
void scan_options(int argc, const char* const* argv);
