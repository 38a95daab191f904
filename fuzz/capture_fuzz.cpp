// A capture file through nxview on every adapter: capture_open and
// read_leading_records, the choice of the screen, and the text or graphics
// restore (or the boxes of a capture the display cannot show, left with
// Esc). A capture stored with the capture opening is also read scrambled,
// as a writer of scrambled captures stores it.
//
// Inputs whose first record head is not that of a capture are left out.
// Every run must end by itself with status 0, or 4 for a screen type the
// viewer cannot set; a run with status 0 leaves no file open, and no run
// changes the capture.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "pc/machine.h"

namespace {

void view(pc::Adapter adapter, const std::string& path, const uint8_t* data, size_t size) {
    const int status = fuzz::run_headless(fuzz::Program::nxview, adapter, {path});
    fuzz::check(status == 0 || status == 4, "nxview ended with a status it never gives");
    fuzz::check(status != 0 || fuzz::open_dos_files() == 0, "nxview left a file open");
    fuzz::check(fuzz::file_holds(path, data, size), "nxview changed the capture");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Files that are no capture go to the multi-page or single-image
    // viewer, which the dcx and work_file targets drive.
    if (!fuzz::opens_with(data, size, opening_capture, 4)) {
        return 0;
    }
    const std::string path = fuzz::scratch_path("capture.scr");
    fuzz::write_file(path, data, size);
    for (pc::Adapter adapter :
         {pc::Adapter::vga, pc::Adapter::ega, pc::Adapter::cga, pc::Adapter::hercules}) {
        view(adapter, path, data, size);
    }
    if (fuzz::opens_with(data, size, opening_capture)) {
        const std::vector<uint8_t> stored = fuzz::scrambled(data, size);
        fuzz::write_file(path, stored.data(), stored.size());
        view(pc::Adapter::vga, path, stored.data(), stored.size());
    }
    return 0;
}
