/*
 * Checks the geometry arithmetic with numbers worked out by hand: bar shares, thumbs, source
 * positions, scroll steps and clamping. The layout tests work on the global view_geometry and
 * pane_table, so they set the screen first, then the panes, then call set_view, which derives the
 * covered extents and the layout they read back. Thumb offsets need a further step: a scroll
 * position stored in view_geometry and a call to compute_thumbs. The key translation and the small
 * helpers depend on their arguments alone and need no setup.
 */
#include "pageviewer/view_geometry.h"

#include <gtest/gtest.h>

#include "pageviewer/view_geometry_state.h"
#include "screen/platform.h"

namespace {

// What the viewers do when they open an image: the view from the screen
// size, then the panes.
void use_screen(int16_t width, int16_t height) {
    // The reset has to come first: it zeroes the view size and the pane count, so it would wipe
    // anything set before it.
    view_geometry_reset();
    view_geometry.view_width = int16_t(width - view_right_margin);
    view_geometry.view_height = int16_t(height - view_bottom_margin);
}

// Fills only the sizes and the totals; the bar and thumb fields keep old values until set_view
// runs. Nothing checks the count, so a list may hold at most pane_table_size entries.
void use_panes(std::initializer_list<std::pair<int16_t, int16_t>> sizes) {
    view_geometry.pane_count = 0;
    view_geometry.total_rows = 0;
    for (const auto& [rows, columns] : sizes) {
        pane_table[view_geometry.pane_count].rows = rows;
        pane_table[view_geometry.pane_count].columns = columns;
        view_geometry.total_rows += rows;
        ++view_geometry.pane_count;
    }
}

TEST(ViewGeometry, view_leaves_the_right_and_bottom_strips) {
    use_screen(640, 200);
    EXPECT_EQ(view_geometry.view_width, 632);
    EXPECT_EQ(view_geometry.view_height, 181);
    use_screen(720, 348);
    EXPECT_EQ(view_geometry.view_width, 712);
    EXPECT_EQ(view_geometry.view_height, 329);
}

// The thumb is to the bar as the visible extent is to the image: 181 / 1000 × 181 = 32.76, rounded
// to 33.
TEST(ViewGeometry, one_tall_pane_gets_the_whole_bar_and_a_proportional_thumb) {
    use_screen(640, 200);
    use_panes({{1000, 1728}});
    set_view(0, 1, 1);
    const Pane& p = pane_table[0];
    EXPECT_EQ(p.bar_rows, 181);
    EXPECT_EQ(p.first_bar_row, 0);
    EXPECT_EQ(p.last_bar_row, 180);
    EXPECT_EQ(p.visible_rows, 181);
    EXPECT_EQ(p.vertical_thumb_length, 33);
    EXPECT_EQ(p.visible_columns, 632);
    EXPECT_EQ(p.horizontal_bar_length, 632);
    EXPECT_EQ(p.last_bar_column, 631);
    EXPECT_EQ(p.horizontal_thumb_length, 231);   // nearest(632 / 1728 × 632)
}

TEST(ViewGeometry, two_panes_share_the_bar_by_their_rows) {
    use_screen(640, 200);
    use_panes({{500, 1728}, {1500, 1728}});
    // Pane 1 is made current, yet pane 0 is checked too: the layout covers the whole table. The
    // shares are 500 / 2000 × 181 = 45.25 and 1500 / 2000 × 181 = 135.75, which round to 45 and
    // 136 and fill the bar exactly.
    set_view(1, 1, 1);
    EXPECT_EQ(pane_table[0].bar_rows, 45);
    EXPECT_EQ(pane_table[0].last_bar_row, 44);
    EXPECT_EQ(pane_table[1].bar_rows, 136);
    EXPECT_EQ(pane_table[1].first_bar_row, 45);
    EXPECT_EQ(pane_table[1].last_bar_row, 180);
}

TEST(ViewGeometry, factors_scale_the_covered_extent_and_the_thumbs) {
    use_screen(640, 200);
    use_panes({{1000, 1728}});
    // The horizontal factor comes before the vertical one: 632 × 2 = 1264 columns and 181 × 3 =
    // 543 rows. Unequal factors would reveal an exchange.
    set_view(0, 2, 3);
    EXPECT_EQ(view_geometry.covered_rows, 543);
    EXPECT_EQ(view_geometry.covered_columns, 1264);
    EXPECT_EQ(pane_table[0].visible_rows, 543);
    EXPECT_EQ(pane_table[0].vertical_thumb_length, 98);   // nearest(543 / 1000 × 181)
    // compute_thumbs takes the scroll position from view_geometry, not from arguments; storing it
    // directly avoids drawing the bars. The offsets are 500 / 1000 × 181 = 90.5 and 864 / 1728 ×
    // 632 = 316.
    view_geometry.scroll_row = 500;
    view_geometry.scroll_column = 864;
    compute_thumbs();
    EXPECT_EQ(pane_table[0].vertical_thumb_offset, 91);     // nearest(90.5)
    EXPECT_EQ(pane_table[0].horizontal_thumb_offset, 316);
}

TEST(ViewGeometry, empty_panes_and_an_empty_table_give_zero_instead_of_dividing_by_zero) {
    use_screen(640, 200);
    use_panes({{0, 0}});
    set_view(0, 1, 1);
    EXPECT_EQ(pane_table[0].bar_rows, 0);
    EXPECT_EQ(pane_table[0].vertical_thumb_length, 0);
    EXPECT_EQ(pane_table[0].horizontal_thumb_length, 0);
    // A scroll position other than 0 over an image without rows or columns must still give offset
    // 0.
    view_geometry.scroll_row = 10;
    view_geometry.scroll_column = 10;
    compute_thumbs();
    EXPECT_EQ(pane_table[0].vertical_thumb_offset, 0);
    EXPECT_EQ(pane_table[0].horizontal_thumb_offset, 0);

    // Here the total is not 0, so the divisors fail one at a time: pane 0 has no rows, and pane 1
    // takes the whole bar but has no columns for its thumb.
    use_panes({{0, 1728}, {400, 0}});
    set_view(1, 1, 1);
    EXPECT_EQ(pane_table[0].bar_rows, 0);
    EXPECT_EQ(pane_table[1].bar_rows, 181);
    EXPECT_EQ(pane_table[1].horizontal_thumb_length, 0);
}

TEST(ViewGeometry, layout_stops_at_the_end_of_the_pane_table) {
    use_screen(640, 200);
    // The count is set by hand because use_panes would itself write past the table. The total
    // covers just the 100 real entries, so each share is 10 / 1000 × 181 = 1.81.
    view_geometry.pane_count = 300;
    view_geometry.total_rows = 100 * 10;
    for (Pane& p : pane_table) p.rows = 10;
    set_view(0, 1, 1);   // must not lay out panes past entry 99
    EXPECT_EQ(pane_table[99].bar_rows, 2);   // nearest(1.81)
}

TEST(ViewGeometry, the_shares_of_many_pages_stay_inside_the_bar) {
    struct Case {
        int16_t screen_height, panes, rows;
        int16_t last_row_expected;  // of the last pane's share
    };
    const Case cases[] = {
        {480, 100, 300, 460},  // shares of nearest(4.61) = 5 would end in row 499
        {480, 15, 2287, 460},  // nearest(30.73) = 31 would end in row 464
        {200, 50, 1000, 180},  // nearest(3.62) = 4 would end in row 199
        {480, 3, 2287, 461},   // 3 x 154: one row below the bar, left as rounded
    };
    for (const Case& c : cases) {
        use_screen(640, c.screen_height);
        view_geometry.pane_count = c.panes;
        view_geometry.total_rows = int32_t(c.panes) * c.rows;
        for (int16_t i = 0; i < c.panes; ++i) {
            pane_table[i].rows = c.rows;
            pane_table[i].columns = 1728;
        }
        set_view(int16_t(c.panes - 1), 1, 1);
        const int16_t vh = view_geometry.view_height;
        int16_t next = 0;
        for (int16_t i = 0; i < c.panes; ++i) {
            const Pane& p = pane_table[i];
            // Each pane must start right after the one before it, with neither a gap nor an
            // overlap.
            EXPECT_EQ(p.first_bar_row, next) << c.panes << " panes, pane " << i;
            // Every page keeps a share of its own, near its proportion.
            EXPECT_GE(p.bar_rows, vh / c.panes) << c.panes << " panes, pane " << i;
            // The integer quotient and the next number up bracket the exact share: for 461 rows
            // and 15 panes that allows 30 or 31.
            EXPECT_LE(p.bar_rows, vh / c.panes + 1) << c.panes << " panes, pane " << i;
            next = int16_t(p.last_bar_row + 1);
        }
        EXPECT_EQ(pane_table[c.panes - 1].last_bar_row, c.last_row_expected) << c.panes << " panes";
    }
}

TEST(ViewGeometry, first_source_row_and_pixel_follow_the_orientation) {
    use_screen(640, 200);
    use_panes({{2200, 1728}});   // oriented sizes
    // These sizes replace the ones just given and serve all orientations in the table, so the
    // oriented image is 1000 rows by 2200 columns even for the turned cases.
    pane_table[0].rows = 1000;
    pane_table[0].columns = 2200;
    struct Case {
        int16_t orientation, row, column, zy, zx, row_expected, pixel_expected;
    };
    const Case cases[] = {
        {0, 40, 16, 1, 1, 40, 16},
        {1, 30, 0, 1, 1, 1568, 30},          // 2200 - 0 - 632
        {1, 30, 2000, 1, 1, 0, 30},          // clamped at 0
        {2, 30, 50, 2, 1, 50, 1000 - 30 - 362},
        {3, 100, 8, 2, 2, 1000 - 100 - 362, 2200 - 8 - 1264},
        {3, 5000, 5000, 1, 1, 0, 0},         // beyond the end: clamped at 0
    };
    for (const Case& c : cases) {
        // set_view is not called, so the covered extent has to come from the view size and the
        // factors passed in: 181 × 2 = 362 rows. For orientations 1 and 2 the stored row follows
        // the scroll column and the stored pixel the scroll row.
        EXPECT_EQ(first_source_row(c.row, c.column, c.orientation, c.zy, c.zx, 0), c.row_expected)
            << "orientation " << c.orientation;
        EXPECT_EQ(first_source_pixel(c.row, c.column, c.orientation, c.zy, c.zx, 0),
                  c.pixel_expected)
            << "orientation " << c.orientation;
    }
}

TEST(ViewGeometry, shifted_digits_become_navigation_keys) {
    // 5 and 0 have no navigation key here and, like the letter, must come back unchanged even with
    // Shift.
    const std::pair<uint16_t, uint16_t> shifted[] = {
        {'1', 335}, {'2', 336}, {'3', 337}, {'4', 331}, {'5', '5'},
        {'6', 333}, {'7', 327}, {'8', 328}, {'9', 329}, {'0', '0'}, {'a', 'a'},
    };
    for (const auto& [key, becomes] : shifted) {
        EXPECT_EQ(translate_shifted_digit(key, shift_left), becomes) << char(key);
        EXPECT_EQ(translate_shifted_digit(key, shift_right), becomes) << char(key);
        // Other shift-state bits must not trigger the translation, so a test for a nonzero state
        // would not be enough.
        EXPECT_EQ(translate_shifted_digit(key, shift_ctrl | shift_alt), key) << char(key);
        EXPECT_EQ(translate_shifted_digit(key, 0), key) << char(key);
    }
}

TEST(ViewGeometry, scroll_steps_are_a_twentieth_or_with_shift_the_whole_extent) {
    use_screen(640, 200);
    use_panes({{3000, 1728}});
    // The steps depend on the covered extent, not on the image size: 543 / 20 = 27.15 and 1896 /
    // 20 = 94.8, both cut down to whole numbers.
    set_view(0, 3, 3);
    EXPECT_EQ(vertical_scroll_step(0), 27);
    EXPECT_EQ(vertical_scroll_step(shift_left), 543);
    EXPECT_EQ(horizontal_scroll_step(0), 94);            // 1896 / 20
    EXPECT_EQ(horizontal_scroll_step(shift_right), 1896);
    set_view(0, 1, 1);
    EXPECT_EQ(vertical_scroll_step(0), 9);
    EXPECT_EQ(vertical_scroll_step(shift_right), 181);
}

TEST(ViewGeometry, scroll_position_is_clamped_to_the_image) {
    use_screen(640, 200);
    use_panes({{2000, 1728}});
    set_view(0, 2, 2);
    EXPECT_EQ(clamp_scroll_row(5000, 2000), 2000 - 362);
    EXPECT_EQ(clamp_scroll_row(-20, 2000), 0);
    EXPECT_EQ(clamp_scroll_row(100, 300), 0);   // shorter than the view
    EXPECT_EQ(clamp_scroll_column(1000, 1728), 1728 - 1264);
    EXPECT_EQ(clamp_scroll_column(-1, 1728), 0);
    // The last valid row would be 3276700 - 362, so 400000 passes the image limit and is then held
    // at the 16-bit maximum instead of wrapping.
    EXPECT_EQ(clamp_scroll_row(400000, 100 * 32767), 32767);   // stays a 16-bit row
}

TEST(ViewGeometry, small_helpers) {
    EXPECT_EQ(bytes_for_pixels(0), 0);
    EXPECT_EQ(bytes_for_pixels(1), 1);
    EXPECT_EQ(bytes_for_pixels(8), 1);
    // 1727 + 7 = 1734, and 1734 / 8 truncates to 216, so a partly filled last byte counts as a
    // whole one.
    EXPECT_EQ(bytes_for_pixels(1727), 216);
    int16_t a = 3, b = -7;
    swap_values(&a, &b);
    EXPECT_EQ(a, -7);
    EXPECT_EQ(b, 3);
}

}  // namespace
