/*
 * Drives the terminal painter and checks it from two sides: the cells it believes the terminal
 * shows, read back through painter_cell, and the bytes it hands to its write callback. The fixture
 * resets the painter to 80 x 25 cells with 256 colours and fills a blank text screen; a test then
 * alters cells or builds a frame, paints, and compares. The painter is reached through free
 * functions and keeps its state between calls, so a reset has to come before the paints that
 * depend on its size and depth. Tests that judge one paint's output empty the collected bytes just
 * before it.
 */
#include "hosts/terminal_host_paint.h"

#include "hosts/hosts_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

using hosts::has_colour_escape;
using pc::TermCell;

// At namespace scope because TermWrite is a plain function pointer with no context argument, so
// the callback has no other way to reach a buffer.
std::string written;

void to_string(const char* bytes, size_t count) {
    written.append(bytes, count);
}

class TerminalPaint : public testing::Test {
  protected:
    void SetUp() override {
        written.clear();
        pc::painter_reset(80, 25, pc::ColourDepth::palette256, to_string);
        // The array has no initialiser, so this gives each test a defined screen: spaces (0x20)
        // with attribute 0x07, white on black.
        for (auto& row : cells)
            for (uint16_t& c : row)
                c = 0x0720;
    }
    uint16_t cells[25][80];
};

constexpr pc::TermColour rgb(uint32_t v) {
    return pc::term_rgb_flag | v;
}

TEST_F(TerminalPaint, text_cells_take_the_terminals_colours_and_code_page_437_as_unicode) {
    // The low byte is the character and the high byte the attribute, background in its upper
    // digit. The adapter's blue is 1 but the terminal's is 4, so 0x1F is expected as foreground 15
    // on background 4.
    cells[0][0] = 0x1F41; // 'A', bright white on blue
    cells[1][2] = 0x4EC9; // a double frame corner, yellow on red
    pc::paint_text_screen(cells, false);
    EXPECT_EQ(pc::painter_cell(0, 0), (TermCell{U'A', 15, 4, false}));
    EXPECT_EQ(pc::painter_cell(2, 1), (TermCell{U'\u2554', 11, 1, false}));
    EXPECT_EQ(pc::painter_cell(5, 5), (TermCell{U' ', 7, 0, false}));
    // Cursor positions in the escape count from 1, row first. Bright foregrounds start at 90 and
    // plain backgrounds at 40, so 15 on 4 becomes 97;44.
    EXPECT_NE(written.find("\x1b[1;1H\x1b[0;97;44mA"), std::string::npos);
    EXPECT_NE(written.find("\x1b[0;93;41m\u2554"), std::string::npos);
}

TEST_F(TerminalPaint, only_cells_that_changed_are_written_again) {
    pc::paint_text_screen(cells, false);
    written.clear();
    pc::paint_text_screen(cells, false);
    EXPECT_EQ(written, "");
    cells[2][5] = 0x0758; // 'X'
    pc::paint_text_screen(cells, false);
    // The whole output is compared: row 2, column 5 is addressed as 3;6, and no colour escape
    // appears because white on black is still in force from the earlier paint.
    EXPECT_EQ(written, "\x1b[3;6HX");
}

TEST_F(TerminalPaint, monochrome_attributes_reverse_hide_and_underline) {
    cells[0][0] = 0x7041;
    cells[0][1] = 0x0041;
    cells[0][2] = 0x0141;
    cells[0][3] = 0x0F41;
    pc::paint_text_screen(cells, true);
    EXPECT_EQ(pc::painter_cell(0, 0), (TermCell{U'A', 0, 7, false}));
    EXPECT_EQ(pc::painter_cell(1, 0), (TermCell{U'A', 0, 0, false}));
    // Attribute 0x01 would be blue on a colour screen; with mono set it becomes underlined white.
    EXPECT_EQ(pc::painter_cell(2, 0), (TermCell{U'A', 7, 0, true}));
    EXPECT_EQ(pc::painter_cell(3, 0), (TermCell{U'A', 15, 0, false}));
}

TEST_F(TerminalPaint, a_text_screen_larger_than_the_terminal_is_cut_to_it) {
    pc::painter_reset(40, 10, pc::ColourDepth::palette256, to_string);
    // The last cell that fits 40 x 10; the 'B' below it lies in the first row cut off.
    cells[9][39] = 0x0741;
    cells[10][0] = 0x0742;
    pc::paint_text_screen(cells, false);
    EXPECT_EQ(pc::painter_cell(39, 9).ch, U'A');
    EXPECT_EQ(written.find('B'), std::string::npos);
}

