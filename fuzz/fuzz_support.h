// Shared by the fuzz targets: a scratch directory for the files an input
// becomes, a reset of every global the two programs keep, whole runs of
// nxview and hotkey in this process on the headless machine, and the
// splitting of one input into the parts a target feeds to several readers.
//
// A fuzz target must see each input on a machine exactly as a fresh program
// start finds it, so every run begins with fuzz_reset_all; a run that does
// not end by itself, or ends with a status the program never gives, is a
// finding and aborts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fileaccess/slot.h"
#include "pc/machine.h"

namespace fuzz {

// The scratch directory of this process (made at the first call, removed at
// exit), and a path in it.
const std::string& scratch_dir();
std::string scratch_path(const std::string& name);

// Writes the bytes to the file at path (replacing it); aborts when it cannot,
// since the input would then never reach the reader.
void write_file(const std::string& path, const uint8_t* data, size_t size);
void write_file(const std::string& path, std::string_view bytes);

// Whether the file at path holds exactly these bytes: a viewer only reads
// the file it shows, and must never change or lose it.
bool file_holds(const std::string& path, const uint8_t* data, size_t size);

// The bytes as a writer of scrambled files stores them.
std::vector<uint8_t> scrambled(const uint8_t* data, size_t size);

// Whether the bytes begin with the first `length` bytes of an opening of
// scrambled_openings (opening_capture or opening_dcx): the first four tell
// the file's kind, all six that a writer of scrambled files would scramble it.
bool opens_with(const uint8_t* data, size_t size, int opening, size_t length = opening_size);

// The bytes as file slot 0 delivers them: descrambled when the first six
// descramble to the opening of a capture or a DCX file, else as they are.
std::vector<uint8_t> descrambled_if_recognised(const uint8_t* data, size_t size);

// The machine reset with the adapter and memory, and every store of both
// programs set to its start value (system_reset and the hotkey program's
// state).
void fuzz_reset_all(pc::Adapter adapter, unsigned memory_kb = 512);

enum class Program { nxview, hotkey };

// Runs the program in this process as it runs from its command line with
// --display=headless: run_program takes the host options out, resets the
// machine with the adapter and memory, types the key script at the waits
// and Esc after it. args are the program's own arguments (without its name);
// keys is the text of --keys (empty: none given). nxview is given the
// scratch directory as its intermediate directory (-I). Returns the exit
// status.
int run_headless(Program program, pc::Adapter adapter, const std::vector<std::string>& args,
                 const std::string& keys = "", unsigned memory_kb = 512);

// DOS files the last run left open. A program that ends normally closes
// every file it opened; fuzz targets check that after runs with status 0.
int open_dos_files();

// Aborts with the message unless the condition holds. Unlike assert it is
// never compiled out, so every build of a target checks the same.
void check(bool condition, const char* what);

// A hash of the input (FNV-1a), for targets that spread their inputs over
// several set-ups rather than run each on all of them.
uint32_t input_hash(const uint8_t* data, size_t size);

// What separates the parts of an input that several readers take one each
// (the qvb and hotkey targets). It occurs in none of the files the parts
// stand for, so a seed is its parts joined by it.
inline constexpr std::string_view part_separator = "\n#~#\n";

// The input cut at each occurrence of the separator, at most max_parts parts
// (the last one keeps any further separators).
std::vector<std::string_view> split_input(const uint8_t* data, size_t size,
                                          std::string_view separator, size_t max_parts);

}  // namespace fuzz
