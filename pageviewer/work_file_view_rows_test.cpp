// Copy 0 built with the rows a painting at factor 3 made: the copies against
// those built by decoding the page, for pages of every row remainder by 3,
// narrow and wide pages, a page whose data stops early, a painting cut short
// by a key, a page change in the middle of a painting, a build cut short
// while it writes the kept rows, and more rows than the buffer holds; and
// that the kept rows are used, not decoded again.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "fileaccess/run_settings_state.h"
#include "pageviewer/multi_page_state.h"
#include "pageviewer/page_access.h"
#include "pageviewer/row_transform.h"
#include "pageviewer/single_image_test_support.h"
#include "pageviewer/work_file.h"
#include "pageviewer/work_file_state.h"
#include "pageviewer/work_file_test_support.h"
#include "pc/machine.h"
#include "screen/platform.h"
#include "screen/scratch.h"

namespace {

using namespace work_file_test;

struct Copies {
    std::vector<uint8_t> zero, one;
};

class ViewRows : public WorkFileTest {
  protected:
    void SetUp() override { fresh(); }

    // The machine on the VGA screen, everything reset, keys only at a wait.
    void fresh() {
        reset(512);
        single_image_test::use_screen(single_image_test::Screen::vga);
        set_directory(settings.intermediate_directory, dir_.string().c_str());
        host_ = BuildHost{};
        pc::set_host(&host_);
    }

    int open_file(const std::vector<uint8_t>& dcx) {
        for (int slot = 0; slot < slot_count; ++slot)
            slot_close(slot);
        write_bytes(path("pages.dcx"), dcx);
        const int slot = slot_open(path("pages.dcx").c_str(), 0);
        EXPECT_GE(slot, 0);
        return slot;
    }

    // Both copies of the page as the viewer would have them when nothing was
    // painted before the build: every row decoded by the build.
    Copies decoded(const std::vector<uint8_t>& dcx, int16_t page) {
        fresh();
        const int slot = open_file(dcx);
        const Shown shown = show_page(slot, page);
        work_files_begin();
        work_file_ready(page, 3, 3);
        build_all(slot, shown);
        EXPECT_EQ(host_.tones, 2);
        Copies c{copy_of(0), copy_of(1)};
        work_files_end();
        return c;
    }

    // The viewer opened on the file at factor 3, its first view painted; a
    // key is typed once `paint_polls` polls found none (0: never).
    int open_and_paint(const std::vector<uint8_t>& dcx, long paint_polls) {
        fresh();
        const int slot = open_file(dcx);
        EXPECT_GT(multi_page_open(slot), 0);
        work_files_begin();
        paint(paint_polls);
        return slot;
    }

    // The screen of the first view, painted while its rows are kept or, with
    // the work files given up, without.
    std::vector<uint8_t> first_view(const std::vector<uint8_t>& dcx, bool keep) {
        fresh();
        const int slot = open_file(dcx);
        EXPECT_GT(multi_page_open(slot), 0);
        work_files_begin();
        work_files.creation_failed = keep ? 0 : 1;
        paint(0);
        EXPECT_EQ(work_files.view_rows.state != view_rows_none, keep);
        pc::Frame frame;
        pc::render_frame(&frame);
        work_files_end();
        return frame.rgb;
    }

    void paint(long paint_polls) {
        host_.key_after_polls = paint_polls;
        host_.polls = 0;
        paint_page_view();
        // A key typed during the painting is the next one read.
        if (key_waiting()) read_key();
        host_.key_after_polls = 0;
    }

    uint16_t wait() {
        MultiPageViewer& v = multi_page;
        return wait_key_building(&v.key, &v.shift, v.bytes_per_row, v.rows, v.slot, v.page_start);
    }

    // Builds everything there is (keys only at the wait), then both copies.
    Copies build_and_take() {
        host_.key_after_polls = 0;
        wait();
        EXPECT_EQ(work_files.record[0].state, work_finished);
        EXPECT_EQ(work_files.record[1].state, work_finished);
        Copies c{copy_of(0), copy_of(1)};
        work_files_end();
        return c;
    }