// Pixels are three bytes in the order red, green, blue, so offset 0 makes the upper half red and
// offset 2 the lower half blue.
pc::Frame two_colour_frame(unsigned width, unsigned height) {
    pc::Frame f;
    f.width = width;
    f.height = height;
    f.rgb.assign(size_t(width) * height * 3, 0);
    for (unsigned y = height / 2; y < height; ++y)
        for (unsigned x = 0; x < width; ++x)
            f.rgb[(size_t(y) * width + x) * 3 + 2] = 0xFF;
    for (unsigned y = 0; y < height / 2; ++y)
        for (unsigned x = 0; x < width; ++x)
            f.rgb[(size_t(y) * width + x) * 3] = 0xFF;
    return f;
}

TEST_F(TerminalPaint, graphics_become_half_block_cells_at_four_by_three_fitted_and_centred) {
    // 320 x 200, red above blue, on 80 x 25 cells: 50 pixel rows, so 66
    // columns wide, from column 7.
    pc::paint_graphics_screen(two_colour_frame(320, 200));
    // The picture covers columns 7 to 72, as 7 + 66 - 1 = 72; the margins on both sides stay
    // default cells.
    EXPECT_EQ(pc::painter_cell(6, 0), TermCell{});
    EXPECT_EQ(pc::painter_cell(7, 0), (TermCell{U' ', rgb(0xFF0000), rgb(0xFF0000), false}));
    EXPECT_EQ(pc::painter_cell(72, 24), (TermCell{U' ', rgb(0x0000FF), rgb(0x0000FF), false}));
    EXPECT_EQ(pc::painter_cell(73, 24), TermCell{});
    // Cell row 12 holds pixel rows 24 and 25 of 50, and blue begins at 25. The upper half block
    // takes red as its foreground and leaves blue as the background.
    EXPECT_EQ(pc::painter_cell(40, 12), (TermCell{U'\u2580', rgb(0xFF0000), rgb(0x0000FF), false}));
    // The cell keeps its RGB values; only the escape uses palette indexes, from the 6 x 6 x 6 cube
    // that starts at 16: red is 16 + 36 * 5 = 196, blue 16 + 5 = 21.
    EXPECT_NE(written.find("\x1b[0;38;5;196;48;5;21m\u2580"), std::string::npos);
}

TEST_F(TerminalPaint, reduced_graphics_average_the_pixels_they_cover) {
    // 80 x 30 cells take 640 x 480 as 80 x 60 pixels: 8 x 8 pixels each.
    pc::painter_reset(80, 30, pc::ColourDepth::palette256, to_string);
    pc::Frame f;
    f.width = 640;
    f.height = 480;
    f.rgb.assign(640 * 480 * 3, 0);
    // Every other column white: each reduced pixel covers as much white as black.
    for (unsigned y = 0; y < 480; ++y)
        for (unsigned x = 0; x < 640; x += 2)
            for (unsigned c = 0; c < 3; ++c)
                f.rgb[(y * 640 + x) * 3 + c] = 0xFE;
    pc::paint_graphics_screen(f);
    // Each block has 32 pixels of 0xFE and 32 of 0, so the mean is 254 / 2 = 127, or 0x7F, and no
    // rounding is involved.
    EXPECT_EQ(pc::painter_cell(40, 12), (TermCell{U' ', rgb(0x7F7F7F), rgb(0x7F7F7F), false}));
}

TEST_F(TerminalPaint, colours_are_written_in_the_depth_the_terminal_offers) {
    pc::painter_reset(80, 25, pc::ColourDepth::truecolor, to_string);
    pc::paint_graphics_screen(two_colour_frame(320, 200));
    EXPECT_NE(written.find("38;2;255;0;0"), std::string::npos);
    written.clear();
    pc::painter_reset(80, 25, pc::ColourDepth::basic16, to_string);
    pc::paint_graphics_screen(two_colour_frame(320, 200));
    EXPECT_NE(written.find("\x1b[0;31;41m"), std::string::npos);
    EXPECT_NE(written.find("\x1b[0;34;44m"), std::string::npos);
    EXPECT_EQ(pc::colour_depth_from("xterm-256color", "truecolor", 256),
              pc::ColourDepth::truecolor);
    // With the same 8 colours in the entry, the next three results differ by terminal name and
    // COLORTERM alone.
    EXPECT_EQ(pc::colour_depth_from("linux", nullptr, 8), pc::ColourDepth::basic16);
    EXPECT_EQ(pc::colour_depth_from("screen", nullptr, 8), pc::ColourDepth::palette256);
    EXPECT_EQ(pc::colour_depth_from("xterm", "truecolor", 8), pc::ColourDepth::truecolor);
    // No colours in the entry: none, whatever COLORTERM says.
    EXPECT_EQ(pc::colour_depth_from("vt100", "truecolor", 0), pc::ColourDepth::monochrome);
    EXPECT_EQ(pc::colour_depth_from("vt220", nullptr, 0), pc::ColourDepth::monochrome);
}

