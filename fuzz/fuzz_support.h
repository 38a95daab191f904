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
#include <initializer_list>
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
void fuzz_reset_all(pc::Adapter adapter, unsigned memory_kb = 512,
                    const pc::FaultPlan& faults = pc::FaultPlan{});

// ---- Faults -----------------------------------------------------------------
// Every target takes its fault plan from the first fault_prefix_size bytes
// of its input, so the fuzzer steers which DOS file operations fail: two
// entries of three bytes each,
//   byte 0      the kind (low 4 bits: 1 create, 2 open, 3 read, 4 write,
//               5 seek, 6 close, 7 delete, 8 rename, 9 any; anything else
//               none) and the error (the high 4 bits modulo 3: device,
//               missing, full; full on a kind it cannot fail stands for the
//               kind's own error)
//   bytes 1-2   n, little-endian: the n-th operation of the kind fails (0
//               none)
// The rest of the input is what the target had before.
inline constexpr size_t fault_entry_size = 3;
inline constexpr size_t fault_prefix_size = 2 * fault_entry_size;
struct Input {
    pc::FaultPlan faults;
    const uint8_t* data;
    size_t size;
};
Input take_fault_plan(const uint8_t* data, size_t size);
// The prefix that stands for a plan of one entry, or of two, for the seeds.
std::vector<uint8_t> fault_prefix(pc::FaultOp op, pc::FaultError error, unsigned nth);
std::vector<uint8_t> fault_prefix(pc::FaultOp op, pc::FaultError error, unsigned nth,
                                  pc::FaultOp op2, pc::FaultError error2, unsigned nth2);
std::vector<uint8_t> no_fault_prefix();

// Whether a fault fired in the last machine run on one of these kinds of
// operation, on a file whose name (the last part of its path, compared
// without regard to case) is name, or on any file for a null name.
bool fault_fired_on(std::initializer_list<pc::FaultOp> ops, const char* name = nullptr);
// Whether any fault fired in the last machine run.
bool any_fault_fired();
// No further fault in this run: the plan is dropped, what fired stays known.
void stop_faults();

// The files and directories left in dir, other than those named in keep and
// those whose delete a fault refused; the directory itself need not exist.
std::vector<std::string> left_behind(const std::string& dir, const std::vector<std::string>& keep);
// Whether a fault refused the delete of the file at path in the last run.
bool delete_failed(const std::string& path);
// Removes everything in dir (not dir itself).
void empty_directory(const std::string& dir);

enum class Program { nxview, hotkey };

// Runs the program in this process as it runs from its command line with
// --display=headless: run_program takes the host options out, resets the
// machine with the adapter and memory, types the key script at the waits
// and Esc after it. args are the program's own arguments (without its name);
// keys is the text of --keys (empty: none given). nxview is given the
// directory "run" of the scratch directory as its intermediate directory
// (-I). Returns the exit status.
int run_headless(Program program, pc::Adapter adapter, const std::vector<std::string>& args,
                 const std::string& keys = "", unsigned memory_kb = 512);

// What a headless run may be given beside its arguments and key script.
struct RunSettings {
    unsigned memory_kb = 512;
    pc::FaultPlan faults;
    // nxview's intermediate directory (-I); empty: "run" in the scratch
    // directory, made when it is missing.
    std::string intermediate;
    // Extra arguments for nxview behind the -I (such as -E).
    std::vector<std::string> more_args;
    // When set, the environment of the run (entries "NAME=value").
    const std::vector<std::string>* environment = nullptr;
    // When set, what the run wrote on standard output (its console text and
    // the rows a headless run prints at the end) is stored here.
    std::string* output = nullptr;
};
int run_headless(Program program, pc::Adapter adapter, const std::vector<std::string>& args,
                 const std::string& keys, const RunSettings& settings);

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
