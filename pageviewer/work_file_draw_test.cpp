// Painting a view from a reduced copy: on a VGA screen, every factor with a
// copy and every orientation, against the same view painted from the whole
// page as decoding delivers it (rows read past its end are all ink).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "fileaccess/vfile.h"
#include "pageviewer/view_draw.h"
#include "pageviewer/view_draw_state.h"
#include "pageviewer/view_geometry.h"
#include "pageviewer/view_geometry_state.h"
#include "pageviewer/work_file.h"
#include "pageviewer/work_file_state.h"
#include "pageviewer/work_file_test_support.h"
#include "pageviewer/work_header.h"
#include "screen/window_test_support.h"

namespace {

using namespace work_file_test;

struct DrawCase {
    const char* name;
    int width;
    int height;
};

void PrintTo(const DrawCase& c, std::ostream* os) {
    *os << c.name;
}

const DrawCase draw_cases[] = {
    // Whole blocks at every factor; smaller than the view from factor 2 on.
    {"page_384x288", 384, 288},
    // Rows left over below the last whole block of copy 0 and copy 1.
    {"page_384x305", 384, 305},
    // Copy 1 ends inside a group of the views at factors 4 and 8.
    {"page_384x306", 384, 306},
    // Larger than the view.
    {"fax_1728x2287", 1728, 2287},
};

// The page as decoding delivers it: its rows, then rows of all ink for the
// rows read past its end.
std::vector<uint8_t> decoded_copy(const StoredPage& s) {
    std::vector<uint8_t> file = full_copy(s);
    file.insert(file.end(), size_t(8) * size_t(s.bytes_per_row), 0xFF);
    return file;
}

class WorkFileDraw : public WorkFileTest,
                     public testing::WithParamInterface<std::tuple<DrawCase, int, int>> {
  protected:
    // Page 1 of two, so the painting uses a pane other than the first.
    void lay_out(const StoredPage& s, int16_t orientation, int16_t factor) {
        view_geometry.view_height = int16_t(display.screen_height - view_bottom_margin);
        view_geometry.view_width = int16_t(display.screen_width - view_right_margin);
        const bool sideways = orientation == 1 || orientation == 2;
        for (int p = 0; p < 2; ++p) {
            pane_table[p].rows = int16_t(sideways ? s.bytes_per_row * 8 : s.rows);
            pane_table[p].columns = int16_t(sideways ? s.rows : s.bytes_per_row * 8);
        }
        view_geometry.pane_count = 2;
        view_geometry.total_rows = 2 * int32_t(pane_table[0].rows);
        set_view(1, factor, factor);
    }

    static pc::Frame frame() {
        pc::Frame f;
        pc::render_frame(&f);
        return f;
    }

    static void clear_screen() { display.fill_rect(0, 480, 0, 640, 7); }
};

TEST_P(WorkFileDraw, a_view_from_the_copy_equals_the_view_from_the_whole_page) {
    const auto [c, factor_value, orientation_value] = GetParam();
    const int16_t factor = int16_t(factor_value), orientation = int16_t(orientation_value);
    window_test::use_vga_graphics();
    BitPage bits = test_page(c.width, c.height, 9);
    // Without the frame's bottom line, which would make every group at the
    // page's end show as ink whatever the painting does with it.
    std::fill(bits.ink.end() - c.width, bits.ink.end(), uint8_t(0));
    const StoredPage s = stored(bits);
    const int slot = open_dcx({test_page(c.width, c.height, 1), bits});
    const Shown page = show_page(slot, 1);
    lay_out(s, orientation, factor);
    const int16_t first_row = first_source_row(0, 0, orientation, factor, factor, 1);
    const int16_t first_pixel = first_source_pixel(0, 0, orientation, factor, factor, 1);
    // A view that starts off the copy's grid of blocks (as turned views of a
    // large page do) is painted from the block it starts in: the page is
    // painted from there as well.
    const int16_t f = work_file_factor(work_file_for_factor(factor));
    const int16_t block_row = int16_t(first_row / f * f),
                  block_pixel = int16_t(first_pixel / f * f);

    work_files_begin();
    EXPECT_EQ(work_file_ready(1, factor, factor), 0);
    build_all(slot, page);
    ASSERT_EQ(work_file_ready(1, factor, factor), 1);
    const Pane before = pane_table[1];
    clear_screen();
    draw_from_work_file(first_pixel, first_row, factor, factor, orientation);
    const pc::Frame from_copy = frame();
    EXPECT_EQ(std::memcmp(&before, &pane_table[1], sizeof before), 0);
    work_files_end();

    // The whole page, painted at the same factor.
    const std::string whole = path("whole.dat");
    write_bytes(whole, decoded_copy(s));
    int32_t available = 0;
    vfile_begin(&available);
    const int file = vfile_open(whole.c_str(), 0);
    ASSERT_GE(file, 0);
    int32_t position = work_header_size() + int32_t(block_row) * s.bytes_per_row;
    vfile_seek(file, 0, &position);
    clear_screen();
    draw_view(file, block_pixel, factor, factor, int16_t(s.bytes_per_row), orientation, 1);
    const pc::Frame from_page = frame();
    vfile_close(file);
    vfile_end();

    ASSERT_EQ(from_copy.rgb.size(), from_page.rgb.size());
    size_t differ = 0, first = 0;
    for (size_t i = 0; i < from_copy.rgb.size(); i += 3) {
        if (std::memcmp(&from_copy.rgb[i], &from_page.rgb[i], 3) != 0) {
            if (differ++ == 0) first = i / 3;
        }
    }
    EXPECT_EQ(differ, 0u) << "first at x " << first % 640 << " y " << first / 640;
    // The view shows the page, not only the background.
    size_t white = 0;
    for (size_t i = 0; i < from_copy.rgb.size(); i += 3)
        white += from_copy.rgb[i] == 0xFF;
    EXPECT_GT(white, 100u);
}

INSTANTIATE_TEST_SUITE_P(Views, WorkFileDraw,
                         testing::Combine(testing::ValuesIn(draw_cases),
                                          testing::Values(2, 3, 4, 8), testing::Values(0, 1, 2, 3)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_factor_" +
                                    std::to_string(std::get<1>(info.param)) + "_orientation_" +
                                    std::to_string(std::get<2>(info.param));
                         });

// The factors without a copy, and unequal factors, are always decoded.
TEST_F(WorkFileTest, factors_without_a_copy_are_never_ready) {
    const int slot = open_dcx({test_page(384, 200, 1)});
    const Shown page = show_page(slot, 0);
    work_files_begin();
    work_file_ready(0, 3, 3);
    build_all(slot, page);
    EXPECT_EQ(work_file_ready(0, 3, 3), 1);
    EXPECT_EQ(work_file_ready(0, 2, 2), 1);
    EXPECT_EQ(work_file_ready(0, 8, 8), 1);
    EXPECT_EQ(work_file_ready(0, 1, 1), 0);
    EXPECT_EQ(work_file_ready(0, 2, 4), 0);
    EXPECT_EQ(work_file_ready(0, 3, 1), 0);
    EXPECT_EQ(work_file_ready(0, 4, 4), 1);
    EXPECT_EQ(work_files.in_use, 1);
    work_files_end();
}

} // namespace
