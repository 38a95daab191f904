/*
 * Draws small pictures with sixel_show_image into a string, then checks either the bytes
 * themselves or the pixels a model terminal shows once it is fed them. Colours travel as
 * percentages, so the expected pixels go through the same rounding before they are compared.
 * Cursor moves are put into the same string as the pictures, and their place in it decides where
 * the next picture lands.
 */
#include "hosts/terminal_sixel.h"

#include <gtest/gtest.h>

#include <string>

#include "hosts/terminal_model_for_tests.h"

namespace {

struct StringOutput : pc::TermOutput {
    // Appends by count, not up to a NUL, and keeps what came before, so one object can gather
    // cursor moves and several pictures.
    void put_bytes(const char* bytes, size_t count) override { text.append(bytes, count); }
    std::string text;
};

// An 8-bit level as a sixel register carries it and a terminal shows it.
uint8_t as_sixel(uint8_t v) {
    // Rounds to the nearest level: 37 is sent as 15 percent and comes back as 38, while 0 and 255
    // come back unchanged.
    return uint8_t((pc::sixel_percent(v) * 255 + 50) / 100);
}

std::vector<uint8_t> palette_picture(unsigned width, unsigned height, unsigned colours) {
    std::vector<uint8_t> rgb(size_t(width) * height * 3);
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x) {
            // x / 3 makes runs of three equal pixels and y * 5 changes the pattern from row to
            // row. Different values of c below 256 give different colours, since c * 37 does not
            // repeat modulo 256.
            unsigned c = ((x / 3) ^ (y * 5)) % colours;
            uint8_t* p = rgb.data() + (size_t(y) * width + x) * 3;
            p[0] = uint8_t(c * 37);
            p[1] = uint8_t(255 - c * 11);
            p[2] = uint8_t(c * 91);
        }
    return rgb;
}

// left and top are in pixels, and seen must reach at least to left + width and top + height. A
// mismatch ends this helper at once, but not the test that called it.
void expect_shown(const pc::Frame& seen, unsigned left, unsigned top,
                  const std::vector<uint8_t>& rgb, unsigned width, unsigned height) {
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x) {
            const uint8_t* want = rgb.data() + (size_t(y) * width + x) * 3;
            const uint8_t* got = seen.rgb.data() + (size_t(top + y) * seen.width + left + x) * 3;
            for (int k = 0; k < 3; ++k)
                ASSERT_EQ(got[k], as_sixel(want[k])) << x << "," << y;
        }
}

TEST(SixelGraphics, a_picture_decodes_to_its_colours_at_the_cursors_cell) {
    const unsigned width = 77, height = 31;  // five whole bands and one of a single row
    // At most 200 colours fit the 256 registers, so this picture keeps its own colours and never
    // falls back to the grid.
    std::vector<uint8_t> rgb = palette_picture(width, height, 200);
    StringOutput out;
    // Row 2, column 3, counted from one: with cells of 8 x 10 pixels the picture's corner is at
    // pixel (16, 10).
    out.put("\x1b[2;3H");
    pc::sixel_show_image(out, rgb.data(), width, height, 256);
    hosts::ModelTerminal terminal(hosts::ModelKind::sixel, 20, 6, 8, 10);
    terminal.feed(out.text.data(), out.text.size());
    EXPECT_EQ(terminal.faults(), "");
    EXPECT_EQ(terminal.sixel_pictures(), 1u);
    expect_shown(terminal.picture(), 2 * 8, 1 * 10, rgb, width, height);
    // The cursor move takes 6 bytes, so the picture must begin at offset 6, with register 0
    // defined straight after the size.
    EXPECT_EQ(out.text.find("\x1bP0;1;0q\"1;1;77;31#0;2;"), 6u);
}

