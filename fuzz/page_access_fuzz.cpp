// The DCX page access alone, on every page the viewer can show (the first
// 100 of the table): the page count,
// each page's header, its rows read whole and in part, the place told at
// each row boundary and a seek back to one of them. Every result is
// compared with what a plain reading of the file gives: the page table as
// dcx_page_count counts it, the header's sizes, and the rows run-length
// decoded from the page's data with zero bytes behind the end of the file,
// each cut to the row buffer and complemented.
//
// Input: the fault plan (fuzz_support.h), then
//   byte 0      bits 0-2 pick the first pixel of the partial reads, bits 3-5
//               their pixel count; bit 6 stores the file scrambled (when it
//               has the DCX opening); bit 7 opens it in slot 1 (another file
//               holds slot 0), whose small buffer refills more often
//   the rest    the file
// Decoding is bounded per input (rows per page and bytes in all), so a page
// that claims millions of rows costs no more than a small one.
// While no fault fired, every row, count and place must be the plain
// reading's; with a fault, rows are still whole rows of the page's width
// and nothing is written behind them. The run-length primitive
// (unpack_runs) is also checked on the file's first bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fileaccess/slot.h"
#include "fuzz/dcx_model.h"
#include "fuzz/fuzz_support.h"
#include "pageviewer/page_access.h"
#include "pageviewer/page_decoder_state.h"
#include "pageviewer/view_geometry.h"

namespace {

using namespace fuzz::dcx_model;

constexpr int rows_per_page_limit = 256;
// The pages the viewer can show (its pane table's); the table may name up to
// 1024, and each page of a scrambled file costs seeks through it.
constexpr int pages_limit = pane_table_size;
constexpr long long decoded_bytes_limit = 1 << 14;

struct Reader {
    int slot = -1;
    const std::vector<uint8_t>* plain = nullptr;
    int first_pixel = 0;
    int count = 0;
    long long budget = decoded_bytes_limit;
};

void check_page(Reader& r, int16_t page) {
    const std::vector<uint8_t>& f = *r.plain;
    const ModelPage m = model_page(f, page);
    int16_t width = -1;
    int16_t rows = -1;
    open_dcx_page(r.slot, page, &width, &rows);
    const auto exact = [] { return !fuzz::any_fault_fired(); };
    fuzz::check(width >= 0 && width <= page_row_buffer_size && rows >= 0,
                "a page whose rows do not fit the row buffer");
    if (exact()) {
        fuzz::check(width == (m.header_whole ? m.kept_width : 0) &&
                        rows == (m.header_whole ? m.rows : 0),
                    "a page header read otherwise than the file holds it");
    }
    int64_t at = m.data_start;
    if (m.header_whole) {
        int32_t told = -1;
        tell_page_row(r.slot, &told);
        // Asked after the telling: a fault may fail its seek.
        fuzz::check(!exact() || told == at,
                    "the place of a page's first row is not behind its header");
    }
    const long long stored = page_decoder.row_width > 0 ? page_decoder.row_width : 1;
    long long limit = rows < rows_per_page_limit ? rows : rows_per_page_limit;
    if (limit * stored > r.budget) {
        limit = r.budget / stored;
    }
    // A few rows past the end of a page read whole: all ink, and cheap.
    const bool whole_page = limit == rows;
    r.budget -= limit * stored;
    if (whole_page) {
        limit += 2;
    }
    const int pixels = width * 8;
    uint8_t got[page_row_buffer_size + 8];
    uint8_t want[page_row_buffer_size + 8];
    uint8_t kept[page_row_buffer_size];
    int32_t mark_position = 0;
    int16_t mark_row = 0;
    std::vector<uint8_t> at_mark;
    const int mark = int(limit / 2);
    for (int row = 0; row < limit; ++row) {
        if (row == mark) {
            tell_page_row(r.slot, &mark_position);
            page_row_index(&mark_row);
            if (exact() && m.header_whole) {
                const int64_t end = int64_t(f.size());
                if (mark_position != (at < end ? at : end) && std::getenv("NX_FUZZ_VERBOSE")) {
                    std::fprintf(stderr, "page %d row %d: told %d, data at %lld of %lld\n",
                                 int(page), row, int(mark_position), (long long)at, (long long)end);
                }
                fuzz::check(mark_position == (at < end ? at : end),
                            "a row's place told otherwise than where its data starts");
                fuzz::check(mark_row == row, "a row index that does not count the rows read");
            }
        }
        // Whole rows, and every fourth a part of one.
        const bool part = row % 4 == 3;
        const int first = part ? r.first_pixel : 0;
        const int count = part ? r.count : pixels;
        const int at_end = page_at_end();
        std::memset(got, 0xA5, sizeof got);
        const int16_t delivered = read_page_row(r.slot, got, int16_t(count), int16_t(first));
        fuzz::check(delivered >= 0 && delivered <= (count > 0 ? count : 0) && delivered <= pixels,
                    "a row of more pixels than asked for");
        const int written = at_end ? (count + 7) / 8 : (delivered + 7) / 8;
        fuzz::check(written >= 0 && got[written < 0 ? 0 : written] == 0xA5,
                    "a row written behind its last byte");
        if (row == mark) {
            at_mark.assign(got, got + sizeof got);
        }
        if (!exact() || !m.header_whole) {
            continue;
        }
        fuzz::check(at_end == (row >= m.rows ? 1 : 0), "the end of a page is not after its rows");
        if (at_end) {
            for (int i = 0; i < (count + 7) / 8; ++i) {
                fuzz::check(got[i] == 0xFF, "a row past the end of a page that is not all ink");
            }
            continue;
        }
        model_row(f, &at, m, kept);
        const int want_count = model_pixels(kept, m.kept_width, first, count, want);
        fuzz::check(delivered == want_count &&
                        std::memcmp(got, want, size_t((want_count + 7) / 8)) == 0,
                    "a row decoded otherwise than its data");
    }
    if (limit > 0) {
        seek_page_row(r.slot, mark_position, mark_row);
        std::memset(got, 0xA5, sizeof got);
        const bool part = mark % 4 == 3;
        read_page_row(r.slot, got, int16_t(part ? r.count : pixels),
                      int16_t(part ? r.first_pixel : 0));
        if (!fuzz::any_fault_fired()) {
            fuzz::check(std::memcmp(got, at_mark.data(), sizeof got) == 0,
                        "a row read again after a seek back differs");
        }
    }
}

}  // namespace

