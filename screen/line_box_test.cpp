/*
 * Checks where a framed box of text lines lands on the screen, and which key result and notice
 * remain afterwards. Text mode is checked cell by cell, graphics by rendering a frame and
 * comparing glyphs and colours. A table of expected frame positions drives the two placement
 * tests, while the others alter or build a line list, or look at the screen from the host's wait
 * callback. Every test starts from a reset VGA machine with its own host attached.
 */
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "pc/machine.h"
#include "screen/box.h"
#include "screen/window_test_support.h"

namespace {

using namespace window_test;

// An empty string ends a line list, so this one holds no lines and gives the smallest box.
const char* const empty_list[] = {""};

// Where a box's frame and lines land.
struct BoxCase {
    // Goes into SCOPED_TRACE, so a failing check tells which box it belongs to.
    const char* name;
    const char* const* lines;
    // Counted from 0, with both ends being frame cells. For count lines of greatest width w,
    // bottom is top + count + 3 and right is left + w + 4: two blank columns stand before the text
    // and one after the widest line.
    int top, bottom, left, right;   // frame rows and columns
    int line_col;                   // the lines start at row 4 in this column
    int count;
};

// The left column follows (74 - w) / 2, rounded down. The index lines are 24 wide, giving 25 and a
// right edge of 25 + 24 + 4 = 53; the help lines are 71 wide, giving 1 and 76; the empty list
// gives 37 and 41.
const BoxCase box_cases[] = {
    {"index_wait_lines", index_wait_lines, 2, 7, 25, 53, 28, 2},
    {"help_lines", help_lines, 2, 21, 1, 76, 4, 16},
    {"empty list", empty_list, 2, 5, 37, 41, 0, 0},
};

class LineBox : public ::testing::Test {
protected:
    void SetUp() override { reset_all(pc::Adapter::vga, &host); }
    // The host is a member of the fixture, so the machine has to let go of its pointer before the
    // fixture is destroyed.
    void TearDown() override { pc::set_host(nullptr); }
    WaitHost host;
};

TEST_F(LineBox, the_lists_hold_their_lines) {
    EXPECT_STREQ(index_wait_lines[0], "Please wait one momement");
    EXPECT_STREQ(index_wait_lines[1], "while building index ...");
    EXPECT_STREQ(index_wait_lines[2], "");
    // One blank, not an empty string: the entry shows as a blank row and the list runs on past it
    // to index 16.
    EXPECT_STREQ(help_lines[help_line_cut], " ");
    EXPECT_EQ(std::strlen(help_lines[7]), 71u);   // the widest
    EXPECT_STREQ(help_lines[15],
                 "F5   - return the image to original position                V3.0");
    EXPECT_STREQ(help_lines[16], "");
}

TEST_F(LineBox, draw_line_box_centres_the_lines_in_a_double_frame_in_a_text_mode) {
    for (const BoxCase& c : box_cases) {
        SCOPED_TRACE(c.name);
        // Dots in attribute 0x07 mark untouched cells. The fill is repeated for each case because
        // the boxes overlap, and a leftover frame would spoil the checks outside the next one.
        fill_text(cell_of('.', 0x07));
        EXPECT_EQ(draw_line_box(c.lines), 0);
        // Frame characters are code page 437 double lines. A cell holds the attribute in its high
        // byte and the character in its low byte.
        EXPECT_EQ(cell(c.top, c.left), cell_of(0xC9, 0x20));
        EXPECT_EQ(cell(c.top, c.right), cell_of(0xBB, 0x20));
        EXPECT_EQ(cell(c.bottom, c.left), cell_of(0xC8, 0x20));
        EXPECT_EQ(cell(c.bottom, c.right), cell_of(0xBC, 0x20));
        EXPECT_EQ(cell(c.top, c.left + 1), cell_of(0xCD, 0x20));
        EXPECT_EQ(cell(c.bottom - 1, c.left), cell_of(0xBA, 0x20));
        EXPECT_EQ(cell(c.bottom - 1, c.right), cell_of(0xBA, 0x20));
        // Nothing outside the frame changes.
        EXPECT_EQ(cell(c.top - 1, c.left), cell_of('.', 0x07));
        EXPECT_EQ(cell(c.bottom + 1, c.left), cell_of('.', 0x07));
        EXPECT_EQ(cell(c.top, c.left - 1), cell_of('.', 0x07));
        EXPECT_EQ(cell(c.top, c.right + 1), cell_of('.', 0x07));
        // One blank row above and below the lines, inside cleared.
        EXPECT_EQ(cell(c.top + 1, c.left + 1), cell_of(' ', 0x20));
        EXPECT_EQ(cell(c.bottom - 1, c.left + 1), cell_of(' ', 0x20));
        for (int i = 0; i < c.count; ++i) {
            const std::string line = c.lines[i];
            EXPECT_EQ(row_text(4 + i, c.line_col, int(line.size())), line) << "line " << i;
            // The shift drops the character, leaving only the attribute to compare.
            EXPECT_EQ(cell(4 + i, c.line_col) >> 8, 0x20);
            // Two blank columns on the left inside the frame.
            EXPECT_EQ(row_text(4 + i, c.left + 1, 2), "  ");
        }
    }
}

TEST_F(LineBox, draw_line_box_in_graphics_draws_frame_and_lines_with_the_font) {
    use_vga_graphics();
    for (const BoxCase& c : box_cases) {
        SCOPED_TRACE(c.name);
        set_video_mode(0x12);   // a black screen again
        draw_line_box(c.lines);
        const pc::Frame frame = render();
        // Attribute 0x20 is black on green, so the rendered frame must show black glyphs on green
        // cells.
        EXPECT_TRUE(cell_shows(frame, c.top, c.left, 0xC9, black, green));
        EXPECT_TRUE(cell_shows(frame, c.top, c.right, 0xBB, black, green));
        EXPECT_TRUE(cell_shows(frame, c.bottom, c.left, 0xC8, black, green));
        EXPECT_TRUE(cell_shows(frame, c.bottom, c.right, 0xBC, black, green));
        EXPECT_TRUE(cell_is(frame, c.top + 1, c.left + 1, green));
        EXPECT_TRUE(cell_is(frame, c.top - 1, c.left, black));
        EXPECT_TRUE(cell_is(frame, c.bottom + 1, c.left, black));
        EXPECT_TRUE(cell_is(frame, c.top, c.left - 1, black));
        EXPECT_TRUE(cell_is(frame, c.top, c.right + 1, black));
        for (int i = 0; i < c.count; ++i) {
            EXPECT_TRUE(cells_show(frame, 4 + i, c.line_col, c.lines[i], black, green))
                << "line " << i;
        }
    }
}

TEST_F(LineBox, the_help_list_ended_at_its_blank_line_shows_ten_lines) {
    fill_text(cell_of('.', 0x07));
    // Ending the list here leaves ten lines. The widest, at index 7, is still among them, so the
    // left edge stays in column 1 and only the bottom moves up, to 2 + 10 + 3 = 15.
    help_lines[help_line_cut] = "";
    draw_line_box(help_lines);
    // The list is shared by the whole program, so the blank is put back before any check can fail;
    // other tests expect all 16 lines.
    help_lines[help_line_cut] = " ";
    // Ten lines on rows 4 to 13, the frame's bottom on row 15.
    EXPECT_EQ(cell(15, 1), cell_of(0xC8, 0x20));
    EXPECT_EQ(row_text(13, 4, 10), "Shift Righ");
    EXPECT_EQ(cell(16, 1), cell_of('.', 0x07));
}

TEST_F(LineBox, a_list_too_long_or_too_wide_for_the_screen_is_cut_to_fit) {
    const std::string wide(100, 'w');
    // 30 lines and the empty string that ends the list. Every entry points into the one string
    // wide, which has to outlive the drawing.
    const char* lines[31];
    for (int i = 0; i < 30; ++i) {
        lines[i] = wide.c_str();
    }
    lines[30] = "";
    fill_text(cell_of('.', 0x07));
    draw_line_box(lines);
    // 19 lines of 74 characters: the frame spans rows 2 to 24 and columns 0
    // to 78, and the lines end on row 22.
    EXPECT_EQ(cell(24, 0), cell_of(0xC8, 0x20));
    EXPECT_EQ(cell(24, 78), cell_of(0xBC, 0x20));
    // The side of the frame still stands beside the last line, so the cut text has not run over
    // it: the text fills columns 3 to 76 and column 77 stays blank.
    EXPECT_EQ(cell(22, 78), cell_of(0xBA, 0x20));
    EXPECT_EQ(row_text(22, 3, 74), std::string(74, 'w'));
    EXPECT_EQ(cell(22, 79), cell_of('.', 0x07));
    EXPECT_EQ(cell(1, 0), cell_of('.', 0x07));
}

TEST_F(LineBox, show_box_returns_0_without_waiting_and_show_box_wait_returns_the_key) {
    EXPECT_EQ(show_box(index_wait_lines), 0);
    EXPECT_EQ(host.waits, 0);
    EXPECT_EQ(cell(2, 25), cell_of(0xC9, 0x20));

    host.key = pc::Key{13, 0x1C, 0};
    int seen = 0;
    // Runs while show_box_wait is waiting, so it sees the box as the user would. seen starts at 0,
    // which no expected cell equals, so a wait that never happens fails the test.
    host.on_wait = [&] { seen = cell(4, 28); };
    EXPECT_EQ(show_box_wait(index_wait_lines), 13);
    EXPECT_EQ(seen, cell_of('P', 0x20));
}

TEST_F(LineBox, show_box_wait_leaves_its_lines_as_one_notice_and_show_box_none) {
    show_box(index_wait_lines);
    // A box that waits for no key leaves no notice, since nobody has answered it.
    EXPECT_EQ(pc::standing_notice(), nullptr);
    // The single blank does not end the list but has no words, so the notice gets no empty part
    // between two separators. The blanks that indent the next two lines are dropped as well.
    const char* const lines[] = {"This screen image must be converted before viewing", " ",
                                 "        Press Return to start conversion,",
                                 "        Any other key to ignore", ""};
    show_box_wait(lines);
    ASSERT_NE(pc::standing_notice(), nullptr);
    EXPECT_STREQ(pc::standing_notice(),
                 "This screen image must be converted before viewing / Press Return to start "
                 "conversion, / Any other key to ignore");
}

}  // namespace
