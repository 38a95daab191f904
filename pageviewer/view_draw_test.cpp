// The pieces of the painting: fetching stored rows, the row strip, the view
// size, and the edges of the painted area.
#include "pageviewer/strip_state.h"
#include "pageviewer/view_draw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "fileaccess/vfile.h"
#include "pageviewer/single_image_test_support.h"
#include "pageviewer/strip.h"
#include "pageviewer/view_draw_state.h"
#include "pageviewer/view_geometry.h"
#include "pageviewer/view_geometry_state.h"
#include "pageviewer/view_model_test_support.h"
#include "pageviewer/work_header.h"

namespace {

using single_image_test::Screen;
using single_image_test::TempDir;
using single_image_test::use_screen;

// Both kinds of call share one record, so width_or_bytes changes its unit: pixels for a fill,
// bytes for a bitmap. The strip's 79-byte rows therefore show as 632 in the clear and 79 in the
// bitmap.
struct DrawCall {
    char what; // 'f' fill_rect, 'x' xor_bitmap
    int y, rows, x, width_or_bytes, attribute;
};
std::vector<DrawCall> calls;
fill_rect_routine real_fill;
xor_bitmap_routine real_xor;

// Logs the call and then passes it on, so a test can check both the calls and the picture they
// leave on the screen.
void record_fill(int16_t y, int16_t rows, int16_t x, int16_t width, int16_t attribute) {
    calls.push_back({'f', y, rows, x, width, attribute});
    real_fill(y, rows, x, width, attribute);
}
void record_xor(const uint8_t* source, int16_t y, int16_t rows, int16_t x, int16_t bytes,
                int16_t attribute) {
    calls.push_back({'x', y, rows, x, bytes, attribute});
    real_xor(source, y, rows, x, bytes, attribute);
}

// Inside this unnamed namespace the fixture's name hides the global struct ViewDraw; the variable
// view_draw is still of the global type.
class ViewDraw : public testing::Test {
  protected:
    void SetUp() override {
        use_screen(Screen::cga);
        calls.clear();
        // The routines must be saved after use_screen and before the replacement below; a recorder
        // saved as the real routine would call itself without end.
        real_fill = display.fill_rect;
        real_xor = display.xor_bitmap;
        display.fill_rect = record_fill;
        display.xor_bitmap = record_xor;
        int32_t available = 0;
        vfile_begin(&available);
    }
    void TearDown() override {
        vfile_end();
        pc::set_host(nullptr);
    }
    // Opens the bytes as a virtual file.
    int open(const std::vector<uint8_t>& bytes) {
        // Each call writes the same name, so a test that opens several contents in turn closes
        // each file before it opens the next.
        const std::string path = dir.at("rows.dat");
        view_model::write_file(path, bytes);
        const int file = vfile_open(path.c_str(), 2);
        // The ASSERT macros need a function returning void, so a failed open is only reported here
        // and the test goes on.
        EXPECT_GE(file, 0);
        return file;
    }
    // Every test runs on a new fixture object and so has its own directory, which is destroyed
    // only after TearDown has ended the virtual files.
    TempDir dir;
};

struct FetchCase {
    const char* what;
    int16_t count, first_pixel;
    int16_t delivered;
    std::vector<uint8_t> want; // the destination's first bytes
};

TEST_F(ViewDraw, fetch_work_row_delivers_the_pixels_of_the_row_from_the_first_one_asked) {
    // One row of 3 bytes: 1010 0000  1111 0000  0000 0001.
    const std::vector<uint8_t> row = {0xA0, 0xF0, 0x01};
    // Pixels 2 to 9 of the row are 1000 0011, hence 0x83. From pixel 8 only 24 - 8 = 16 pixels
    // remain, and from pixel 30 the difference is negative and becomes 0. The first two cases take
    // the plain byte copy; the next three go through the bit run.
    const FetchCase cases[] = {
        {"the whole row", 24, 0, 24, {0xA0, 0xF0, 0x01, 0}},
        {"more than the row holds", 600, 0, 24, {0xA0, 0xF0, 0x01, 0}},
        {"from pixel 2", 8, 2, 8, {0x83, 0}},
        {"from pixel 8, cut at the row's end", 100, 8, 16, {0xF0, 0x01, 0}},
        {"3 pixels", 3, 0, 3, {0xA0, 0}},
        {"from behind the row", 8, 30, 0, {0, 0}},
    };
    for (const FetchCase& c : cases) {
        // The file is opened anew for each case because a fetch reads forward: a second fetch from
        // the same handle would find no data.
        const int file = open(row);
        // Left-overs behind the stored row must not reach the destination.
        std::memset(view_draw.work_row, 0xFF, sizeof view_draw.work_row);
        // Must start cleared, as the bit run ORs its pixels in. A copy of all 600 pixels asked for
        // would take 75 bytes, 72 of them left-overs, and fail the checks below.
        uint8_t dest[800] = {};
        int16_t end = 0;
        EXPECT_EQ(fetch_work_row(file, dest, c.count, c.first_pixel, 3, &end), c.delivered)
            << c.what;
        // Reading the file's last byte does not set the flag; that takes a read that gets nothing.
        EXPECT_EQ(end, 0) << c.what;
        for (size_t i = 0; i < c.want.size(); ++i)
            EXPECT_EQ(dest[i], c.want[i]) << c.what << i;
        for (size_t i = c.want.size(); i < sizeof dest; ++i)
            ASSERT_EQ(dest[i], 0) << c.what << i;
        vfile_close(file);
    }
}

TEST_F(ViewDraw, fetch_work_row_past_the_end_gives_an_empty_row_and_sets_the_flag) {
    const int file = open({0xFF, 0xFF, 0x0F}); // one row of 2 bytes, then half a row
    uint8_t dest[8] = {};
    int16_t end = 0;
    EXPECT_EQ(fetch_work_row(file, dest, 16, 0, 2, &end), 16);
    EXPECT_EQ(end, 0);
    // The row cut short by the end of the file: its missing byte is paper.
    std::memset(dest, 0, sizeof dest);
    // This read gets 1 byte of 2. The return value is still 16, because it follows from the row's
    // width and not from the bytes read; without the clearing in fetch_work_row, dest[1] would
    // repeat the 0xFF of the first row.
    EXPECT_EQ(fetch_work_row(file, dest, 16, 0, 2, &end), 16);
    EXPECT_EQ(end, 0);
    EXPECT_EQ(dest[0], 0x0F);
    EXPECT_EQ(dest[1], 0x00);
    std::memset(dest, 0, sizeof dest);
    // Here the read gets nothing, yet 16 pixels are reported again, so the flag is the only sign a
    // caller has of the end.
    EXPECT_EQ(fetch_work_row(file, dest, 16, 0, 2, &end), 16);
    EXPECT_EQ(end, 1);
    EXPECT_EQ(dest[0], 0);
    EXPECT_EQ(dest[1], 0);
}

TEST_F(ViewDraw, the_strip_draws_eight_rows_with_one_clear_and_one_bitmap) {
    strip_reset();
    const uint8_t row[130] = {0x80};
    for (int16_t r = 10; r < 21; ++r)
        strip_add(row, r, 79);
    // Eleven rows were added, 10 to 20. The eighth, row 17, fills the strip and draws it, which
    // leaves rows 18 to 20 for the flush.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].what, 'f');
    EXPECT_EQ(calls[0].y, 10);
    EXPECT_EQ(calls[0].rows, 8);
    EXPECT_EQ(calls[0].width_or_bytes, 79 * 8);
    // The clear has to come before the bitmap: the rows are XORed on, and would mix with whatever
    // the screen showed there.
    EXPECT_EQ(calls[0].attribute, 0);
    EXPECT_EQ(calls[1].what, 'x');
    EXPECT_EQ(calls[1].rows, 8);
    EXPECT_EQ(calls[1].attribute, 15);
    strip_flush(79, 15); // the three rows left
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[2].y, 18);
    EXPECT_EQ(calls[2].rows, 3);
    EXPECT_EQ(calls[3].rows, 3);
    strip_flush(79, 15); // empty: nothing
    EXPECT_EQ(calls.size(), 4u);
    EXPECT_EQ(row_strip.empty, 1);
}