// The run-length primitive on the file's first bytes: the first code is
// decoded whenever it is whole, each further one only while more than 2
// bytes remain, until wanted bytes were made; a run past wanted is cut.
void check_unpack_runs(const std::vector<uint8_t>& f, uint8_t control) {
    const int16_t available = int16_t(f.size() < 100 ? f.size() : 100);
    const int16_t wanted = int16_t(1 + (control * 37) % 250);
    uint8_t out[page_row_buffer_size + page_run_block];
    std::memset(out, 0xA5, sizeof out);
    int16_t consumed = -1;
    int16_t produced = -1;
    const int16_t made = unpack_runs(out, f.data(), &consumed, &produced, available, wanted);
    uint8_t want[page_row_buffer_size];
    int used = 0;
    int n = 0;
    while (n < wanted) {
        const int left = available - used;
        if (left <= 0 || (used > 0 && left <= 2)) break;
        const uint8_t code = f[size_t(used)];
        if ((code & 0xC0) == 0xC0) {
            if (left < 2) break;
            int repeat = code & 0x3F;
            if (repeat > wanted - n) repeat = wanted - n;
            for (int i = 0; i < repeat; ++i)
                want[n++] = f[size_t(used) + 1];
            used += 2;
        } else {
            want[n++] = code;
            ++used;
        }
    }
    fuzz::check(made == n && produced == n && consumed == used &&
                    std::memcmp(out, want, size_t(n)) == 0 && out[n] == 0xA5,
                "unpack_runs decoded otherwise than its codes");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* raw, size_t raw_size) {
    const fuzz::Input in = fuzz::take_fault_plan(raw, raw_size);
    if (in.size < 1) {
        return 0;
    }
    const uint8_t control = in.data[0];
    const std::vector<uint8_t> plain(in.data + 1, in.data + in.size);
    check_unpack_runs(plain, control);
    std::vector<uint8_t> stored = plain;
    const bool scrambled =
        (control & 0x40) != 0 && fuzz::opens_with(plain.data(), plain.size(), opening_dcx);
    if (scrambled) {
        stored = fuzz::scrambled(plain.data(), plain.size());
    }
    // Slot 0 reads a stored file whose first bytes happen to descramble to
    // an opening as scrambled; slot 1 never descrambles.
    // What slot 0 delivers (worked out before any slot is open: it uses the
    // descrambler's state).
    const std::vector<uint8_t> slot0_bytes =
        fuzz::descrambled_if_recognised(stored.data(), stored.size());
    const std::string path = fuzz::scratch_path("pages.dcx");
    fuzz::write_file(path, stored.data(), stored.size());
    fuzz::fuzz_reset_all(pc::Adapter::vga, 512, in.faults);
    int other = -1;
    if ((control & 0x80) != 0) {
        other = slot_open(path.c_str(), 0);
    }
    Reader r;
    r.slot = slot_open(path.c_str(), 0);
    const std::vector<uint8_t>& delivered = r.slot == 1 ? stored : slot0_bytes;
    r.plain = &delivered;
    static const int firsts[] = {0, 1, 7, 8, 13, 100, 1999, -3};
    static const int counts[] = {8, 1, 100, 15, 2000, 0, 64, 333};
    r.first_pixel = firsts[control & 7];
    r.count = counts[(control >> 3) & 7];
    if (r.slot >= 0) {
        const bool is_dcx = is_dcx_file(r.slot) != 0;
        if (!fuzz::any_fault_fired()) {
            fuzz::check(is_dcx == (delivered.size() >= 4 &&
                                   int32_t(le32(delivered, 0)) == dcx_magic_number),
                        "a file told a DCX file otherwise than its magic says");
        }
        if (is_dcx) {
            const int16_t pages = dcx_page_count(r.slot);
            fuzz::check(pages >= 0 && pages <= dcx_max_pages, "a page count outside the table");
            if (!fuzz::any_fault_fired()) {
                fuzz::check(pages == model_page_count(delivered),
                            "a page table counted otherwise than the file holds it");
            }
            for (int16_t page = 0; page < pages && page < pages_limit; ++page) {
                check_page(r, page);
            }
            // Pages outside the table are refused.
            int16_t width = 1;
            int16_t rows = 1;
            open_dcx_page(r.slot, dcx_max_pages, &width, &rows);
            fuzz::check(width == 0 && rows == 0, "a page number outside the table was taken");
        }
    }
    slot_close(r.slot);
    slot_close(other);
    fuzz::check(fuzz::open_dos_files() == 0, "the page access left a file open");
    return 0;
}
