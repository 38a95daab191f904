/*
 * Checks the built-in font table by its pixels: where glyphs start, a few exact shapes, and the
 * rules that make neighbouring cells fit together. Three helpers read the table, by whole glyph,
 * by a range of rows and by a single column. The column helper turns a glyph's vertical edge into
 * one number, so left and right edges can be compared as easily as the bytes of the top and bottom
 * rows.
 */
#include "font/font8x12.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstring>
#include <string>

namespace {

// Copies the twelve rows into an array, so that a whole glyph can be compared in one check;
// comparing the pointers from font_glyph would compare only addresses.
std::array<uint8_t, 12> glyph(int c) {
    std::array<uint8_t, 12> rows{};
    std::memcpy(rows.data(), font_glyph(uint8_t(c)), rows.size());
    return rows;
}

// Both ends of the range are included: 9 to 11 means the three rows below the baseline, and 8 to 8
// a single row.
bool row_has_ink(int c, int first, int last) {
    for (int y = first; y <= last; ++y) {
        if (font8x12[c * 12 + y] != 0) {
            return true;
        }
    }
    return false;
}

// The pixels of one column of a glyph, row 0 in bit 0.
unsigned column_bits(int c, int x) {
    // Gathers one bit from each of the twelve rows. Column 0 is tested with 0x80 and column 7 with
    // 0x01; a lone pixel in row 5 gives 1 << 5, or 0x20.
    unsigned bits = 0;
    for (int y = 0; y < 12; ++y) {
        if ((font8x12[c * 12 + y] & (0x80 >> x)) != 0) {
            bits |= 1u << y;
        }
    }
    return bits;
}

TEST(font8x12, glyph_c_starts_at_byte_12c) {
    EXPECT_EQ(font_glyph(0), font8x12);
    EXPECT_EQ(font_glyph(65), font8x12 + 65 * 12);
    EXPECT_EQ(font_glyph(255), font8x12 + 255 * 12);
}

TEST(font8x12, has_the_fixed_glyphs) {
    // The capital fills rows 0 to 8 and leaves three blank below. The g starts at row 3 and runs
    // down to row 11. In both, 0x82 sets columns 0 and 6, so column 7 stays free.
    const std::array<uint8_t, 12> a = {0x10, 0x6C, 0x82, 0x82, 0xFE, 0x82,
                                       0x82, 0x82, 0x82, 0x00, 0x00, 0x00};
    const std::array<uint8_t, 12> g = {0x00, 0x00, 0x00, 0x7C, 0x82, 0x82,
                                       0x82, 0x82, 0x7E, 0x02, 0x82, 0x7C};
    std::array<uint8_t, 12> full;
    full.fill(0xFF);
    const std::array<uint8_t, 12> blank{};
    EXPECT_EQ(glyph('A'), a);
    EXPECT_EQ(glyph('g'), g);
    EXPECT_EQ(glyph(219), full);
    EXPECT_EQ(glyph(0), blank);
    EXPECT_EQ(glyph(' '), blank);
    EXPECT_EQ(glyph(255), blank);
}

// Codes 0, 32 and 255 are the blank ones, as checked above, so they are left out here.
TEST(font8x12, every_other_code_has_a_shape) {
    for (int c = 1; c < 255; ++c) {
        if (c != ' ') {
            EXPECT_TRUE(row_has_ink(c, 0, 11)) << "code " << c;
        }
    }
}

// Sorts the lower-case letters by how far they reach up or down. The letters i and t are in none
// of the three lists, so only the rules for column 7, the baseline and the rows below it apply to
// them.
TEST(font8x12, letters_and_digits_sit_on_row_8_and_keep_column_7_blank) {
    const std::string descenders = "gjpqy";
    const std::string x_height = "acemnorsuvwxz";
    const std::string ascenders = "bdfhkl";
    for (int c = '!'; c <= '~'; ++c) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !digit) {
            continue;
        }
        const char ch = char(c);
        EXPECT_EQ(column_bits(c, 7), 0u) << ch;
        EXPECT_TRUE(row_has_ink(c, 8, 8)) << ch << " reaches the baseline";
        const bool descends = descenders.find(ch) != std::string::npos;
        // Compares for equality, so it works both ways: a listed letter must go below row 8, and
        // any other letter or digit must not.
        EXPECT_EQ(row_has_ink(c, 9, 11), descends) << ch << " below the baseline";
        if ((c >= 'A' && c <= 'Z') || digit) {
            EXPECT_TRUE(row_has_ink(c, 0, 0)) << ch << " reaches row 0";
        }
        if (x_height.find(ch) != std::string::npos || descends) {
            // The dot of the j stands above the x-height, so it is exempt from the blank rows 0 to
            // 2.
            if (ch != 'j') {
                EXPECT_FALSE(row_has_ink(c, 0, 2)) << ch << " above the x-height";
            }
            EXPECT_TRUE(row_has_ink(c, 3, 3)) << ch << " reaches the x-height";
        }
        if (ascenders.find(ch) != std::string::npos) {
            EXPECT_TRUE(row_has_ink(c, 0, 0)) << ch << " ascends to row 0";
        }
    }
}

// The strokes of a box-drawing character leaving the cell in each
// direction: 0 none, 1 single, 2 double.
struct BoxArms {
    int code;
    int up, down, left, right;
};

