// The EGA/VGA planar layout: what lands in each plane and the state the
// graphics controller is left in.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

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
    planar16_fill_rect(0, 1, 3, 2, 0x0F);  // colour 0
    for (int plane = 0; plane < 4; ++plane) {
        EXPECT_EQ(plane_byte(plane, 0), 0xE7) << plane;
        EXPECT_EQ(plane_byte(plane, 1), 0xFF) << plane;
    }
}

TEST_F(Planar16, fill_colour_is_the_background_nibble) {
    planar16_fill_rect(0, 1, 0, 16, 0x5A);  // colour 5: planes 0 and 2
    EXPECT_EQ(plane_byte(0, 0), 0xFF);
    EXPECT_EQ(plane_byte(1, 0), 0x00);
    EXPECT_EQ(plane_byte(2, 1), 0xFF);
    EXPECT_EQ(plane_byte(3, 1), 0x00);
}

TEST_F(Planar16, a_long_run_fills_whole_bytes_between_the_masked_ends) {
    planar16_fill_rect(2, 1, 5, 30, 0x30);  // pixels 5 to 34
    const uint16_t row = 2 * 80;
    EXPECT_EQ(plane_byte(0, row + 0), 0x07);
    EXPECT_EQ(plane_byte(0, row + 1), 0xFF);
    EXPECT_EQ(plane_byte(1, row + 3), 0xFF);
    EXPECT_EQ(plane_byte(1, row + 4), 0xE0);
    EXPECT_EQ(plane_byte(2, row + 1), 0x00);
    EXPECT_EQ(plane_byte(0, row + 5), 0x00);
}

