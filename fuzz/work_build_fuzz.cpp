// The reduced-image work files alone, on the page decoder, as the
// multi-page viewer drives them between keys: pages shown at a sequence of
// factors, work_file_ready, draw_from_work_file on a plain screen
// (plain_screen.h), and wait_key_building building both copies of the page
// shown in the memory block, in memory and on disk, or on disk alone, with
// keys typed while building that cut it short. Every copy that is finished
// is read back and compared with the page reduced from a plain reading of
// the file (dcx_model.h): each pixel the OR of a factor x factor block,
// row bytes / factor bytes and row count / factor rows.
//
// Input: the fault plan (fuzz_support.h), then
//   byte 0      bits 0-1 the memory (0 none, 1 64 KB, else 512 KB), bits 2-4
//               the sequence of factors, bits 5-7 keys typed while
//               building: 0 none, else one every 2^n polls
//   byte 1      bits 0-3 the first page shown, bit 4 a change to the next
//               page halfway, bits 5-6 the orientation of the paintings,
//               bit 7 the file stored scrambled (when it has the DCX opening)
//   the rest    the DCX file
// Building is bounded per input (a key is typed at every poll once the
// rows built have decoded 16 KB of the page), so a page that decodes to
// megabytes reaches the copies on disk at the cost of a small one.
//
// Checks: a finished copy is exactly the reduced page (unless reading the
// DCX file itself failed); a copy that could
// not be made or written whole is given up with "could not create" and its
// name on the message line (and only then); no file is left open, and after
// work_files_end nothing is left in the intermediate directory but a file
// whose delete failed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fileaccess/run_settings.h"
#include "fileaccess/slot.h"
#include "fileaccess/vfile.h"
#include "fuzz/dcx_model.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/plain_screen.h"
#include "pageviewer/multi_page_state.h"
#include "pageviewer/page_access.h"
#include "pageviewer/page_decoder_state.h"
#include "pageviewer/view_geometry.h"
#include "pageviewer/work_file.h"
#include "pageviewer/work_file_state.h"
#include "screen/message.h"

