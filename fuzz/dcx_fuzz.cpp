// A DCX file through nxview's multi-page viewer: page by page through every
// page it offers, the first ones each at a different factor and orientation,
// to the end of the page and back, then a jump to the last page and back to
// the first, with the work files built between keys (from the memory block,
// or on disk when the machine has no memory for it) and keys typed ahead
// that cut paintings and building short. The page access alone is the
// page_access target's, the build of the work files alone work_build's.
//
// The input's first bytes are its fault plan (fuzz_support.h). Each input
// runs on one adapter and memory size, chosen by its bytes; a file with the
// DCX opening is also read scrambled. Every run must end by itself with
// status 0, leave no file open, leave the DCX file as it was and delete its
// work files (but one whose delete failed).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fileaccess/slot.h"
#include "fuzz/fuzz_support.h"
#include "pageviewer/page_access.h"
#include "pageviewer/page_decoder_state.h"
#include "pc/machine.h"

namespace {

// The first pages are each viewed at their own factor and orientation and
// scrolled about; the viewer's later pages (it offers at most the pane
// table's 100) are stepped through with PgDn.
constexpr int pages_viewed = 12;
constexpr int pages_offered = 100;
// A page header may claim 32767 rows of 65535 bytes, all decoded as zeros
// behind the end of a small file. The viewer stays answerable while it
// decodes them (painting and building stop at a typed key), but a headless
// run types its keys only at waits, so such a file takes minutes and only
// repeats the zero fill: files with a page over this size are left to the
// page_access and work_build targets, which decode a bounded number of rows.
constexpr long long page_bytes_limit = 1 << 21;

// The stored bytes a page's rows take, from its PCX header in the input:
// rows (Ymax - Ymin + 1) times NPlanes x BytesPerLine. A header that lies
// outside the input counts as nothing: it is refused.
long long page_bytes(const uint8_t* data, size_t size, size_t table_entry) {
    const size_t at = size_t(data[table_entry]) | size_t(data[table_entry + 1]) << 8 |
                      size_t(data[table_entry + 2]) << 16 | size_t(data[table_entry + 3]) << 24;
    if (at > size || size - at < page_header_size) {
        return 0;
    }
    const uint8_t* h = data + at;
    const int ymin = int16_t(h[6] | h[7] << 8);
    const int ymax = int16_t(h[10] | h[11] << 8);
    const long long width = (long long)h[65] * (h[66] | h[67] << 8);
    return ymax < ymin ? 0 : (long long)(ymax - ymin + 1) * width;
}

// The pages the page table names, counted as dcx_page_count counts them.
int page_count(const uint8_t* data, size_t size) {
    if (!fuzz::opens_with(data, size, opening_dcx, 4)) {
        return 0;
    }
    int pages = 0;
    for (size_t at = 4; at + 4 <= size && pages < dcx_max_pages; at += 4) {
        if ((data[at] | data[at + 1] | data[at + 2] | data[at + 3]) == 0) {
            break;
        }
        ++pages;
    }
    return pages;
}

std::string walk_script(int pages) {
    static const char* const factors[] = {"3", "1", "2", "4", "8"};
    static const char* const orientations[] = {"F5", "F4", "F3", "F2"};
    std::string keys = "F1,Down,Right,";
    for (int p = 0; p < pages && p < pages_offered; ++p) {
        if (p < pages_viewed) {
            keys += std::string(factors[p % 5]) + "," + orientations[p % 4] + ",End,Up,Home,";
            keys += p % 2 == 0 ? "!Down,!Right," : "Shift+Down,Left,";
        }
        keys += "PgDn,";
    }
    keys += "Ctrl+End,3,F5,End,Down,PgUp,Up,Ctrl+Home,PgUp,2,!3,!Esc";
    return keys;
}

void view(pc::Adapter adapter, const std::string& path, const std::string& keys, unsigned memory_kb,
          const uint8_t* data, size_t size, const pc::FaultPlan& faults) {
    fuzz::RunSettings settings;
    settings.memory_kb = memory_kb;
    settings.faults = faults;
    const int status = fuzz::run_headless(fuzz::Program::nxview, adapter, {path}, keys, settings);
    fuzz::check(status == 0, "nxview did not end with status 0");
    fuzz::check(fuzz::open_dos_files() == 0, "nxview left a file open");
    fuzz::check(fuzz::file_holds(path, data, size), "nxview changed the DCX file");
    const std::string run = fuzz::scratch_path("run");
    fuzz::check(fuzz::left_behind(run, {}).empty(), "nxview left a work file behind");
    fuzz::empty_directory(run);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* raw, size_t raw_size) {
    const fuzz::Input in = fuzz::take_fault_plan(raw, raw_size);
    const uint8_t* data = in.data;
    const size_t size = in.size;
    static const pc::Adapter adapters[] = {pc::Adapter::cga, pc::Adapter::vga,
                                           pc::Adapter::hercules, pc::Adapter::ega};
    const uint32_t hash = fuzz::input_hash(data, size);
    // The file as slot 0 delivers it: stored as it is, or descrambled when
    // its first bytes descramble to the DCX opening.
    const std::vector<uint8_t> plain = fuzz::descrambled_if_recognised(data, size);
    // Files that are no DCX file go to the capture restore or the
    // single-image viewer, which the capture and work_file targets drive.
    if (!fuzz::opens_with(plain.data(), plain.size(), opening_dcx, 4)) {
        return 0;
    }
    const int pages = page_count(plain.data(), plain.size());
    for (int p = 0; p < pages && p < pages_offered; ++p) {
        if (page_bytes(plain.data(), plain.size(), 4 + 4 * size_t(p)) > page_bytes_limit) {
            return 0;
        }
    }
    const std::string path = fuzz::scratch_path("pages.dcx");
    fuzz::write_file(path, data, size);
    const std::string keys = walk_script(pages);
    const unsigned memory_kb = (hash >> 2) % 3 == 0 ? 0 : 512;
    view(adapters[hash % 4], path, keys, memory_kb, data, size, in.faults);
    if (fuzz::opens_with(data, size, opening_dcx) && (hash >> 4) % 2 == 0) {
        const std::vector<uint8_t> stored = fuzz::scrambled(data, size);
        fuzz::write_file(path, stored.data(), stored.size());
        view(adapters[(hash >> 5) % 4], path, keys, memory_kb, stored.data(), stored.size(),
             in.faults);
    }
    return 0;
}
