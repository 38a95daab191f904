// The EGA/VGA planar layout: what lands in each plane and the state the
// graphics controller is left in.
#include <gtest/gtest.h>

#include "screen/draw_test_util.h"

namespace {

using draw_test::Layout;
using draw_test::plane_byte;

class Planar16 : public ::testing::Test {
protected:
    void SetUp() override { draw_test::start(Layout::planar16); }
    static uint8_t graphics_register(uint8_t index) {
        out_byte(0x3CE, index);
        return in_byte(0x3CF);
    }
    static uint8_t map_mask() {
        out_byte(0x3C4, 2);
        return uint8_t(in_byte(0x3C5) & 0x0F);
    }
    static void expect_default_controller(const char* after) {
        EXPECT_EQ(graphics_register(1) & 0x0F, 0) << after << ": set/reset enabled";
        EXPECT_EQ(graphics_register(3) & 0x1F, 0) << after << ": function or rotate";
        EXPECT_EQ(graphics_register(5) & 0x03, 0) << after << ": write mode";
        EXPECT_EQ(graphics_register(8), 0xFF) << after << ": bit mask";
    }
};

TEST_F(Planar16, fill_at_x_3_width_2_touches_only_mask_0x18) {
    planar16_fill_rect(0, 1, 3, 2, 0xF0);
    for (int plane = 0; plane < 4; ++plane) {
        EXPECT_EQ(plane_byte(plane, 0), 0x18) << plane;
        EXPECT_EQ(plane_byte(plane, 1), 0x00) << plane;
        EXPECT_EQ(plane_byte(plane, 80), 0x00) << plane;
    }
    draw_test::plane_fill(0xFF);
    planar16_fill_rect(0, 1, 3, 2, 0x0F);   // colour 0
    for (int plane = 0; plane < 4; ++plane) {
        EXPECT_EQ(plane_byte(plane, 0), 0xE7) << plane;
        EXPECT_EQ(plane_byte(plane, 1), 0xFF) << plane;
    }
}

TEST_F(Planar16, fill_colour_is_the_background_nibble) {
    planar16_fill_rect(0, 1, 0, 16, 0x5A);   // colour 5: planes 0 and 2
    EXPECT_EQ(plane_byte(0, 0), 0xFF);
    EXPECT_EQ(plane_byte(1, 0), 0x00);
    EXPECT_EQ(plane_byte(2, 1), 0xFF);
    EXPECT_EQ(plane_byte(3, 1), 0x00);
}

TEST_F(Planar16, a_long_run_fills_whole_bytes_between_the_masked_ends) {
    planar16_fill_rect(2, 1, 5, 30, 0x30);   // pixels 5 to 34
    const uint16_t row = 2 * 80;
    EXPECT_EQ(plane_byte(0, row + 0), 0x07);
    EXPECT_EQ(plane_byte(0, row + 1), 0xFF);
    EXPECT_EQ(plane_byte(1, row + 3), 0xFF);
    EXPECT_EQ(plane_byte(1, row + 4), 0xE0);
    EXPECT_EQ(plane_byte(2, row + 1), 0x00);
    EXPECT_EQ(plane_byte(0, row + 5), 0x00);
}

TEST_F(Planar16, xor_applies_foreground_xor_background_to_set_bits) {
    planar16_fill_rect(0, 1, 0, 8, 0x10);   // colour 1
    const uint8_t source[1] = {0xC0};
    planar16_xor_bitmap(source, 0, 1, 0, 1, 0x1E);   // 0xE XOR 0x1
    EXPECT_EQ(draw_test::pixel(Layout::planar16, 0, 0), 0x0E);
    EXPECT_EQ(draw_test::pixel(Layout::planar16, 1, 0), 0x0E);
    EXPECT_EQ(draw_test::pixel(Layout::planar16, 2, 0), 0x01);
}

TEST_F(Planar16, xor_writes_bytes_per_row_screen_bytes_and_drops_the_bits_shifted_past) {
    const uint8_t source[2] = {0xFF, 0x81};
    planar16_xor_bitmap(source, 0, 1, 3, 1, 0x0F);
    EXPECT_EQ(plane_byte(0, 0), 0x1F);
    EXPECT_EQ(plane_byte(3, 0), 0x1F);
    EXPECT_EQ(plane_byte(0, 1), 0x00);
    planar16_xor_bitmap(source, 1, 1, 3, 2, 0x0F);
    EXPECT_EQ(plane_byte(2, 80), 0x1F);
    EXPECT_EQ(plane_byte(2, 81), 0xF0);
    EXPECT_EQ(plane_byte(2, 82), 0x00);
}

TEST_F(Planar16, the_controller_is_left_in_its_default_state_after_every_call) {
    const uint8_t glyph[2] = {0x3C, 0x42};
    planar16_fill_rect(0, 12, 5, 30, 0x1E);
    expect_default_controller("fill");
    EXPECT_EQ(map_mask(), 0x0F);
    planar16_xor_bitmap(glyph, 0, 2, 5, 1, 0x1E);
    expect_default_controller("xor");
    // The bitmap leaves the map mask alone.
    out_word(0x3C4, 0x0302);
    planar16_xor_bitmap(glyph, 0, 2, 5, 1, 0x1E);
    EXPECT_EQ(map_mask(), 0x03);
    expect_default_controller("xor under a map mask");
}

TEST(Planar16Layout, a_350_row_screen_ends_at_row_350_and_pages_move_the_base) {
    draw_test::start(pc::Adapter::ega, 0x10);
    planar16_layout.height = 350;
    planar16_layout.width = 640;
    planar16_layout.segment = 0xA000;
    planar16_fill_rect(340, 40, 0, 640, 0xF0);
    EXPECT_EQ(plane_byte(0, 349 * 80), 0xFF);
    EXPECT_EQ(plane_byte(0, 350 * 80), 0x00);   // in the plane, but below the screen
    planar16_layout.segment = 0xA800;           // page 1
    planar16_fill_rect(0, 1, 0, 8, 0xF0);
    EXPECT_EQ(plane_byte(1, 0x8000), 0xFF);
    EXPECT_EQ(plane_byte(1, 0), 0x00);
}

// A layout whose page base and size would reach past the 64 KB graphics
// window draws only the rows inside it.
TEST(Planar16Layout, rows_past_the_graphics_window_are_not_drawn) {
    draw_test::start(pc::Adapter::vga, 0x12);
    planar16_layout.height = 480;
    planar16_layout.width = 640;
    planar16_layout.segment = 0xAC00;   // 0xAC000 + 480 rows would end past 0xAFFFF
    planar16_fill_rect(0, 480, 0, 640, 0xF0);
    // 0x4000 bytes are left in the window: 204 whole rows of 80 bytes.
    EXPECT_EQ(plane_byte(0, 0xC000 + 204 * 80 - 1), 0xFF);
    EXPECT_EQ(plane_byte(0, 0xC000 + 204 * 80), 0x00);
    EXPECT_EQ(plane_byte(0, 0xFFFF), 0x00);
    EXPECT_EQ(plane_byte(0, 0xBFFF), 0x00);   // nothing wrapped to the window's start
}

}  // namespace