TEST_F(TerminalPaint, a_terminal_without_colours_gets_monochrome_attributes_for_colour_text) {
    pc::painter_reset(80, 25, pc::ColourDepth::monochrome, to_string);
    cells[0][0] = 0x1F41;  // bright white on blue: bright
    cells[0][1] = 0x7041;  // black on white: reverse
    cells[0][2] = 0x2041;  // black on green, the message line: reverse
    cells[0][3] = 0x0741;  // white on black: plain
    cells[0][4] = 0x4441;  // red on red: hidden
    cells[0][5] = 0x0F41;  // bright white on black: bright
    pc::paint_text_screen(cells, false);
    TermCell bold{U'A'}, reverse{U'A'}, plain{U'A'};
    bold.bold = true;
    reverse.reverse = true;
    EXPECT_EQ(pc::painter_cell(0, 0), bold);
    EXPECT_EQ(pc::painter_cell(1, 0), reverse);
    EXPECT_EQ(pc::painter_cell(2, 0), reverse);
    EXPECT_EQ(pc::painter_cell(3, 0), plain);
    // Hidden text becomes a blank cell here, whereas the colour depths keep the letter and give it
    // equal foreground and background.
    EXPECT_EQ(pc::painter_cell(4, 0), TermCell{});
    EXPECT_EQ(pc::painter_cell(5, 0), bold);
    EXPECT_NE(written.find("\x1b[0;1mA"), std::string::npos) << written;
    EXPECT_NE(written.find("\x1b[0;7mA"), std::string::npos) << written;
    EXPECT_FALSE(has_colour_escape(written)) << written;

    // A monochrome adapter's own attributes: underline and bright stay.
    written.clear();
    cells[0][0] = 0x0141;
    // 0x09 is the underline attribute 0x01 with the bright bit 0x08 added, so both flags are
    // expected.
    cells[0][1] = 0x0941;
    pc::paint_text_screen(cells, true);
    TermCell underline{U'A'};
    underline.underline = true;
    EXPECT_EQ(pc::painter_cell(0, 0), underline);
    underline.bold = true;
    EXPECT_EQ(pc::painter_cell(1, 0), underline);
    EXPECT_FALSE(has_colour_escape(written)) << written;
}

TEST_F(TerminalPaint, a_terminal_without_colours_draws_graphics_as_blocks_of_the_lit_pixels) {
    pc::painter_reset(80, 30, pc::ColourDepth::monochrome, to_string);
    // 640 x 480 on 80 x 30 cells: 8 x 8 pixels a half cell. White above row
    // 248 (cell row 15's upper half), black below; white again from row 400.
    pc::Frame f;
    f.width = 640;
    f.height = 480;
    f.rgb.assign(640 * 480 * 3, 0);
    for (unsigned y = 0; y < 480; ++y)
        if (y < 248 || y >= 400) std::fill_n(f.rgb.begin() + y * 640 * 3, 640 * 3, 0xFF);
    pc::paint_graphics_screen(f);
    EXPECT_EQ(pc::painter_cell(40, 0).ch, U'\u2588');   // both halves lit
    // Cell row 15 joins reduced pixel rows 30 (source rows 240 to 247, white) and 31 (248 to 255,
    // black).
    EXPECT_EQ(pc::painter_cell(40, 15).ch, U'\u2580');  // the upper half
    EXPECT_EQ(pc::painter_cell(40, 20).ch, U' ');
    EXPECT_EQ(pc::painter_cell(40, 25).ch, U'\u2588');
    EXPECT_EQ(pc::painter_cell(40, 15).fg, pc::term_default);
    EXPECT_FALSE(has_colour_escape(written)) << written;
}

TEST_F(TerminalPaint, after_invalidation_every_cell_is_written_again) {
    pc::paint_text_screen(cells, false);
    pc::painter_invalidate();
    written.clear();
    pc::paint_text_screen(cells, false);
    // A lower bound of one byte for each of the 2000 blank cells; escapes only add to it. Without
    // the invalidation this identical repaint would write nothing.
    EXPECT_GE(written.size(), 80u * 25u);
}

} // namespace
