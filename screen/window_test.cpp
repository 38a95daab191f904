/*
 * Exercises window geometry, clearing, frames and text output on an emulated machine, in a text
 * mode and in graphics modes. Tests that write in the text mode first fill the page with dots in
 * attribute 0x07, so an unwritten cell still holds its dot. Graphics tests switch the screen over,
 * draw, render a frame and compare its pixels. The installed writer and host would outlast a test,
 * so the fixture takes both out afterwards.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "screen/window.h"
#include "screen/window_test_support.h"

namespace {

using namespace window_test;

// The host is a member handed over by address, so it must be unregistered before the fixture
// object is destroyed. Removing the writer keeps a recording one from swallowing a later test's
// output.
class Window : public ::testing::Test {
protected:
    void SetUp() override { reset_all(pc::Adapter::vga, &host); }
    void TearDown() override {
        set_text_writer(nullptr);
        pc::set_host(nullptr);
    }
    WaitHost host;
};

// Only the low byte survives: 0x103 becomes 3 and 0x150 becomes 0x50, while 5 fits unchanged.
TEST_F(Window, window_set_truncates_each_value_to_8_bits) {
    window_rect w;
    window_set(&w, 0x103, 0x204, 5, 0x150);
    EXPECT_EQ(w.row, 3);
    EXPECT_EQ(w.col, 4);
    EXPECT_EQ(w.height, 5);
    EXPECT_EQ(w.width, 0x50);
}

TEST_F(Window, window_outset_adds_a_frame_where_there_is_room) {
    struct Case {
        window_rect src, want;
    };
    // Each direction grows on both sides or not at all. From {5, 1, 2, 3}, row 5 moves up to 4 and
    // height 2 becomes 4, but column 1 lacks the two columns needed, so the column and the width
    // of 3 both stay.
    const Case cases[] = {
        {{0, 1, 5, 10}, {0, 1, 5, 10}},   // no room above, none on the left
        {{3, 10, 5, 20}, {2, 8, 7, 24}},
        {{1, 2, 1, 1}, {0, 0, 3, 5}},     // just room on both
        {{5, 1, 2, 3}, {4, 1, 4, 3}},     // room above only
        {{0, 30, 2, 3}, {0, 28, 2, 7}},   // room on the left only
    };
    for (const Case& c : cases) {
        window_rect dst{};
        window_outset(&dst, &c.src);
        EXPECT_EQ(dst.row, c.want.row) << int(c.src.row) << "," << int(c.src.col);
        EXPECT_EQ(dst.col, c.want.col) << int(c.src.row) << "," << int(c.src.col);
        EXPECT_EQ(dst.height, c.want.height) << int(c.src.row) << "," << int(c.src.col);
        EXPECT_EQ(dst.width, c.want.width) << int(c.src.row) << "," << int(c.src.col);
    }
}

TEST_F(Window, put_text_in_a_text_mode_is_cut_at_column_80) {
    struct Case {
        int col, length, written;
    };
    const Case cases[] = {
        {75, 10, 5},   // cut at the right edge
        {0, 10, 10},
        {70, 10, 10},  // exactly up to column 79
        {79, 3, 1},
        {80, 3, 0},    // nothing is left
        {10, 0, 0},    // a length of 0 does nothing
    };
    for (const Case& c : cases) {
        // Refilled for each case, or letters left by an earlier case would be counted again.
        fill_text(cell_of('.', 0x07));
        put_text("ABCDEFGHIJ", 3, c.col, c.length, 0x1E);
        int written = 0;
        for (int col = 0; col < 80; ++col) {
            const uint16_t v = cell(3, col);
            // Scanning the whole row catches a write that is too short, too long or misplaced.
            // From column 75, columns 75 to 79 must hold A to E, which counts 5.
            if (v != cell_of('.', 0x07)) {
                EXPECT_EQ(v, cell_of(uint8_t('A' + col - c.col), 0x1E)) << c.col << " " << col;
                ++written;
            }
        }
        EXPECT_EQ(written, c.written) << "col " << c.col << " length " << c.length;
        EXPECT_EQ(cell(4, 0), cell_of('.', 0x07)) << "nothing wraps onto the next row";
    }
}

// Records put_text calls instead of writing them.
struct Call {
    std::string text;
    int row, col;
    uint8_t attribute;
};
// Kept outside the tests because a text_writer is a plain function pointer and cannot carry a
// capture; the test using it empties it first.
std::vector<Call> calls;
void recording_writer(const char* text, int row, int col, int length, uint8_t attribute) {
    calls.push_back(Call{std::string(text, size_t(length)), row, col, attribute});
}

TEST_F(Window, put_text_goes_through_the_installed_writer_until_it_is_removed) {
    calls.clear();
    fill_text(cell_of('.', 0x07));
    set_text_writer(recording_writer);
    put_text("hello", 2, 3, 5, 0x20);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, "hello");
    EXPECT_EQ(calls[0].row, 2);
    EXPECT_EQ(calls[0].col, 3);
    EXPECT_EQ(calls[0].attribute, 0x20);
    // The untouched cell shows that the installed writer replaces the display writer instead of
    // running beside it.
    EXPECT_EQ(cell(2, 3), cell_of('.', 0x07));

    set_text_writer(nullptr);
    put_text("hello", 2, 3, 5, 0x20);
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(cell(2, 3), cell_of('h', 0x20));
}

TEST_F(Window, window_clear_blanks_exactly_the_window_in_a_text_mode) {
    fill_text(cell_of('.', 0x07));
    const window_rect w{2, 5, 3, 4};
    window_clear(&w, 0x30);
    for (int row = 0; row < 25; ++row) {
        for (int col = 0; col < 80; ++col) {
            const bool inside = row >= 2 && row < 5 && col >= 5 && col < 9;
            EXPECT_EQ(cell(row, col), inside ? cell_of(' ', 0x30) : cell_of('.', 0x07))
                << row << "," << col;
        }
    }
}

// The window covers rows 1 to 4 and columns 2 to 6. Blanks between the side characters show that
// the dots inside were cleared, and the four cells checked last lie just beyond each edge.
TEST_F(Window, draw_frame_puts_the_frame_characters_on_the_outermost_cells) {
    fill_text(cell_of('.', 0x07));
    const window_rect w{1, 2, 4, 5};
    draw_frame(&w, 0x20, double_frame);
    EXPECT_EQ(row_text(1, 2, 5), "\xC9\xCD\xCD\xCD\xBB");
    EXPECT_EQ(row_text(2, 2, 5), "\xBA   \xBA");
    EXPECT_EQ(row_text(3, 2, 5), "\xBA   \xBA");
    EXPECT_EQ(row_text(4, 2, 5), "\xC8\xCD\xCD\xCD\xBC");
    for (int col = 2; col < 7; ++col) {
        EXPECT_EQ(cell(1, col) >> 8, 0x20);
        EXPECT_EQ(cell(3, col) >> 8, 0x20);
    }
    EXPECT_EQ(cell(0, 2), cell_of('.', 0x07));
    EXPECT_EQ(cell(5, 2), cell_of('.', 0x07));
    EXPECT_EQ(cell(1, 1), cell_of('.', 0x07));
    EXPECT_EQ(cell(1, 7), cell_of('.', 0x07));
}

// Where opposite edges share the same cells, the top and left characters win over the bottom and
// right ones. The strings read one column more on either side, so a frame character spilling out
// sideways would show.
TEST_F(Window, a_frame_one_cell_high_or_wide_stays_inside_its_window) {
    fill_text(cell_of('.', 0x07));
    const window_rect flat{3, 10, 1, 4};
    draw_frame(&flat, 0x20, double_frame);
    EXPECT_EQ(row_text(3, 9, 6), ".\xC9\xCD\xCD\xBB.");
    EXPECT_EQ(row_text(4, 10, 4), "....");

    const window_rect thin{6, 10, 3, 1};
    draw_frame(&thin, 0x20, double_frame);
    EXPECT_EQ(row_text(6, 9, 3), ".\xC9.");
    EXPECT_EQ(row_text(7, 9, 3), ".\xBA.");
    EXPECT_EQ(row_text(8, 9, 3), ".\xC8.");
}

TEST_F(Window, draw_framed_window_frames_the_outside_of_the_window) {
    fill_text(cell_of('.', 0x07));
    // The outset turns {3, 10, 2, 3} into {2, 8, 4, 7}, so the frame occupies rows 2 to 5 and
    // columns 8 to 14.
    const window_rect w{3, 10, 2, 3};
    draw_framed_window(&w, 0x20, double_frame);
    EXPECT_EQ(row_text(2, 8, 7), "\xC9\xCD\xCD\xCD\xCD\xCD\xBB");
    EXPECT_EQ(row_text(3, 8, 7), "\xBA     \xBA");
    EXPECT_EQ(row_text(5, 8, 7), "\xC8\xCD\xCD\xCD\xCD\xCD\xBC");
}

TEST_F(Window, window_clear_in_graphics_fills_the_cells_in_the_background_colour) {
    use_vga_graphics();
    const window_rect w{2, 5, 3, 4};
    window_clear(&w, 0x20);
    const pc::Frame frame = render();
    // Pixel positions are computed from the frame width, so the cell checks mean nothing unless it
    // is right.
    ASSERT_EQ(frame.width, 640u);
    // The first and last cells of the window are checked, then one neighbour beyond each edge.
    EXPECT_TRUE(cell_is(frame, 2, 5, green));
    EXPECT_TRUE(cell_is(frame, 4, 8, green));
    EXPECT_TRUE(cell_is(frame, 1, 5, black));
    EXPECT_TRUE(cell_is(frame, 5, 5, black));
    EXPECT_TRUE(cell_is(frame, 2, 4, black));
    EXPECT_TRUE(cell_is(frame, 2, 9, black));
}

TEST_F(Window, put_text_in_graphics_draws_the_characters_with_the_built_in_font) {
    use_vga_graphics();
    put_text("Ag\xDB", 5, 10, 3, 0x20);
    const pc::Frame frame = render();
    EXPECT_TRUE(cells_show(frame, 5, 10, "Ag\xDB", black, green));
    EXPECT_TRUE(cell_is(frame, 5, 13, black));
}

TEST_F(Window, put_text_in_graphics_is_cut_at_the_right_edge_of_the_screen) {
    use_vga_graphics();
    // Column 75 starts at pixel 600, so five 8-pixel cells reach the edge at 640 and the sixth
    // letter must be dropped.
    put_text("ABCDEFGHIJ", 3, 75, 10, 0x20);
    const pc::Frame frame = render();
    EXPECT_TRUE(cells_show(frame, 3, 75, "ABCDE", black, green));
    // Nothing wraps onto the next row or the left edge.
    EXPECT_TRUE(cell_is(frame, 4, 0, black));
    EXPECT_TRUE(cell_is(frame, 3, 0, black));
    EXPECT_TRUE(cell_is(frame, 4, 75, black));
}

TEST_F(Window, put_text_in_graphics_draws_nothing_on_a_row_below_the_screen) {
    use_cga2_graphics();
    const pc::Frame before = render();
    put_text("abc", 17, 0, 3, 0x70);   // rows 204 to 215 of a 200-line screen
    EXPECT_EQ(render().rgb, before.rgb);
    put_text("abc", 16, 0, 3, 0x70);   // rows 192 to 203: cut off at the bottom too
    EXPECT_EQ(render().rgb, before.rgb);
    // This row must change the picture; otherwise the two equal comparisons above would also hold
    // if nothing were ever drawn.
    put_text("abc", 15, 0, 3, 0x70);   // rows 180 to 191 fit
    EXPECT_NE(render().rgb, before.rgb);
}

TEST_F(Window, draw_frame_in_graphics_draws_the_frame_glyphs) {
    use_vga_graphics();
    const window_rect w{1, 2, 3, 4};
    draw_frame(&w, 0x20, double_frame);
    const pc::Frame frame = render();
    EXPECT_TRUE(cells_show(frame, 1, 2, "\xC9\xCD\xCD\xBB", black, green));
    EXPECT_TRUE(cells_show(frame, 2, 2, "\xBA  \xBA", black, green));
    EXPECT_TRUE(cells_show(frame, 3, 2, "\xC8\xCD\xCD\xBC", black, green));
}

}  // namespace