TEST(SixelGraphics, rows_below_a_picture_whose_height_is_not_a_multiple_of_six_stay_as_they_were) {
    std::vector<uint8_t> under(10 * 12 * 3, 0), over(10 * 8 * 3, 0);
    for (size_t i = 0; i < under.size(); i += 3)
        under[i] = 255;  // red
    for (size_t i = 0; i < over.size(); i += 3)
        over[i + 2] = 255;  // blue, 8 rows: the second band has two
    StringOutput out;
    pc::sixel_show_image(out, under.data(), 10, 12, 256);
    // Back to the corner, so that the second picture covers the first one's upper 8 rows.
    out.put("\x1b[1;1H");
    pc::sixel_show_image(out, over.data(), 10, 8, 256);
    hosts::ModelTerminal terminal(hosts::ModelKind::sixel, 2, 2, 10, 10);
    terminal.feed(out.text.data(), out.text.size());
    pc::Frame seen = terminal.picture();
    EXPECT_EQ(seen.rgb[(7 * seen.width + 3) * 3 + 2], 255);   // row 7: blue
    EXPECT_EQ(seen.rgb[(8 * seen.width + 3) * 3 + 0], 255);   // row 8: still red
    EXPECT_EQ(seen.rgb[(11 * seen.width + 9) * 3 + 0], 255);  // row 11: still red
}

TEST(SixelGraphics, more_colours_than_registers_take_an_even_grid_of_colours) {
    const unsigned width = 40, height = 12;
    std::vector<uint8_t> rgb(width * height * 3);
    for (unsigned y = 0; y < height; ++y)  // 480 colours
        for (unsigned x = 0; x < width; ++x) {
            uint8_t* p = rgb.data() + (y * width + x) * 3;
            p[0] = uint8_t(x * 6);
            p[1] = uint8_t(y * 20);
            p[2] = uint8_t(x * y);
        }
    // 6 * 6 * 6 = 216 fits in 256 registers and 7 * 7 * 7 = 343 does not; in 16 registers 8
    // colours fit and 27 do not.
    for (unsigned registers : {256u, 16u}) {
        SCOPED_TRACE(registers);
        StringOutput out;
        pc::sixel_show_image(out, rgb.data(), width, height, registers);
        unsigned levels = registers == 256 ? 6 : 2;  // 216 and 8 colours
        EXPECT_NE(
            out.text.find("#" + std::to_string(levels * levels * levels - 1) + ";2;100;100;100"),
            std::string::npos);
        // The last register of the grid is white, and no register after it may be defined.
        EXPECT_EQ(out.text.find("#" + std::to_string(levels * levels * levels) + ";"),
                  std::string::npos);
        hosts::ModelTerminal terminal(hosts::ModelKind::sixel, 5, 2, 8, 8);
        terminal.feed(out.text.data(), out.text.size());
        EXPECT_EQ(terminal.faults(), "");
        pc::Frame seen = terminal.picture();
        for (unsigned y = 0; y < height; ++y)
            for (unsigned x = 0; x < width; ++x)
                for (unsigned k = 0; k < 3; ++k) {
                    unsigned want = rgb[(y * width + x) * 3 + k];
                    // Left to right: the nearest level first, then that level's 8-bit value. With
                    // 6 levels, 60 gives level 1 and so 51; with 2 levels, 127 gives 0 and 128
                    // gives 255.
                    unsigned level = (want * (levels - 1) + 127) / 255 * 255 / (levels - 1);
                    ASSERT_EQ(seen.rgb[(y * seen.width + x) * 3 + k], as_sixel(uint8_t(level)));
                }
    }
}

TEST(SixelGraphics, runs_of_a_sixel_are_repeated_and_blank_columns_before_a_colour_skipped) {
    std::vector<uint8_t> rgb(100 * 6 * 3, 0);
    for (unsigned y = 0; y < 6; ++y)
        for (unsigned x = 60; x < 100; ++x)
            rgb[(y * 100 + x) * 3] = 255;
    StringOutput out;
    pc::sixel_show_image(out, rgb.data(), 100, 6, 256);
    // '~' has all six bits set, a full column of the band. Black starts at column 0, so no blanks
    // come before it.
    EXPECT_NE(out.text.find("#0!60~"), std::string::npos) << out.text;  // black, then...
    EXPECT_NE(out.text.find("$#1!60?!40~"), std::string::npos) << out.text;
}

TEST(SixelGraphics, nothing_is_sent_for_an_empty_or_too_wide_picture) {
    // Large enough for the one row of the too-wide picture; the other two calls have no pixels at
    // all.
    std::vector<uint8_t> rgb((pc::sixel_width_limit + 1) * 3, 0);
    StringOutput out;
    pc::sixel_show_image(out, rgb.data(), 0, 1, 256);
    pc::sixel_show_image(out, rgb.data(), 1, 0, 256);
    pc::sixel_show_image(out, rgb.data(), pc::sixel_width_limit + 1, 1, 256);
    EXPECT_EQ(out.text, "");
}

}  // namespace