// Lists codes 179 to 218 in order, one entry each. For example, {181, 1, 1, 2, 0} is a single
// vertical line with a double arm to the left and nothing on the right.
constexpr BoxArms box_arms[] = {
    {179, 1, 1, 0, 0}, {180, 1, 1, 1, 0}, {181, 1, 1, 2, 0}, {182, 2, 2, 1, 0},
    {183, 0, 2, 1, 0}, {184, 0, 1, 2, 0}, {185, 2, 2, 2, 0}, {186, 2, 2, 0, 0},
    {187, 0, 2, 2, 0}, {188, 2, 0, 2, 0}, {189, 2, 0, 1, 0}, {190, 1, 0, 2, 0},
    {191, 0, 1, 1, 0}, {192, 1, 0, 0, 1}, {193, 1, 0, 1, 1}, {194, 0, 1, 1, 1},
    {195, 1, 1, 0, 1}, {196, 0, 0, 1, 1}, {197, 1, 1, 1, 1}, {198, 1, 1, 0, 2},
    {199, 2, 2, 0, 1}, {200, 2, 0, 0, 2}, {201, 0, 2, 0, 2}, {202, 2, 0, 2, 2},
    {203, 0, 2, 2, 2}, {204, 2, 2, 0, 2}, {205, 0, 0, 2, 2}, {206, 2, 2, 2, 2},
    {207, 1, 0, 2, 2}, {208, 2, 0, 1, 1}, {209, 0, 1, 2, 2}, {210, 0, 2, 1, 1},
    {211, 2, 0, 0, 1}, {212, 1, 0, 0, 2}, {213, 0, 1, 0, 2}, {214, 0, 2, 0, 1},
    {215, 2, 2, 1, 1}, {216, 1, 1, 2, 2}, {217, 1, 0, 1, 0}, {218, 0, 1, 0, 1},
};

// Where a stroke crosses the cell edge. Top and bottom edges are rows (bit 7
// the leftmost pixel): single at column 3, double at columns 2 and 4. Left
// and right edges are columns (bit y for row y): single at row 5, double at
// rows 4 and 6.
constexpr uint8_t row_edge[3] = {0x00, 0x10, 0x28};
// Indexed by the arm value: 0 gives a blank edge, 1 gives 0x20 and 2 gives 0x50, in the form
// column_bits returns.
constexpr unsigned column_edge[3] = {0, 1u << 5, (1u << 4) | (1u << 6)};

// Whole edges are compared, so a stray pixel fails as well as a missing stroke. Code 213, with a
// single arm down and a double one to the right, needs a blank top and left, 0x10 in row 11 and
// 0x50 in column 7.
TEST(font8x12, box_characters_leave_the_cell_at_the_shared_stroke_places) {
    for (const BoxArms& box : box_arms) {
        const int c = box.code;
        EXPECT_EQ(font8x12[c * 12 + 0], row_edge[box.up]) << "top of " << c;
        EXPECT_EQ(font8x12[c * 12 + 11], row_edge[box.down]) << "bottom of " << c;
        EXPECT_EQ(column_bits(c, 0), column_edge[box.left]) << "left of " << c;
        EXPECT_EQ(column_bits(c, 7), column_edge[box.right]) << "right of " << c;
    }
}

TEST(font8x12, box_characters_meant_to_meet_join_across_the_cell_boundary) {
    // Each pair: the first cell, the one to its right or below, and which.
    struct Pair {
        int first, second;
        bool below;
    };
    const Pair pairs[] = {
        {196, 196, false}, {179, 179, true},  {205, 205, false}, {186, 186, true},
        {201, 205, false}, {201, 186, true},  {218, 196, false}, {218, 179, true},
        {205, 187, false}, {186, 200, true},  {204, 206, false}, {203, 202, true},
        {213, 184, false}, {213, 212, true},  {214, 183, false}, {214, 211, true},
        {196, 215, false}, {216, 179, true},  {199, 196, false}, {210, 208, true},
    };
    for (const Pair& p : pairs) {
        if (p.below) {
            // Two blank edges would also be equal, so the edge is first required to have ink. For
            // 201 above 186, row 11 of the first and row 0 of the second must both be 0x28.
            EXPECT_NE(font8x12[p.first * 12 + 11], 0) << p.first << " above " << p.second;
            EXPECT_EQ(font8x12[p.first * 12 + 11], font8x12[p.second * 12])
                << p.first << " above " << p.second;
        } else {
            EXPECT_NE(column_bits(p.first, 7), 0u) << p.first << " left of " << p.second;
            EXPECT_EQ(column_bits(p.first, 7), column_bits(p.second, 0))
                << p.first << " left of " << p.second;
        }
    }
}

TEST(font8x12, shades_and_half_blocks_fill_their_share_of_the_cell) {
    struct Fill {
        int code;
        int ink;
    };
    // A cell has 8 × 12 = 96 pixels, so the shades fill a quarter, a half and three quarters of
    // it, and the full block all 96. Only the count is checked, not the dot pattern.
    const Fill shades[] = {{176, 24}, {177, 48}, {178, 72}, {219, 96}};
    for (const Fill& shade : shades) {
        int ink = 0;
        for (uint8_t row : glyph(shade.code)) {
            ink += std::popcount(row);
        }
        EXPECT_EQ(ink, shade.ink) << shade.code;
    }
    // The halves meet without gap or overlap: rows 0 to 5 against rows 6 to 11, and the left four
    // columns, 0xF0, against the right four, 0x0F.
    for (int y = 0; y < 12; ++y) {
        EXPECT_EQ(font8x12[220 * 12 + y], y >= 6 ? 0xFF : 0x00) << "lower half, row " << y;
        EXPECT_EQ(font8x12[223 * 12 + y], y < 6 ? 0xFF : 0x00) << "upper half, row " << y;
        EXPECT_EQ(font8x12[221 * 12 + y], 0xF0) << "left half, row " << y;
        EXPECT_EQ(font8x12[222 * 12 + y], 0x0F) << "right half, row " << y;
    }
}

}  // namespace
