/*
 * Checks draw_graphics_text from two sides. Most tests put recording functions into the display's
 * drawing slots and compare the exact coordinates, sizes and glyph addresses requested. One leaves
 * the slots that the setup installed and inspects the rendered frame. The display state is shared,
 * so setup rebuilds it for each test, and recording is switched on after that.
 */
#include <vector>

#include <gtest/gtest.h>

#include "screen/graphics_text.h"
#include "screen/window_test_support.h"

namespace {

using namespace window_test;

// What the drawing slots were asked to do.
struct Fill {
    int y, rows, x, width, attribute;
};
struct Glyph {
    const uint8_t* source;
    int y, rows, x, bytes_per_row, attribute;
};
// The recording functions hold no state of their own and append to these lists, which outlive a
// test; SetUp empties them.
std::vector<Fill> fills;
std::vector<Glyph> glyphs;

void record_fill(int16_t y, int16_t rows, int16_t x, int16_t width, int16_t attribute) {
    fills.push_back(Fill{y, rows, x, width, attribute});
}
void record_glyph(const uint8_t* source, int16_t y, int16_t rows, int16_t x,
                  int16_t bytes_per_row, int16_t attribute) {
    glyphs.push_back(Glyph{source, y, rows, x, bytes_per_row, attribute});
}

class GraphicsText : public ::testing::Test {
protected:
    void SetUp() override {
        reset_all(pc::Adapter::vga, &host);
        use_vga_graphics();
        fills.clear();
        glyphs.clear();
    }
    void TearDown() override { pc::set_host(nullptr); }
    // Replaces only the two drawing slots, so cell size, font and screen size still come from the
    // display state and drive the calculations under test.
    void record() {
        display.fill_rect = record_fill;
        display.xor_bitmap = record_glyph;
    }
    WaitHost host;
};

TEST_F(GraphicsText, five_characters_at_column_78_of_a_640_pixel_screen_draw_two) {
    record();
    // Cells are 8 x 12, so the run starts at x = 78 * 8 = 624 and y = 3 * 12 = 36. Five cells
    // would end at 664, past 640, so the count becomes (640 - 624) / 8 = 2. One fill covers both
    // cells, 16 pixels wide, before the glyphs are drawn.
    draw_graphics_text(3, 78, "ABCDE", 5, 0x20);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].y, 36);
    EXPECT_EQ(fills[0].rows, 12);
    EXPECT_EQ(fills[0].x, 624);
    EXPECT_EQ(fills[0].width, 16);
    EXPECT_EQ(fills[0].attribute, 0x20);
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_EQ(glyphs[0].source, font8x12 + 'A' * 12);
    EXPECT_EQ(glyphs[0].x, 624);
    EXPECT_EQ(glyphs[1].source, font8x12 + 'B' * 12);
    EXPECT_EQ(glyphs[1].x, 632);
    EXPECT_EQ(glyphs[1].y, 36);
    EXPECT_EQ(glyphs[1].rows, 12);
    EXPECT_EQ(glyphs[1].bytes_per_row, 1);
    EXPECT_EQ(glyphs[1].attribute, 0x20);
}

TEST_F(GraphicsText, the_two_characters_at_column_78_appear_on_the_screen) {
    draw_graphics_text(3, 78, "ABCDE", 5, 0x20);
    const pc::Frame frame = render();
    EXPECT_TRUE(cells_show(frame, 3, 78, "AB", black, green));
    // The start of the next row must stay black: the characters cut at the right edge do not wrap.
    EXPECT_TRUE(cell_is(frame, 4, 0, black));
}

TEST_F(GraphicsText, codes_above_127_index_the_font_as_unsigned) {
    record();
    // As a signed char this code would be -37 and point before the font; taken as unsigned it is
    // 219, at byte offset 2628.
    draw_graphics_text(0, 0, "\xDB", 1, 0x20);
    ASSERT_EQ(glyphs.size(), 1u);
    EXPECT_EQ(glyphs[0].source, font8x12 + 0xDB * 12);
}

TEST_F(GraphicsText, nothing_is_drawn_where_the_text_does_not_fit_or_there_is_no_font) {
    struct Case {
        const char* name;
        int screen_height;
        int row, column, count;
        bool font;
    };
    // The rows fail on their lower edge: row 24 would end at 300, past 200. Column 81 starts at
    // 648, past 640. The last case clears the cell size too, which would otherwise be a divisor.
    const Case cases[] = {
        {"row 24 of a 200-line screen", 200, 24, 0, 3, true},
        {"row 16 of a 200-line screen", 200, 16, 0, 3, true},
        {"column past the right edge", 480, 0, 81, 3, true},
        {"no characters", 480, 0, 0, 0, true},
        {"negative count", 480, 0, 0, -4, true},
        {"font not set up", 480, 0, 0, 3, false},
    };
    for (const Case& c : cases) {
        fills.clear();
        glyphs.clear();
        // Each case alters the shared display state, so it is rebuilt first to keep one case's
        // height from reaching the next.
        use_vga_graphics();
        record();
        display.screen_height = uint16_t(c.screen_height);
        if (!c.font) {
            display.cell_width = 0;
            display.cell_height = 0;
            display.glyph_table = nullptr;
        }
        draw_graphics_text(c.row, c.column, "abc", c.count, 0x20);
        EXPECT_TRUE(fills.empty()) << c.name;
        EXPECT_TRUE(glyphs.empty()) << c.name;
    }
    // Row 16 of a 200-line screen would end at pixel row 204; row 15 fits.
    use_vga_graphics();
    record();
    display.screen_height = 200;
    // Row 15 covers pixel rows 180 to 191. The lists are still empty from the last case, so the
    // single fill comes from this call.
    draw_graphics_text(15, 0, "abc", 3, 0x20);
    EXPECT_EQ(fills.size(), 1u);
}

}  // namespace