TEST_F(ViewDraw, a_strip_row_wider_than_the_strip_is_cut_to_it) {
    strip_reset();
    std::vector<uint8_t> wide(200, 0xFF);
    for (int16_t r = 0; r < 8; ++r)
        strip_add(wide.data(), r, 200);
    ASSERT_EQ(calls.size(), 2u);
    // Of each row's 200 bytes 130 are kept. Eight uncut rows would need 1600 bytes, where the
    // strip has 1040.
    EXPECT_EQ(calls[1].width_or_bytes, strip_row_bytes_max);
}

TEST_F(ViewDraw, the_column_strip_draws_the_columns_of_one_screen_byte_as_one_bitmap) {
    // Columns 5 to 18 of a turned view's 181 rows, each different.
    std::vector<std::vector<uint8_t>> columns;
    for (int x = 5; x <= 18; ++x) {
        std::vector<uint8_t> column(181);
        // Two of every five rows are set, and a step of one column moves the remainder by 3, so
        // neighbouring columns differ and a column put in the wrong bit changes the picture.
        for (int k = 0; k < 181; ++k)
            column[size_t(k)] = (k * 7 + x * 3) % 5 < 2 ? 0x80 : 0;
        columns.push_back(column);
    }
    // Both directions occur in painting: orientation 1 walks its lines from the right edge,
    // orientation 2 from the left.
    for (const bool right_to_left : {false, true}) {
        // Each column on its own, as turned views were drawn.
        display.fill_rect(0, 181, 0, 632, 0);
        for (int i = 0; i < 14; ++i)
            real_xor(columns[size_t(i)].data(), 0, 181, int16_t(5 + i), 1, 15);
        pc::Frame one_by_one;
        pc::render_frame(&one_by_one);

        // Without this clear the strip's bitmaps would be XORed onto the same pixels and wipe them
        // out. The fill is recorded too, so the list is emptied only after it.
        display.fill_rect(0, 181, 0, 632, 0);
        calls.clear();
        column_strip_reset();
        for (int n = 0; n < 14; ++n) {
            const int i = right_to_left ? 13 - n : n;
            column_strip_add(columns[size_t(i)].data(), int16_t(5 + i), 181);
        }
        // Left to right, column 8 pushes out screen byte 0 and column 16 pushes out byte 1; byte
        // 2, with columns 16 to 18, is drawn only by this flush.
        column_strip_flush(15);
        pc::Frame strip;
        pc::render_frame(&strip);
        EXPECT_TRUE(strip.rgb == one_by_one.rgb) << right_to_left;
        // Screen bytes 0, 1 and 2: one bitmap each, one byte wide.
        ASSERT_EQ(calls.size(), 3u);
        for (size_t c = 0; c < 3; ++c) {
            EXPECT_EQ(calls[c].x, int(right_to_left ? 16 - 8 * c : 8 * c));
            EXPECT_EQ(calls[c].rows, 181);
            EXPECT_EQ(calls[c].width_or_bytes, 1);
        }
        EXPECT_EQ(column_strip.empty, 1);
    }
    // A column left of the screen draws nothing; an empty strip draws nothing.
    calls.clear();
    // In C++ -1 / 8 is 0 and -1 AND 7 is 7, so without the check for negative columns this one
    // would appear at x = 7.
    column_strip_add(columns[0].data(), -1, 181);
    column_strip_flush(15);
    EXPECT_TRUE(calls.empty());
}

