// The two CGA layouts at byte level: fill patterns, masked runs, the bank
// interleave and how the bitmaps' bits land.
#include <gtest/gtest.h>

#include "screen/draw_test_util.h"

namespace {

using draw_test::Layout;

// Pixels 1 and 2 take bits 2 to 5 of byte 0, so the mask is 0x3C and 0xC3 is what must survive.
// The four old values show that kept bits may be 0 or 1. The next byte and the same offset in the
// odd-row bank catch a run or a row that goes too far.
TEST(Cga4, fill_changes_only_the_bits_of_its_pixels) {
    for (uint8_t old : {0x00, 0xFF, 0x81, 0x5A}) {
        draw_test::start(Layout::cga4);
        poke_byte(0xB800, 0, old);
        poke_byte(0xB800, 1, old);
        poke_byte(0xBA00, 0, old);
        cga4_fill_rect(0, 1, 1, 2, 0x30);
        EXPECT_EQ(peek_byte(0xB800, 0), uint8_t((old & 0xC3) | 0x3C)) << int(old);
        EXPECT_EQ(peek_byte(0xB800, 1), old);
        EXPECT_EQ(peek_byte(0xBA00, 0), old);
    }
}

// Attribute bit 0x10 gives 0x55 and bit 0x20 gives 0xAA; the foreground and the other high bits
// must have no effect, as in 0x4F, which still gives 0x00. Eight pixels are exactly two bytes, so
// the right mask is 0 and byte 2 stays untouched.
TEST(Cga4, fill_pattern_is_the_background_low_two_bits) {
    const struct {
        int16_t attribute;
        uint8_t pattern;
    } cases[] = {{0x00, 0x00}, {0x10, 0x55}, {0x20, 0xAA}, {0x30, 0xFF},
                 {0x7F, 0xFF}, {0x4F, 0x00}, {0x0F, 0x00}, {0x97, 0x55}};
    for (const auto& c : cases) {
        draw_test::start(Layout::cga4);
        cga4_fill_rect(0, 1, 0, 8, c.attribute);
        EXPECT_EQ(peek_byte(0xB800, 0), c.pattern) << c.attribute;
        EXPECT_EQ(peek_byte(0xB800, 1), c.pattern) << c.attribute;
        EXPECT_EQ(peek_byte(0xB800, 2), 0) << c.attribute;
    }
}

TEST(Cga2, fill_sets_all_pixels_only_for_background_bit_4) {
    const struct {
        int16_t attribute;
        uint8_t pattern;
    } cases[] = {{0x10, 0xFF}, {0x70, 0xFF}, {0x20, 0x00}, {0x07, 0x00}, {0x9F, 0xFF}};
    for (const auto& c : cases) {
        draw_test::start(Layout::cga2);
        // A mixed start value makes the clearing cases count: on a zeroed byte a fill that wrote
        // nothing would pass as well.
        poke_byte(0xB800, 0, 0x3C);
        cga2_fill_rect(0, 1, 0, 8, c.attribute);
        EXPECT_EQ(peek_byte(0xB800, 0), c.pattern) << c.attribute;
    }
}

// Even rows in the first bank, odd rows in the second, one row of 80 bytes
// further on after each odd row.
TEST(Cga, rows_follow_the_bank_interleave) {
    // The bank is y % 2 and the offset is (y / 2) * 80, so row 5 lands in 0xBA00 at 2 * 80 = 160.
    // Row 199 is the last one of the screen.
    const struct {
        int16_t y;
        uint16_t segment;
        uint16_t offset;
    } cases[] = {{0, 0xB800, 0}, {1, 0xBA00, 0}, {2, 0xB800, 80}, {5, 0xBA00, 160},
                 {199, 0xBA00, 99 * 80}};
    for (const auto& c : cases) {
        draw_test::start(Layout::cga2);
        cga2_fill_rect(c.y, 1, 0, 8, 0x10);
        EXPECT_EQ(peek_byte(c.segment, c.offset), 0xFF) << c.y;
        draw_test::start(Layout::cga4);
        cga4_fill_rect(c.y, 1, 0, 4, 0x30);
        EXPECT_EQ(peek_byte(c.segment, c.offset), 0xFF) << c.y;
    }
    // A run of rows steps through both banks.
    draw_test::start(Layout::cga2);
    // Rows 1 to 4 start in the odd bank, so the offset must grow after the first row already. Rows
    // 0 and 5, just outside the run, are checked to be unchanged.
    cga2_fill_rect(1, 4, 0, 8, 0x10);
    EXPECT_EQ(peek_byte(0xBA00, 0), 0xFF);
    EXPECT_EQ(peek_byte(0xB800, 80), 0xFF);
    EXPECT_EQ(peek_byte(0xBA00, 80), 0xFF);
    EXPECT_EQ(peek_byte(0xB800, 160), 0xFF);
    EXPECT_EQ(peek_byte(0xB800, 0), 0x00);
    EXPECT_EQ(peek_byte(0xBA00, 160), 0x00);
}

// x = 9 gives start byte 2 and a shift of 1: 0x80 becomes 0x40, widens to 0x3000 and is masked
// with 0x5555 to 0x1000, so byte 2 gets 0x10.
TEST(Cga4, xor_at_x_9_puts_source_pixel_0_on_the_second_pixel_of_byte_2) {
    draw_test::start(Layout::cga4);
    const uint8_t source[1] = {0x80};
    cga4_xor_bitmap(source, 0, 1, 9, 1, 0x01);   // foreground 1 on background 0
    EXPECT_EQ(peek_byte(0xB800, 2), 0x10);
    EXPECT_EQ(peek_byte(0xB800, 1), 0x00);
    EXPECT_EQ(peek_byte(0xB800, 3), 0x00);
    EXPECT_EQ(draw_test::pixel(Layout::cga4, 9, 0), 1);
}

// 0xA5 widens to 0xCC33, which is then masked with the XOR value repeated in every pair. Value 3
// keeps it whole and value 1 leaves 0x4411.
TEST(Cga4, xor_widens_each_bit_to_the_two_bit_xor_value) {
    const struct {
        int16_t attribute;
        uint8_t high, low;
    } cases[] = {
        {0x03, 0xCC, 0x33},   // 3 XOR 0
        {0x21, 0xCC, 0x33},   // 1 XOR 2
        {0x12, 0xCC, 0x33},   // 2 XOR 1
        {0x01, 0x44, 0x11},
        {0x33, 0x00, 0x00},   // foreground = background: no change
    };
    const uint8_t source[1] = {0xA5};
    for (const auto& c : cases) {
        draw_test::start(Layout::cga4);
        cga4_xor_bitmap(source, 0, 1, 0, 1, c.attribute);
        EXPECT_EQ(peek_byte(0xB800, 0), c.high) << c.attribute;
        EXPECT_EQ(peek_byte(0xB800, 1), c.low) << c.attribute;
    }
}

// Shifted by one pixel, 0xFF becomes 0x7F and widens to 0x3FFF. The bit shifted out is carried
// only into a following source byte, and here there is none.
TEST(Cga4, xor_draws_two_screen_bytes_per_source_byte_and_drops_the_bits_shifted_past) {
    draw_test::start(Layout::cga4);
    const uint8_t source[1] = {0xFF};
    cga4_xor_bitmap(source, 0, 1, 1, 1, 0x03);
    EXPECT_EQ(peek_byte(0xB800, 0), 0x3F);
    EXPECT_EQ(peek_byte(0xB800, 1), 0xFF);
    EXPECT_EQ(peek_byte(0xB800, 2), 0x00);   // source pixel 7 is not drawn
}

TEST(Cga2, xor_writes_bytes_per_row_screen_bytes_and_drops_the_bits_shifted_past) {
    draw_test::start(Layout::cga2);
    const uint8_t source[2] = {0xFF, 0x81};
    cga2_xor_bitmap(source, 0, 1, 3, 1, 0x07);
    EXPECT_EQ(peek_byte(0xB800, 0), 0x1F);
    EXPECT_EQ(peek_byte(0xB800, 1), 0x00);
    // Row 2 is in the same bank at offset 80, clear of the first draw. With two source bytes the
    // carry shows: 0xFF81 shifted right by 3 ends in 0xF0, while the low three bits of 0x81 are
    // lost.
    cga2_xor_bitmap(source, 2, 1, 3, 2, 0x07);
    EXPECT_EQ(peek_byte(0xB800, 80), 0x1F);
    EXPECT_EQ(peek_byte(0xB800, 81), 0xF0);   // 0xFF then 0x81, shifted by 3
    EXPECT_EQ(peek_byte(0xB800, 82), 0x00);
}

// Attribute 0 has equal foreground and background, which draws nothing in the four-colour layout;
// here 0xF0 XOR 0x3C must still give 0xCC.
TEST(Cga2, xor_inverts_whatever_the_attribute) {
    draw_test::start(Layout::cga2);
    poke_byte(0xB800, 0, 0xF0);
    const uint8_t source[1] = {0x3C};
    cga2_xor_bitmap(source, 0, 1, 0, 1, 0x00);
    EXPECT_EQ(peek_byte(0xB800, 0), 0xCC);
}

}  // namespace
