// Behaviour every layout shares: row counts, empty fills, XOR symmetry and
// clipping at the screen's edges.
#include <gtest/gtest.h>

#include "screen/draw_test_util.h"

namespace {

using draw_test::Layout;

// Runs the same checks against each layout through its table of routines. Tests that compare two
// drawings keep a snapshot of the first, start the layout again and draw the second, so neither
// picture affects the other.
class EveryLayout : public ::testing::TestWithParam<Layout> {
protected:
    void SetUp() override {
        draw_test::start(GetParam());
        r = draw_test::routines(GetParam());
    }
    int pixel(int x, int y) { return draw_test::pixel(GetParam(), x, y); }
    std::vector<uint8_t> snapshot() { return draw_test::snapshot(GetParam()); }
    draw_test::Routines r{};
};

// The pixel value attribute 0x70 fills with in each layout.
int fill_value_of_0x70(Layout layout) {
    switch (layout) {
    case Layout::cga4: return 3;
    case Layout::cga2: return 1;
    case Layout::planar16: return 7;
    case Layout::herc: return 1;
    case Layout::linear256: return 0x77;
    }
    // Not a value any case above returns, so a layout added without a case fails its comparisons.
    return -1;
}

// Twelve rows of two bytes, leftmost pixel in the top bit. Blank, full and single-bit bytes are
// mixed, and set low bits cross into the next byte when x is not a multiple of 8.
const uint8_t glyph[12 * 2] = {0x18, 0x81, 0x3C, 0x42, 0x66, 0x24, 0x66, 0x18, 0x7E, 0xFF,
                               0x66, 0x00, 0x66, 0x81, 0x66, 0x7E, 0x00, 0x01, 0xFF, 0x80,
                               0xA5, 0x5A, 0x01, 0x10};

TEST_P(EveryLayout, a_width_of_0_or_less_changes_nothing) {
    // Pixels are lit first because the fills below write 0 and would go unnoticed on a blank
    // screen.
    r.fill(0, 20, 0, 64, 0x70);
    const auto before = snapshot();
    r.fill(10, 5, 8, 0, 0x00);
    r.fill(10, 5, 8, -4, 0x00);
    EXPECT_TRUE(snapshot() == before);
}

TEST_P(EveryLayout, rows_of_0_or_less_draw_exactly_one_row) {
    const int on = fill_value_of_0x70(GetParam());
    r.fill(5, 0, 0, 16, 0x70);
    r.fill(9, -3, 0, 16, 0x70);
    for (int x = 0; x < 16; ++x) {
        EXPECT_EQ(pixel(x, 5), on) << x;
        EXPECT_EQ(pixel(x, 9), on) << x;
        EXPECT_EQ(pixel(x, 4), 0) << x;
        EXPECT_EQ(pixel(x, 6), 0) << x;
        EXPECT_EQ(pixel(x, 8), 0) << x;
        EXPECT_EQ(pixel(x, 10), 0) << x;
    }
    EXPECT_EQ(pixel(16, 5), 0);
    const uint8_t one[1] = {0xFF};
    r.xor_bitmap(one, 20, 0, 0, 1, 0x07);
    EXPECT_NE(pixel(0, 20), 0);
    EXPECT_EQ(pixel(0, 21), 0);
}

TEST_P(EveryLayout, a_fill_covers_exactly_its_rectangle) {
    const int on = fill_value_of_0x70(GetParam());
    // Rows 3 to 9 and columns 5 to 17; neither side edge falls on a multiple of 8, so partly
    // covered bytes are checked too.
    r.fill(3, 7, 5, 13, 0x70);
    for (int y = 2; y <= 10; ++y) {
        for (int x = 0; x <= 20; ++x) {
            const bool inside = y >= 3 && y < 10 && x >= 5 && x < 18;
            ASSERT_EQ(pixel(x, y), inside ? on : 0) << x << "," << y;
        }
    }
}

TEST_P(EveryLayout, xor_twice_leaves_the_screen_as_it_was) {
    r.fill(0, 40, 0, 64, 0x30);
    // Overlaps the glyph's rows 7 to 18 only from row 10 on, so the XOR is tried over two
    // different fills.
    r.fill(10, 10, 3, 21, 0x1F);
    const auto before = snapshot();
    for (int x : {0, 7, 13}) {
        r.xor_bitmap(glyph, 7, 12, int16_t(x), 2, 0x1E);
        // Without this check a routine that draws nothing would pass the round trip.
        EXPECT_FALSE(snapshot() == before) << x;
        r.xor_bitmap(glyph, 7, 12, int16_t(x), 2, 0x1E);
        EXPECT_TRUE(snapshot() == before) << x;
    }
}

TEST_P(EveryLayout, an_empty_bitmap_draws_nothing) {
    const auto before = snapshot();
    r.xor_bitmap(glyph, 0, 12, 0, 0, 0x1E);
    r.xor_bitmap(glyph, 0, 12, 0, -2, 0x1E);
    // Every other argument is valid here, so the null source alone has to stop the drawing.
    r.xor_bitmap(nullptr, 0, 12, 0, 2, 0x1E);
    EXPECT_TRUE(snapshot() == before);
}

// A fill reaching past the bottom and right edges draws only its part on
// the screen, which is the same as the fill of that part alone.
TEST_P(EveryLayout, a_fill_past_the_edges_is_clipped_to_the_screen) {
    r.fill(int16_t(r.height - 3), 10, int16_t(r.width - 5), 20, 0x70);
    // Rows -4 to 1 and columns -8 to 3 leave two rows and four columns on the screen, the size of
    // the second fill below.
    r.fill(-4, 6, -8, 12, 0x70);
    const auto clipped = snapshot();
    draw_test::start(GetParam());
    r.fill(int16_t(r.height - 3), 3, int16_t(r.width - 5), 5, 0x70);
    r.fill(0, 2, 0, 4, 0x70);
    EXPECT_TRUE(snapshot() == clipped);
}

TEST_P(EveryLayout, a_bitmap_past_the_edges_is_clipped_to_the_screen) {
    const uint8_t ones[4 * 2] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    // Only the first four pixels of each row lie left of the right edge, hence 0xF0, and only two
    // of the four rows lie above the bottom.
    const uint8_t left_half[2] = {0xF0, 0xF0};
    r.xor_bitmap(ones, int16_t(r.height - 2), 4, int16_t(r.width - 4), 2, 0x07);
    const auto clipped = snapshot();
    draw_test::start(GetParam());
    r.xor_bitmap(left_half, int16_t(r.height - 2), 2, int16_t(r.width - 4), 1, 0x07);
    EXPECT_TRUE(snapshot() == clipped);
}

TEST_P(EveryLayout, a_bitmap_above_the_top_draws_its_lower_rows) {
    r.xor_bitmap(glyph, -3, 12, 8, 2, 0x07);
    const auto clipped = snapshot();
    draw_test::start(GetParam());
    // Starting at row -3 skips three rows of two source bytes, so the fourth glyph row lands on
    // row 0 and nine rows remain.
    r.xor_bitmap(glyph + 3 * 2, 0, 9, 8, 2, 0x07);
    EXPECT_TRUE(snapshot() == clipped);
}

INSTANTIATE_TEST_SUITE_P(Layouts, EveryLayout, ::testing::ValuesIn(draw_test::all_layouts),
                         [](const ::testing::TestParamInfo<Layout>& info) {
                             // GoogleTest needs these names to be nonempty, unique and free of
                             // spaces and punctuation.
                             return std::string(draw_test::routines(info.param).name);
                         });

}  // namespace