TEST_F(ViewDraw, set_image_size_exchanges_rows_and_columns_for_the_turned_orientations) {
    const struct {
        int16_t orientation, rows, columns;
    } cases[] = {{0, 1100, 1728}, {3, 1100, 1728}, {1, 1728, 1100}, {2, 1728, 1100}};
    for (const auto& c : cases) {
        view_geometry_reset();
        set_image_size(c.orientation, 1100, 216);
        // A row of 216 bytes is 1728 pixels. The turned orientations exchange that with the 1100
        // rows, while the view size below is the same for all four.
        EXPECT_EQ(pane_table[0].rows, c.rows);
        EXPECT_EQ(pane_table[0].columns, c.columns);
        EXPECT_EQ(view_geometry.total_rows, c.rows);
        EXPECT_EQ(view_geometry.pane_count, 1);
        EXPECT_EQ(view_geometry.view_width, 632);
        EXPECT_EQ(view_geometry.view_height, 181);
    }
}

// Paints orientation o at factor f from a work file of the image, with the
// file at the first stored row the view needs.
void paint(int file, int16_t bytes_per_row, int16_t rows, int16_t orientation, int16_t factor) {
    // Comes first: set_view lays out the panes from the view size and pane 0, and the first source
    // row and pixel are worked out from them too.
    set_image_size(orientation, rows, bytes_per_row);
    set_view(0, factor, factor);
    // With 400 rows of 216 bytes upside down at factor 1, the first row is 400 - 181 = 219, which
    // is 47304 bytes into the rows and more than 16 bits with a sign can hold.
    int32_t position =
        work_header_size() +
        int32_t(first_source_row(0, 0, orientation, factor, factor, 0)) * bytes_per_row;
    vfile_seek(file, 0, &position);
    // rows_left is left at its default, so the painting goes on until the file itself ends.
    draw_view(file, first_source_pixel(0, 0, orientation, factor, factor, 0), factor, factor,
              bytes_per_row, orientation, 0);
}