    static std::vector<uint8_t> dcx_of(const std::vector<BitPage>& pages) {
        std::vector<uint8_t> dcx;
        std::string error;
        EXPECT_TRUE(encode_dcx(pages, &dcx, &error)) << error;
        return dcx;
    }
};

struct PageCase {
    const char* name;
    int width, height;
    double kept;        // share of the file kept; the rest is cut off
    int16_t rows_kept;  // copy rows the first view keeps; -1: none kept
};

// The 632 x 461 view at factor 3 covers 1896 pixels of a row and 1383 rows.
const PageCase page_cases[] = {
    {"fax_1728x2287", 1728, 2287, 1, 461},
    {"rows_300", 1728, 300, 1, 100},  // the whole page in the view
    {"rows_301", 1728, 301, 1, 100},  // a last group cut by the page's end
    {"rows_302", 1728, 302, 1, 100},
    {"rows_1384", 1728, 1384, 1, 461},
    {"rows_1385", 1728, 1385, 1, 461},
    {"narrow_100x37", 100, 37, 1, 12},
    {"two_bytes_16x5", 16, 5, 1, 1},
    {"one_row_8x1", 8, 1, 1, 0},
    {"widest_kept_1888x700", 1888, 700, 1, 233},  // 236 bytes a row: 1888 of 1896 pixels
    {"wider_than_the_view_1890x700", 1890, 700, 1, -1},
    {"widest_page_2000x700", 2000, 700, 1, -1},
    {"data_stops_in_the_view", 1728, 2287, 0.3, 461},
    {"data_stops_after_the_view", 1728, 2287, 0.8, 461},
};

class ViewRowsPages : public ViewRows, public testing::WithParamInterface<PageCase> {};

// Built with the rows the first view kept, both copies are those the build
// makes by decoding the page, and the rows kept are the view's; the view
// shows what it shows when nothing is kept.
TEST_P(ViewRowsPages, the_copies_are_those_built_by_decoding) {
    const PageCase c = GetParam();
    const BitPage bits = test_page(c.width, c.height, uint32_t(c.height));
    std::vector<uint8_t> dcx = dcx_of({bits});
    dcx.resize(size_t(double(dcx.size()) * c.kept));
    if (c.rows_kept >= 0) {
        EXPECT_EQ(first_view(dcx, true), first_view(dcx, false));
    }
    const Copies want = decoded(dcx, 0);
    if (c.kept == 1) {
        EXPECT_EQ(want.zero, reduced_copy(stored(bits), 3));
        EXPECT_EQ(want.one, reduced_copy(stored(bits), 2));
    }

    open_and_paint(dcx, 0);
    const WorkViewRows& k = work_files.view_rows;
    if (c.rows_kept < 0) {
        EXPECT_EQ(k.state, view_rows_none);
    } else {
        EXPECT_EQ(k.state, view_rows_kept);
        EXPECT_EQ(k.rows, c.rows_kept);
        EXPECT_EQ(k.source_rows, 3 * c.rows_kept);
    }
    const Copies got = build_and_take();
    EXPECT_EQ(got.zero, want.zero);
    EXPECT_EQ(got.one, want.one);
    EXPECT_EQ(host_.tones, 2);
}

INSTANTIATE_TEST_SUITE_P(Pages, ViewRowsPages, testing::ValuesIn(page_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// After the painting, the page data the kept rows came from is overwritten:
// built from the kept rows, both copies still show the page as it was; the
// rows after them are decoded from the file as before.
TEST_F(ViewRows, the_kept_rows_are_written_instead_of_decoding_their_page_rows_again) {
    const BitPage bits = test_page(1728, 2287, 9);
    const std::vector<uint8_t> dcx = dcx_of({bits});
    open_and_paint(dcx, 0);
    const WorkViewRows& k = work_files.view_rows;
    ASSERT_EQ(k.state, view_rows_kept);
    ASSERT_EQ(k.rows, 461);
    ASSERT_EQ(multi_page.current_position, k.position);
    {
        // Zero bytes decode as other rows than the page's.
        std::fstream f(path("pages.dcx"), std::ios::binary | std::ios::in | std::ios::out);
        f.seekp(k.page_start);
        const std::vector<char> zeros(size_t(k.position - k.page_start), 0);
        f.write(zeros.data(), std::streamsize(zeros.size()));
    }
    const Copies got = build_and_take();
    EXPECT_EQ(got.zero, reduced_copy(stored(bits), 3));
    EXPECT_EQ(got.one, reduced_copy(stored(bits), 2));
}

// A key typed while the view is painted cuts the painting short: the lines
// painted before it are kept, and the build decodes from where it stopped.
TEST_F(ViewRows, a_painting_cut_short_by_a_key_keeps_the_lines_it_painted) {
    const BitPage bits = test_page(1728, 2287, 5);
    const std::vector<uint8_t> dcx = dcx_of({bits});
    for (const long polls : {1L, 2L, 50L, 300L}) {
        open_and_paint(dcx, polls);
        const WorkViewRows& k = work_files.view_rows;
        ASSERT_EQ(k.state, view_rows_kept) << polls;
        // The first poll is the painting's look before its first line.
        EXPECT_EQ(k.rows, polls - 1) << polls;
        EXPECT_EQ(multi_page.current_row, k.source_rows) << polls;
        const Copies got = build_and_take();
        EXPECT_EQ(got.zero, reduced_copy(stored(bits), 3)) << polls;
        EXPECT_EQ(got.one, reduced_copy(stored(bits), 2)) << polls;
    }
}

// Keys typed while the kept rows are written stop the build after each
// output row, as when it decodes; each wait gives the decoder back where the
// viewer left it, and the copies come out whole.
TEST_F(ViewRows, a_build_cut_short_while_it_writes_kept_rows_goes_on_where_it_stopped) {
    const BitPage bits = test_page(1728, 2287, 6);
    const std::vector<uint8_t> dcx = dcx_of({bits});
    const int slot = open_and_paint(dcx, 0);
    // After 3 polls each wait makes one output row: the wait's own look for
    // a key, the build's look before its row and the one after it.
    host_.key_after_polls = 3;
    host_.polls = 0;
    int waits = 0;
    while (work_files.record[0].state != work_finished ||
           work_files.record[1].state != work_finished) {
        ASSERT_LT(++waits, 20000) << "the build makes no progress";
        int32_t before = 0, after = 0;
        int16_t row_before = 0, row_after = 0;
        tell_page_row(slot, &before);
        page_row_index(&row_before);
        const int16_t consumed = work_files.record[0].rows_consumed;
        const bool building_zero = work_files.record[0].state != work_finished;
        wait();
        if (building_zero && work_files.record[0].state == work_being_built) {
            EXPECT_EQ(work_files.record[0].rows_consumed, consumed + 3) << waits;
        }
        tell_page_row(slot, &after);
        page_row_index(&row_after);
        ASSERT_EQ(after, before) << waits;
        ASSERT_EQ(row_after, row_before) << waits;
    }
    EXPECT_EQ(host_.tones, 2);
    EXPECT_EQ(copy_of(0), reduced_copy(stored(bits), 3));
    EXPECT_EQ(copy_of(1), reduced_copy(stored(bits), 2));
    work_files_end();
}

// PgDn while the first page is painted: the rows kept are the second page's,
// never the first's under its number; back on the first page its copies are
// made anew and are its own.
TEST_F(ViewRows, a_page_change_in_the_middle_of_a_painting_keeps_the_new_pages_rows) {
    const BitPage p0 = test_page(1728, 2287, 1), p1 = test_page(1728, 1500, 2);
    const std::vector<uint8_t> dcx = dcx_of({p0, p1});
    open_and_paint(dcx, 100);
    EXPECT_EQ(work_files.view_rows.page, 0);
    multi_page_key(key_pgdn, 0);
    work_change_flags();
    ASSERT_EQ(multi_page.page, 1);
    paint(200);
    const WorkViewRows& k = work_files.view_rows;
    EXPECT_EQ(k.state, view_rows_kept);
    EXPECT_EQ(k.page, 1);
    EXPECT_EQ(k.rows, 199);
    host_.key_after_polls = 0;
    wait();
    EXPECT_EQ(copy_of(0), reduced_copy(stored(p1), 3));
    EXPECT_EQ(copy_of(1), reduced_copy(stored(p1), 2));

    multi_page_key(key_pgup, 0);
    work_change_flags();
    paint(0);
    EXPECT_EQ(k.page, 0);
    const Copies got = build_and_take();
    EXPECT_EQ(got.zero, reduced_copy(stored(p0), 3));
    EXPECT_EQ(got.one, reduced_copy(stored(p0), 2));
}

// A view that does not start at the page's first row, or is turned, keeps
// nothing, and a build of copy 0 under way is not disturbed by a painting.
TEST_F(ViewRows, only_a_view_from_the_first_row_upright_at_factor_3_keeps_rows) {
    const BitPage bits = test_page(1728, 2287, 7);
    const std::vector<uint8_t> dcx = dcx_of({bits});
    open_and_paint(dcx, 0);
    ASSERT_EQ(work_files.view_rows.state, view_rows_kept);
    // A build of copy 0 cut short after a few rows, then the view painted
    // again from the top (a key the viewer ignores, after an interrupted
    // painting): the build goes on with the rows it was writing.
    host_.key_after_polls = 10;
    host_.polls = 0;
    wait();
    const int16_t consumed = work_files.record[0].rows_consumed;
    ASSERT_GT(consumed, 0);
    ASSERT_EQ(work_files.view_rows.serving, 1);
    multi_page.change_flags = change_rewind;
    work_change_flags();
    paint(0);
    EXPECT_EQ(work_files.view_rows.serving, 1);
    EXPECT_EQ(work_files.record[0].rows_consumed, consumed);
    const Copies got = build_and_take();
    EXPECT_EQ(got.zero, reduced_copy(stored(bits), 3));
    EXPECT_EQ(got.one, reduced_copy(stored(bits), 2));

    // Scrolled down, in each other orientation, or at factor 2: nothing kept.
    struct Case {
        const char* name;
        uint16_t key;
    };
    const Case cases[] = {{"scrolled down", key_down},
                          {"orientation 1", key_f4},
                          {"orientation 2", key_f3},
                          {"orientation 3", key_f2},
                          {"factor 2", '2'}};
    for (const Case& c : cases) {
        open_and_paint(dcx, 0);
        multi_page_key(c.key, 0);
        work_change_flags();
        // What the first view kept is dropped, to see whether this one keeps.
        work_files.view_rows.state = view_rows_none;
        paint(0);
        EXPECT_EQ(work_files.view_rows.state, view_rows_none) << c.name;
        work_files_end();
    }
}

// More copy rows than the buffer holds (a view taller than any screen's):
// the rows that fit are kept, and the build decodes the page from there.
TEST_F(ViewRows, rows_beyond_the_buffer_are_decoded_by_the_build) {
    const BitPage bits = test_page(1728, 2287, 3);
    const std::vector<uint8_t> dcx = dcx_of({bits});
    fresh();
    const int slot = open_file(dcx);
    ASSERT_GT(multi_page_open(slot), 0);
    work_files_begin();
    work_file_ready(0, 3, 3);
    const MultiPageViewer& v = multi_page;
    ASSERT_EQ(view_rows_begin(slot, 0, v.bytes_per_row, v.rows), 1);
    const int16_t fit = int16_t(work_view_rows_size / (v.bytes_per_row / 3));
    ASSERT_LT(fit, v.rows / 3);
    // A painting as draw_dcx_view makes one, of as many lines as there are.
    uint8_t line[work_output_row_size];
    int16_t lines = 0;
    while (view_rows_taking()) {
        std::memset(line, 0, sizeof line);
        for (int i = 0; i < 3; ++i) {
            int16_t row = 0;
            page_row_index(&row);
            const int at_end = page_at_end();
            const int16_t got = read_page_row(slot, scratch_row, int16_t(v.bytes_per_row * 8), 0);
            view_rows_take_source(row, at_end, scratch_row, got);
            reduce_row(line, scratch_row, int16_t(got / 3), 3);
        }
        view_rows_take_line(line);
        ++lines;
    }
    view_rows_close(slot);
    EXPECT_EQ(lines, fit);
    EXPECT_EQ(work_files.view_rows.rows, fit);
    const Copies got = build_and_take();
    EXPECT_EQ(got.zero, reduced_copy(stored(bits), 3));
    EXPECT_EQ(got.one, reduced_copy(stored(bits), 2));
}

} // namespace
