// A work file through nxview's single-image viewer at every factor and
// orientation, scrolled to its end at each, with the help box and keys typed
// ahead that cut paintings short, on the CGA, VGA and Hercules screens from
// the memory block, and on the EGA screen from disk.
//
// The input's first bytes are its fault plan (fuzz_support.h). Inputs that
// are captures or DCX files are left out. Every run must end by itself with
// status 0, leave no file open, leave the work file as it was and nothing
// behind.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "pc/machine.h"

namespace {

// Each factor, then each orientation at it, scrolled down and to the end.
const std::string every_view =
    "F1,Down,Right,"
    "1,F5,End,F4,End,F3,End,F2,End,"
    "2,F5,End,F4,End,F3,End,F2,End,"
    "3,F5,End,F4,End,F3,End,F2,End,"
    "4,F5,End,F4,End,F3,End,F2,End,"
    "8,F5,End,F4,End,F3,End,F2,End,"
    "1,Home,PgDn,!Down,!Shift+Down,Left,Up,PgUp,Ctrl+End,Ctrl+Home,x,Esc";

void view(pc::Adapter adapter, const std::string& path, unsigned memory_kb, const uint8_t* data,
          size_t size, const pc::FaultPlan& faults) {
    fuzz::RunSettings settings;
    settings.memory_kb = memory_kb;
    settings.faults = faults;
    const int status =
        fuzz::run_headless(fuzz::Program::nxview, adapter, {path}, every_view, settings);
    fuzz::check(status == 0, "nxview did not end with status 0");
    fuzz::check(fuzz::open_dos_files() == 0, "nxview left a file open");
    fuzz::check(fuzz::file_holds(path, data, size), "nxview changed the work file");
    const std::string run = fuzz::scratch_path("run");
    fuzz::check(fuzz::left_behind(run, {}).empty(), "nxview left a file behind");
    fuzz::empty_directory(run);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* raw, size_t raw_size) {
    const fuzz::Input in = fuzz::take_fault_plan(raw, raw_size);
    const uint8_t* data = in.data;
    const size_t size = in.size;
    // Captures and DCX files (as file slot 0 delivers them, scrambled or
    // not) go to the restore or the multi-page viewer, which the capture and
    // dcx targets drive; every other file reaches the single-image viewer.
    const std::vector<uint8_t> plain = fuzz::descrambled_if_recognised(data, size);
    if (fuzz::opens_with(plain.data(), plain.size(), opening_capture, 4) ||
        fuzz::opens_with(plain.data(), plain.size(), opening_dcx, 4)) {
        return 0;
    }
    const std::string path = fuzz::scratch_path("view.dat");
    fuzz::write_file(path, data, size);
    // Painting a view costs the emulated adapter far more than the viewer,
    // so each input is shown on one adapter, chosen by its bytes; the EGA
    // run has no memory for the block and reads the file from disk.
    switch (fuzz::input_hash(data, size) % 4) {
    case 0: view(pc::Adapter::cga, path, 512, data, size, in.faults); break;
    case 1: view(pc::Adapter::vga, path, 512, data, size, in.faults); break;
    case 2: view(pc::Adapter::hercules, path, 512, data, size, in.faults); break;
    default: view(pc::Adapter::ega, path, 0, data, size, in.faults); break;
    }
    return 0;
}
