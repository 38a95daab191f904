// The 256-colour layout: one byte per pixel.
#include <gtest/gtest.h>

#include "screen/draw_test_util.h"

namespace {

using draw_test::Layout;

TEST(Linear256, fill_puts_the_background_nibble_in_both_halves) {
    const struct {
        int16_t attribute;
        uint8_t fill;
    } cases[] = {{0x70, 0x77}, {0x1E, 0x11}, {0xF0, 0xFF}, {0x0F, 0x00}};
    for (const auto& c : cases) {
        // Starting again for each case keeps the previous fill out of the neighbouring pixels
        // checked for 0.
        draw_test::start(Layout::linear256);
        linear256_fill_rect(3, 2, 10, 4, c.attribute);
        // The rectangle's first pixel, then its last at row 4, column 13, then the pixels just
        // outside on the right and left.
        EXPECT_EQ(peek_byte(0xA000, 3 * 320 + 10), c.fill) << c.attribute;
        EXPECT_EQ(peek_byte(0xA000, 4 * 320 + 13), c.fill) << c.attribute;
        EXPECT_EQ(peek_byte(0xA000, 4 * 320 + 14), 0) << c.attribute;
        EXPECT_EQ(peek_byte(0xA000, 3 * 320 + 9), 0) << c.attribute;
    }
}

TEST(Linear256, xor_xors_the_attribute_byte_into_set_pixels) {
    draw_test::start(Layout::linear256);
    linear256_fill_rect(0, 1, 0, 16, 0x1E);   // 0x11
    const uint8_t source[2] = {0x80, 0x01};
    // Drawn from x 2, source pixel 0 lands on column 2, where 0x11 XOR 0x1E gives 0x0F, and clear
    // bits leave column 3 at 0x11.
    linear256_xor_bitmap(source, 0, 1, 2, 2, 0x1E);
    EXPECT_EQ(peek_byte(0xA000, 2), 0x0F);
    EXPECT_EQ(peek_byte(0xA000, 3), 0x11);
    EXPECT_EQ(peek_byte(0xA000, 17), 0x1E);   // source pixel 15, past the fill
    EXPECT_EQ(peek_byte(0xA000, 16), 0x00);
}

}  // namespace