namespace {

using namespace fuzz::dcx_model;

// Page bytes the builds of one input may decode: with rows of up to 65535
// bytes, a count of rows alone would not bound it.
constexpr long long decoded_bytes_limit = 1 << 14;
constexpr int rounds = 6;

const int16_t factor_plans[8][4] = {
    {3, 2, 4, 8}, {2, 3, 2, 3}, {8, 1, 3, 3}, {4, 4, 2, 1},
    {1, 2, 1, 3}, {3, 3, 3, 3}, {2, 8, 4, 2}, {3, 1, 2, 8},
};

// The copy a record of this factor must hold: the header, then each row
// the OR of factor page rows, reduced by factor along the row.
std::vector<uint8_t> expected_copy(const std::vector<uint8_t>& file, int16_t page, int16_t factor) {
    const ModelPage m = model_page(file, page);
    const int width = m.header_whole ? m.kept_width : 0;
    const int rows = m.header_whole ? m.rows : 0;
    const int bytes = width / factor;
    const int copy_rows = rows / factor;
    std::vector<uint8_t> copy = {'w',
                                 'o',
                                 'r',
                                 'k',
                                 'f',
                                 'i',
                                 'l',
                                 'e',
                                 uint8_t(bytes),
                                 uint8_t(bytes >> 8),
                                 uint8_t(copy_rows),
                                 uint8_t(copy_rows >> 8),
                                 1};
    int64_t at = m.data_start;
    uint8_t kept[page_row_buffer_size];
    uint8_t pixels[page_row_buffer_size];
    std::vector<uint8_t> row(size_t(bytes), 0);
    for (int r = 0; r < copy_rows; ++r) {
        std::fill(row.begin(), row.end(), 0);
        for (int i = 0; i < factor; ++i) {
            model_row(file, &at, m, kept);
            model_pixels(kept, width, 0, width * 8, pixels);
            for (int x = 0; x < bytes * 8; ++x) {
                bool ink = false;
                for (int k = 0; k < factor; ++k) {
                    const int p = x * factor + k;
                    ink = ink || ((pixels[p / 8] >> (7 - p % 8)) & 1) != 0;
                }
                if (ink) {
                    row[size_t(x / 8)] = uint8_t(row[size_t(x / 8)] | (0x80 >> (x % 8)));
                }
            }
        }
        copy.insert(copy.end(), row.begin(), row.end());
    }
    return copy;
}

// The finished copy of a record as a viewer would read it (with no fault
// in the way: the faults are the build's, not the reading's). Each copy is
// opened alone, as the viewer opens only the one it paints from: the DCX
// file holds one of the two slots.
std::vector<uint8_t> read_copy(WorkRecord* record, int16_t index) {
    std::vector<uint8_t> bytes;
    release_work_file(work_record(0), 0);
    release_work_file(work_record(1), 1);
    if (!open_finished_work_file(record, index)) {
        return bytes;
    }
    int32_t position = 0;
    vfile_seek(record->handle, 0, &position);
    uint8_t piece[512];
    for (;;) {
        const int got = vfile_read(record->handle, piece, sizeof piece);
        if (got <= 0) {
            break;
        }
        bytes.insert(bytes.end(), piece, piece + got);
    }
    release_work_file(record, index);
    return bytes;
}

void at_wait(void* context) {
    fuzz::PlainHost& host = *static_cast<fuzz::PlainHost*>(context);
    const std::string line = fuzz::plain_text_row(message_row());
    if (!line.empty()) {
        host.messages.push_back(line);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* raw, size_t raw_size) {
    const fuzz::Input in = fuzz::take_fault_plan(raw, raw_size);
    if (in.size < 2) {
        return 0;
    }
    const uint8_t c0 = in.data[0];
    const uint8_t c1 = in.data[1];
    const std::vector<uint8_t> plain(in.data + 2, in.data + in.size);
    std::vector<uint8_t> stored = plain;
    if ((c1 & 0x80) != 0 && fuzz::opens_with(plain.data(), plain.size(), opening_dcx)) {
        stored = fuzz::scrambled(plain.data(), plain.size());
    }
    const std::vector<uint8_t> delivered =
        fuzz::descrambled_if_recognised(stored.data(), stored.size());
    const std::string path = fuzz::scratch_path("pages.dcx");
    fuzz::write_file(path, stored.data(), stored.size());

    const unsigned memory_kb = (c0 & 3) == 0 ? 0 : (c0 & 3) == 1 ? 64 : 512;
    fuzz::plain_screen_install(fuzz::plain_screen_size(1), memory_kb, in.faults);
    const std::string run = fuzz::scratch_path("run");
    std::filesystem::create_directories(run);
    settings_set_intermediate_directory(run.c_str());
    fuzz::PlainHost host;
    host.on_wait = at_wait;
    host.context = &host;
    long long decoded_left = decoded_bytes_limit;
    if ((c0 >> 5) != 0) {
        host.poll_key_after = 1L << (c0 >> 5);
        host.keys.assign(64, pc::Key{'x', 0x2D, 0});
        host.ahead.assign(64, false);
    }
    pc::set_host(&host);

    const int slot = slot_open(path.c_str(), 0);
    const int16_t pages = slot >= 0 && is_dcx_file(slot) ? dcx_page_count(slot) : int16_t(0);
    if (pages > 0) {
        init_page_panes(slot, pages);
        work_files_begin();
        const int16_t* plan = factor_plans[(c0 >> 2) & 7];
        const int16_t orientation = int16_t((c1 >> 5) & 3);
        int16_t page = int16_t((c1 & 15) % pages);
        for (int r = 0; r < rounds; ++r) {
            if (r == rounds / 2 && (c1 & 0x10) != 0) {
                page = int16_t((page + 1) % pages);
            }
            const int16_t f = plan[r % 4];
            int16_t row_bytes = 0;
            int16_t rows = 0;
            open_dcx_page(slot, page, &row_bytes, &rows);
            int32_t page_start = 0;
            tell_page_row(slot, &page_start);
            // A key at every poll once this round's share of the decoding is
            // used: each build step polls once per output row, which decodes
            // up to three stored rows (a copy's, and the other copy's rows
            // are made from them).
            const long long per_row =
                3LL * (page_decoder.row_width > 0 ? page_decoder.row_width : 1);
            const long long allowed = decoded_left / (rounds - r) / per_row;
            host.poll_budget = host.polls + long(allowed);
            decoded_left -= allowed * per_row;
            set_page_pane(row_bytes, rows, orientation, page);
            set_view(page < pane_table_size ? page : 0, f, f);
            if (work_file_ready(page, f, f)) {
                draw_from_work_file(0, 0, f, f, orientation);
            }
            uint16_t key = 0;
            uint8_t shift = 0;
            wait_key_building(&key, &shift, row_bytes, rows, slot, page_start);
        }
        if (std::getenv("NX_FUZZ_VERBOSE") != nullptr) {
            for (int16_t index = 0; index < work_file_count; ++index) {
                const WorkRecord* record = work_record(index);
                std::fprintf(stderr, "  record %d: page %d, state %d, rows consumed %d of %d\n",
                             int(index), int(record->page), int(record->state),
                             int(record->rows_consumed), int(record->row_count));
            }
            std::fprintf(stderr, "  %ld polls, creation failed %d\n", host.polls,
                         int(work_files.creation_failed));
            for (unsigned i = 0; i < pc::faults_fired(); ++i) {
                std::fprintf(stderr, "  fault %s %s\n", pc::fault_op_name(pc::fault_fired(i).op),
                             pc::fault_fired(i).path);
            }
        }
        // The copies read back without faults: a fault in the reading is no
        // fault of the build. Nor is a copy of rows the DCX file could not
        // deliver: the page access reports no error, and a viewer decoding
        // the page then shows the same zero fill.
        fuzz::stop_faults();
        const bool rows_failed = fuzz::fault_fired_on(
            {pc::FaultOp::open, pc::FaultOp::read, pc::FaultOp::seek}, "pages.dcx");
        for (int16_t index = 0; index < work_file_count; ++index) {
            WorkRecord* record = work_record(index);
            if (record->state != work_finished || rows_failed) {
                continue;
            }
            const std::vector<uint8_t> got = read_copy(record, index);
            const std::vector<uint8_t> want =
                expected_copy(delivered, record->page, record->factor);
            if (got != want && std::getenv("NX_FUZZ_VERBOSE") != nullptr) {
                size_t at = 0;
                while (at < got.size() && at < want.size() && got[at] == want[at])
                    ++at;
                std::fprintf(stderr,
                             "record %d (page %d, factor %d): %zu bytes, want %zu, first "
                             "difference at %zu\n",
                             int(index), int(record->page), int(record->factor), got.size(),
                             want.size(), at);
                for (unsigned i = 0; i < pc::faults_fired(); ++i) {
                    std::fprintf(stderr, "  fault %s %s\n",
                                 pc::fault_op_name(pc::fault_fired(i).op), pc::fault_fired(i).path);
                }
            }
            fuzz::check(got == want, "a finished work file that is not its page reduced");
        }
        work_files_end();
    }
    slot_close(slot);
    pc::set_host(nullptr);

    fuzz::check(fuzz::open_dos_files() == 0, "the work files left a file open");
    // The message as much as the screen's width shows of it.
    std::string message = ("could not create " + run).substr(0, size_t(160 / 8));
    while (!message.empty() && message.back() == ' ') {
        message.pop_back();
    }
    bool reported = false;
    for (const std::string& m : host.messages) {
        reported = reported || m.rfind(message, 0) == 0;
    }
    fuzz::check(reported == (work_files.creation_failed != 0),
                "a work file given up without its message, or a message without it");
    fuzz::check(fuzz::left_behind(run, {}).empty(), "a work file left behind");
    fuzz::empty_directory(run);
    return 0;
}