TEST_F(ViewDraw, painting_never_reaches_below_or_right_of_the_view) {
    // 361 rows at factor 2 fill all but the last half line of the 181-row
    // view upside down: there are no rows left under the image to clear.
    for (int16_t rows : {361, 362, 100, 181}) {
        for (int16_t orientation = 0; orientation < 4; ++orientation) {
            const view_model::Image img = view_model::test_image(25, rows, 1);
            const int file = open(view_model::work_file(img));
            calls.clear();
            paint(file, 25, rows, orientation, 2);
            for (const DrawCall& c : calls) {
                const int last_row = c.y + (c.rows < 1 ? 1 : c.rows) - 1;
                EXPECT_LT(last_row, 181) << rows << " rows, orientation " << orientation;
                if (c.what == 'f')
                    EXPECT_LE(c.x + c.width_or_bytes, 632);
                else
                    EXPECT_LT(c.x, 632);
            }
            vfile_close(file);
        }
    }
}

TEST_F(ViewDraw, rows_missing_at_the_end_of_the_file_leave_the_view_background) {
    // The header claims 150 rows of 80 bytes; the file holds 99 and a half.
    const view_model::Image img = view_model::test_image(80, 100, 5);
    std::vector<uint8_t> file_bytes = view_model::work_file(img);
    file_bytes[10] = 150;
    file_bytes.resize(work_header_bytes + 99 * 80 + 40);
    const int file = open(file_bytes);
    paint(file, 80, 150, 0, 1);
    pc::Frame frame;
    pc::render_frame(&frame);
    const auto seen = view_model::frame_view(frame, 632, 181);
    auto want = view_model::expected_view(view_model::Oriented(img, 0), 0, 1, 0, 0, 632, 181);
    // The half row shows its 40 bytes and paper for the rest of its 640
    // pixels.
    for (int x = 320; x < 632; ++x)
        want[99 * 632 + size_t(x)] = 1;
    EXPECT_TRUE(view_model::same_view(want, seen, 632));
    vfile_close(file);
}

TEST_F(ViewDraw, a_key_waiting_stops_the_painting_after_the_first_line) {
    const view_model::Image img = view_model::test_image(216, 400, 2);
    for (int16_t orientation = 0; orientation < 4; ++orientation) {
        const int file = open(view_model::work_file(img));
        // The key is queued before painting starts, but draw_view looks for one only after
        // finishing a line, so exactly one line is due.
        pc::key_push(pc::Key{'x', 0x2D, 0});
        calls.clear();
        paint(file, 216, 400, orientation, 1);
        int lines = 0;
        for (const DrawCall& c : calls)
            lines += c.what == 'x';
        // Upside down the line is drawn directly; in the other orientations it is still held in a
        // strip, and the flush after the loop draws it.
        EXPECT_EQ(lines, 1) << "orientation " << orientation;
        EXPECT_TRUE(pc::key_available()) << "the key stays queued";
        // Taken out here so that the next orientation again starts with just one key.
        pc::key_pop();
        vfile_close(file);
    }
}

TEST_F(ViewDraw, zero_factors_paint_as_factor_1_instead_of_dividing_by_zero) {
    const view_model::Image img = view_model::test_image(25, 100, 2);
    const int file = open(view_model::work_file(img));
    set_image_size(0, 100, 25);
    set_view(0, 1, 1);
    int32_t position = work_header_size();
    vfile_seek(file, 0, &position);
    // Both factors are 0 and reach draw_view unchanged; set_view above was given 1, so only the
    // painting's own limit is tested.
    draw_view(file, 0, 0, 0, 25, 0, 0);
    pc::Frame frame;
    pc::render_frame(&frame);
    EXPECT_TRUE(view_model::same_view(
        view_model::expected_view(view_model::Oriented(img, 0), 0, 1, 0, 0, 632, 181),
        view_model::frame_view(frame, 632, 181), 632));
    vfile_close(file);
}

} // namespace