TEST_F(Planar16, xor_applies_foreground_xor_background_to_set_bits) {
    planar16_fill_rect(0, 1, 0, 8, 0x10);  // colour 1
    const uint8_t source[1] = {0xC0};
    planar16_xor_bitmap(source, 0, 1, 0, 1, 0x1E);  // 0xE XOR 0x1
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

// The routines a byte at a time, as they drew before their bytes went to
// the bus in runs: the same register writes (the bit mask only when it
// changes), then per byte the latch read and the write (a fill's whole
// bytes written without the read).
namespace byte_wise {

void graphics_register(uint8_t index, uint8_t value) {
    out_word(0x3CE, uint16_t((value << 8) | index));
}

void restore() {
    graphics_register(0, 0xFF);
    graphics_register(8, 0xFF);
    graphics_register(5, 0);
    graphics_register(3, 0);
    graphics_register(1, 0);
}

void latch_write(uint16_t offset) {
    poke_byte(0xA000, offset, peek_byte(0xA000, offset));
}

void fill_rect(int y, int rows, int x, int width) {
    out_word(0x3C4, 0x0F02);
    graphics_register(0, 0x0A);
    graphics_register(5, 0);
    graphics_register(3, 0);
    graphics_register(1, 0x0F);
    int bit_mask = -1;
    for (int r = 0; r < rows; ++r) {
        for (int c = x / 8; c <= (x + width - 1) / 8; ++c) {
            int mask = 0;
            for (int px = c * 8; px < c * 8 + 8; ++px)
                if (px >= x && px < x + width) mask |= 0x80 >> (px & 7);
            if (mask != bit_mask) graphics_register(8, uint8_t(bit_mask = mask));
            const uint16_t offset = uint16_t((y + r) * 80 + c);
            if (mask == 0xFF) {
                poke_byte(0xA000, offset, 0);
            } else {
                latch_write(offset);
            }
        }
    }
    restore();
}

void xor_bitmap(const uint8_t* source, int y, int rows, int x, int bytes_per_row) {
    graphics_register(0, 0x0B);
    graphics_register(5, 0);
    graphics_register(3, 0x18);
    graphics_register(1, 0x0F);
    int bit_mask = -1;
    for (int r = 0; r < rows; ++r) {
        if (y + r < 0 || y + r >= 480) continue;
        unsigned previous = 0;
        for (int j = 0; j < bytes_per_row; ++j) {
            const unsigned current = source[r * bytes_per_row + j];
            const uint8_t shifted = uint8_t(((previous << 8) | current) >> (x & 7));
            previous = current;
            const int c = (x >> 3) + j;
            if (c < 0 || c >= 80 || shifted == 0) continue;
            if (shifted != bit_mask) graphics_register(8, uint8_t(bit_mask = shifted));
            latch_write(uint16_t((y + r) * 80 + c));
        }
    }
    restore();
}

}  // namespace byte_wise

// What a drawing leaves in the adapter: every plane's bytes, the graphics
// controller's registers and index, and the latches.
struct AdapterState {
    std::vector<uint8_t> planes;
    std::vector<uint8_t> registers;
    uint8_t latches[4];
    bool operator==(const AdapterState&) const = default;
};

AdapterState adapter_state() {
    AdapterState state;
    state.registers.push_back(in_byte(0x3CE));
    for (uint8_t index = 0; index <= 8; ++index) {
        out_byte(0x3CE, index);
        state.registers.push_back(in_byte(0x3CF));
    }
    // The latches stored by write mode 1 behind the screen, then read back.
    out_word(0x3CE, 0x0105);
    poke_byte(0xA000, 0xFFFF, 0);
    out_word(0x3CE, 0x0005);
    for (int plane = 0; plane < 4; ++plane)
        state.latches[plane] = plane_byte(plane, 0xFFFF);
    state.planes = draw_test::snapshot(Layout::planar16);
    return state;
}

// The screen filled with bytes that differ from plane to plane and byte to
// byte, and the latches loaded from elsewhere.
void patterned_screen() {
    draw_test::start(Layout::planar16);
    for (int plane = 0; plane < 4; ++plane) {
        out_word(0x3C4, uint16_t(0x02 | (0x100 << plane)));
        for (unsigned offset = 0; offset < 480 * 80; ++offset)
            poke_byte(0xA000, uint16_t(offset), uint8_t(offset * 7 + plane * 61 + (offset >> 8)));
    }
    out_word(0x3C4, 0x0F02);
    (void)peek_byte(0xA000, 12345);
}

TEST(Planar16Runs, fills_and_bitmaps_leave_the_adapter_as_byte_by_byte_drawing_does) {
    // Bitmaps of every kind of byte: none, some and all bits set.
    std::vector<uint8_t> source(480 * 3);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = i % 9 == 0 ? 0 : i % 4 == 0 ? 0xFF : uint8_t(i * 29 + (i >> 3));
    const struct {
        const char* what;
        int y, rows, x, bytes_per_row;  // bytes_per_row 0: a fill of width x_end - x
        int width;
    } cases[] = {
        {"a row fill inside bytes", 3, 1, 3, 0, 2},
        {"a fill with both ends masked", 10, 20, 5, 0, 600},
        {"a fill of whole bytes", 0, 461, 0, 0, 632},
        {"the scroll bar strip", 0, 480, 632, 0, 8},
        {"a column one byte wide down the screen", 0, 461, 96, 1, 0},
        {"a column at a pixel inside its byte", 0, 300, 203, 1, 0},
        {"a column at the right edge", 5, 470, 639, 1, 0},
        {"rows of 79 bytes", 100, 6, 0, 79, 0},
        {"rows shifted into the next bytes", 7, 3, 13, 40, 0},
        {"rows from left of the screen", 0, 4, -20, 12, 0},
        {"rows past the right edge", 200, 3, 600, 9, 0},
        {"rows past the bottom", 470, 20, 8, 3, 0},
        {"rows from above the screen", -2, 5, 16, 2, 0},
    };
    for (const auto& c : cases) {
        patterned_screen();
        if (c.bytes_per_row == 0) {
            byte_wise::fill_rect(c.y, c.rows, c.x, c.width);
        } else {
            byte_wise::xor_bitmap(source.data(), c.y, c.rows, c.x, c.bytes_per_row);
        }
        const AdapterState want = adapter_state();
        patterned_screen();
        if (c.bytes_per_row == 0) {
            planar16_fill_rect(int16_t(c.y), int16_t(c.rows), int16_t(c.x), int16_t(c.width), 0xA0);
        } else {
            planar16_xor_bitmap(source.data(), int16_t(c.y), int16_t(c.rows), int16_t(c.x),
                                int16_t(c.bytes_per_row), 0xB0);
        }
        const AdapterState seen = adapter_state();
        EXPECT_TRUE(seen.planes == want.planes) << c.what << ": the planes differ";
        EXPECT_EQ(seen.registers, want.registers) << c.what;
        EXPECT_TRUE(std::equal(seen.latches, seen.latches + 4, want.latches)) << c.what;
    }
}

TEST(Planar16Layout, a_350_row_screen_ends_at_row_350_and_pages_move_the_base) {
    draw_test::start(pc::Adapter::ega, 0x10);
    planar16_layout.height = 350;
    planar16_layout.width = 640;
    planar16_layout.segment = 0xA000;
    planar16_fill_rect(340, 40, 0, 640, 0xF0);
    EXPECT_EQ(plane_byte(0, 349 * 80), 0xFF);
    EXPECT_EQ(plane_byte(0, 350 * 80), 0x00);  // in the plane, but below the screen
    planar16_layout.segment = 0xA800;          // page 1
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
    planar16_layout.segment = 0xAC00;  // 0xAC000 + 480 rows would end past 0xAFFFF
    planar16_fill_rect(0, 480, 0, 640, 0xF0);
    // 0x4000 bytes are left in the window: 204 whole rows of 80 bytes.
    EXPECT_EQ(plane_byte(0, 0xC000 + 204 * 80 - 1), 0xFF);
    EXPECT_EQ(plane_byte(0, 0xC000 + 204 * 80), 0x00);
    EXPECT_EQ(plane_byte(0, 0xFFFF), 0x00);
    EXPECT_EQ(plane_byte(0, 0xBFFF), 0x00);  // nothing wrapped to the window's start
}

}  // namespace
