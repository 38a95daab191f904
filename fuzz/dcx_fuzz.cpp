// A DCX file through nxview's multi-page viewer: page by page through every
// page it offers, the first ones each at a different factor and orientation,
// to the end of the page and back, then a jump to the last page and back to
// the first, with the work files built between keys (from the memory block,
// or on disk when the machine has no memory for it) and keys typed ahead
// that cut paintings and building short. Before the run the page access
// reads every page's rows on its own, with a seek back to a remembered row.
//
// Each input runs on one adapter and memory size, chosen by its bytes; a
// file with the DCX opening is also read scrambled. Every run must end by
// itself with status 0, leave no file open, leave the DCX file as it was and
// delete its work files.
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
// Rows read per page by the page access on its own.
constexpr int rows_read = 4096;
// A page header may claim 32767 rows of 65535 bytes, all decoded as zeros
// behind the end of a small file. The viewer stays answerable while it
// decodes them (painting and building stop at a typed key), but a headless
// run types its keys only at waits, so such a file takes minutes and only
// repeats the zero fill: files with a page over this size are left to the
// page access alone, which reads that many bytes of each page.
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

// The stored row width the decoder decodes for the open page.
long long stored_width(int) {
    return page_decoder.row_width;
}

// The page access alone: every page of the table opened, its rows read (up
// to a budget of decoded bytes for the whole file), and a seek back to the
// place remembered halfway giving the same row again.
void read_pages(const std::string& path) {
    fuzz::fuzz_reset_all(pc::Adapter::vga);
    const int slot = slot_open(path.c_str(), 0);
    if (slot < 0) {
        return;
    }
    if (is_dcx_file(slot)) {
        const int16_t pages = dcx_page_count(slot);
        fuzz::check(pages >= 0 && pages <= dcx_max_pages, "a page count outside the table");
        long long budget = 4 * page_bytes_limit;
        for (int16_t page = 0; page < pages; ++page) {
            int16_t width = 0;
            int16_t rows = 0;
            open_dcx_page(slot, page, &width, &rows);
            if (std::getenv("NX_FUZZ_VERBOSE") != nullptr) {
                std::fprintf(stderr, "page %d: %d rows of %d bytes (%d stored)\n", int(page),
                             int(rows), int(width), int(page_decoder.row_width));
            }
            fuzz::check(width >= 0 && width <= page_row_buffer_size && rows >= 0,
                        "a page whose rows do not fit the row buffer");
            uint8_t row[page_row_buffer_size + 8];
            uint8_t again[page_row_buffer_size + 8];
            const int pixels = width * 8;
            int32_t mark_position = 0;
            int16_t mark_row = 0;
            int16_t got_at_mark = 0;
            const long long stored = stored_width(slot);
            long long limit_rows = rows < rows_read ? rows : rows_read;
            const long long allowed = budget < page_bytes_limit ? budget : page_bytes_limit;
            if (stored > 0 && limit_rows * stored > allowed) {
                limit_rows = allowed / stored;
            }
            budget -= limit_rows * stored;
            const int limit = int(limit_rows);
            for (int r = 0; r < limit; ++r) {
                if (r == limit / 2) {
                    tell_page_row(slot, &mark_position);
                    page_row_index(&mark_row);
                }
                std::memset(row, 0xA5, sizeof row);
                const int16_t got = read_page_row(slot, row, int16_t(pixels), 0);
                fuzz::check(got >= 0 && got <= pixels, "a row of more pixels than asked for");
                fuzz::check(row[(pixels + 7) / 8] == 0xA5, "a row written behind its last byte");
                if (r == limit / 2) {
                    got_at_mark = got;
                    std::memcpy(again, row, sizeof row);
                }
            }
            if (limit > 0) {
                seek_page_row(slot, mark_position, mark_row);
                std::memset(row, 0xA5, sizeof row);
                const int16_t got = read_page_row(slot, row, int16_t(pixels), 0);
                fuzz::check(got == got_at_mark && std::memcmp(row, again, sizeof row) == 0,
                            "a row read again after a seek back differs");
            }
        }
    }
    slot_close(slot);
}

void view(pc::Adapter adapter, const std::string& path, const std::string& keys, unsigned memory_kb,
          const uint8_t* data, size_t size) {
    const int status = fuzz::run_headless(fuzz::Program::nxview, adapter, {path}, keys, memory_kb);
    fuzz::check(status == 0, "nxview did not end with status 0");
    fuzz::check(fuzz::open_dos_files() == 0, "nxview left a file open");
    fuzz::check(fuzz::file_holds(path, data, size), "nxview changed the DCX file");
    std::error_code ignored;
    fuzz::check(!std::filesystem::exists(fuzz::scratch_path("tmp0.dat"), ignored) &&
                    !std::filesystem::exists(fuzz::scratch_path("tmp1.dat"), ignored),
                "nxview left a work file behind");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::scratch_path("pages.dcx");
    fuzz::write_file(path, data, size);
    read_pages(path);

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
    const std::string keys = walk_script(pages);
    const unsigned memory_kb = (hash >> 2) % 3 == 0 ? 0 : 512;
    view(adapters[hash % 4], path, keys, memory_kb, data, size);
    if (fuzz::opens_with(data, size, opening_dcx) && (hash >> 4) % 2 == 0) {
        const std::vector<uint8_t> stored = fuzz::scrambled(data, size);
        fuzz::write_file(path, stored.data(), stored.size());
        read_pages(path);
        view(adapters[(hash >> 5) % 4], path, keys, memory_kb, stored.data(), stored.size());
    }
    return 0;
}
