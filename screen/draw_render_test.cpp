// What the drawing routines leave on the monitor: a character drawn the way
// the system draws text on graphics screens (fill the cell with the
// attribute, then XOR the glyph with it), rendered by the emulated adapter.
#include <gtest/gtest.h>

#include "screen/draw_test_util.h"

namespace {

using draw_test::Layout;

// An 8 x 12 glyph, one byte per row.
const uint8_t glyph[12] = {0x00, 0x18, 0x3C, 0x66, 0xC3, 0xFF, 0xC3, 0xC3, 0x81, 0x42, 0x24, 0x00};

struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};

Rgb rgb_at(const pc::Frame& frame, int x, int y) {
    const size_t i = (size_t(y) * frame.width + size_t(x)) * 3;
    return Rgb{frame.rgb[i], frame.rgb[i + 1], frame.rgb[i + 2]};
}

std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << int(c.r) << "," << int(c.g) << "," << int(c.b);
}

constexpr int cell_x = 16, cell_y = 24;

// Draws the glyph at the cell and checks that its set pixels show
// glyph_colour and its clear pixels cell_colour.
void expect_glyph(const pc::Frame& frame, const Rgb& glyph_colour, const Rgb& cell_colour) {
    ASSERT_FALSE(glyph_colour == cell_colour);
    for (int row = 0; row < 12; ++row) {
        for (int col = 0; col < 8; ++col) {
            const bool set = (glyph[row] >> (7 - col)) & 1;
            ASSERT_EQ(rgb_at(frame, cell_x + col, cell_y + row), set ? glyph_colour : cell_colour)
                << "glyph pixel " << col << "," << row;
        }
    }
}

struct Case {
    Layout layout;
    int16_t attribute;
    unsigned width, height;   // of the rendered frame
    // Fills whose colours the glyph and its cell must show.
    int16_t glyph_reference, cell_reference;
    const char* what;
};

class RenderedCharacter : public ::testing::TestWithParam<Case> {};

TEST_P(RenderedCharacter, shows_the_glyph_in_its_colours) {
    const Case& c = GetParam();
    draw_test::start(c.layout);
    const draw_test::Routines r = draw_test::routines(c.layout);
    r.fill(cell_y, 12, cell_x, 8, c.attribute);
    r.xor_bitmap(glyph, cell_y, 12, cell_x, 1, c.attribute);
    // Reference patches well away from the cell.
    r.fill(100, 4, 0, 8, c.glyph_reference);
    r.fill(100, 4, 16, 8, c.cell_reference);
    pc::Frame frame;
    pc::render_frame(&frame);
    ASSERT_EQ(frame.width, c.width);
    ASSERT_EQ(frame.height, c.height);
    expect_glyph(frame, rgb_at(frame, 2, 101), rgb_at(frame, 18, 101));
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, RenderedCharacter,
    ::testing::Values(
        // Foreground colour on the background colour.
        Case{Layout::cga4, 0x13, 320, 200, 0x30, 0x10, "cga4_3_on_1"},
        Case{Layout::cga4, 0x21, 320, 200, 0x10, 0x20, "cga4_1_on_2"},
        Case{Layout::planar16, 0x1E, 640, 480, 0xE0, 0x10, "planar16_yellow_on_blue"},
        Case{Layout::planar16, 0x70, 640, 480, 0x00, 0x70, "planar16_black_on_grey"},
        // One plane: the glyph inverts the cell.
        Case{Layout::cga2, 0x17, 640, 200, 0x00, 0x10, "cga2_dark_on_lit"},
        Case{Layout::cga2, 0x07, 640, 200, 0x10, 0x00, "cga2_lit_on_dark"},
        Case{Layout::herc, 0x70, 720, 348, 0x07, 0x70, "herc_dark_on_lit"},
        Case{Layout::herc, 0x07, 720, 348, 0x70, 0x07, "herc_lit_on_dark"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.what); });

// 256 colours: the cell is filled with the background nibble in both halves
// and the glyph XORs the attribute byte into it.
TEST(RenderedCharacter256, the_glyph_xors_the_attribute_byte) {
    draw_test::start(Layout::linear256);
    linear256_fill_rect(cell_y, 12, cell_x, 8, 0x1E);
    linear256_xor_bitmap(glyph, cell_y, 12, cell_x, 1, 0x1E);
    EXPECT_EQ(draw_test::pixel(Layout::linear256, cell_x + 3, cell_y + 1), 0x11 ^ 0x1E);
    EXPECT_EQ(draw_test::pixel(Layout::linear256, cell_x, cell_y + 1), 0x11);
    poke_byte(0xA000, 100 * 320 + 0, 0x11 ^ 0x1E);   // reference pixels
    poke_byte(0xA000, 100 * 320 + 1, 0x11);
    pc::Frame frame;
    pc::render_frame(&frame);
    ASSERT_EQ(frame.width, 320u);
    expect_glyph(frame, rgb_at(frame, 0, 100), rgb_at(frame, 1, 100));
}

}  // namespace
