#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "hosts/screenshot.h"
#include "pageviewer/view_geometry.h"
#include "pageviewer/view_geometry_state.h"
#include "pc/machine.h"
#include "screen/display.h"
#include "screen/draw.h"
#include "screen/platform.h"
#include "screen/screen_reset.h"
#include "screen/window_test_support.h"

namespace {

// Glyphs that are solid 8 × 12 blocks, so every pixel a glyph covers shows.
std::array<uint8_t, 256 * 12> solid_glyphs() {
    std::array<uint8_t, 256 * 12> g;
    g.fill(0xFF);
    return g;
}
const std::array<uint8_t, 256 * 12> glyphs = solid_glyphs();

void use_glyphs() {
    display.glyph_table = glyphs.data();
    display.bytes_per_glyph = 12;
    display.bytes_per_glyph_row = 1;
    display.cell_width = 8;
    display.cell_height = 12;
}

// The screen a viewer shows on a VGA 640 × 480 screen (mode 0x12).
void use_vga_640x480() {
    screen_reset(pc::MachineConfig{});
    window_test::use_vga_graphics();
    use_glyphs();
}

void use_view(int16_t width, int16_t height, std::initializer_list<int16_t> pane_rows,
              int16_t columns) {
    view_geometry_reset();
    view_geometry.view_width = int16_t(width - view_right_margin);
    view_geometry.view_height = int16_t(height - view_bottom_margin);
    for (int16_t rows : pane_rows) {
        pane_table[view_geometry.pane_count].rows = rows;
        pane_table[view_geometry.pane_count].columns = columns;
        view_geometry.total_rows += rows;
        ++view_geometry.pane_count;
    }
}

// The 16 colours of the default EGA/VGA palette.
int colour_index(const uint8_t* rgb) {
    static const uint8_t palette[16][3] = {
        {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
        {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
        {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
        {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
    };
    for (int i = 0; i < 16; ++i) {
        if (rgb[0] == palette[i][0] && rgb[1] == palette[i][1] && rgb[2] == palette[i][2]) return i;
    }
    return -1;
}

// A planar xor_bitmap of `bytes` bytes per row at pixel x reaches the pixels
// from x to the end of the bytes'th screen byte from x's own: the bits
// shifted past that byte are not drawn.
bool in_xor_span(int px, int x, int bytes) {
    return px >= x && px < (x / 8 + bytes) * 8;
}

TEST(ScrollBars, two_panes_on_a_vga_screen_draw_strips_lines_separator_and_thumbs) {
    use_vga_640x480();
    use_view(640, 480, {500, 1500}, 1728);
    set_view(1, 1, 1);
    draw_scroll_bars(300, 800);

    // The values the pixels below follow from.
    const Pane& p = pane_table[1];
    ASSERT_EQ(pane_table[0].last_bar_row, 114); // nearest(500 / 2000 × 461) - 1
    ASSERT_EQ(p.first_bar_row, 115);
    ASSERT_EQ(p.last_bar_row, 460);
    ASSERT_EQ(p.vertical_thumb_length, 106);   // nearest(461 / 1500 × 346)
    ASSERT_EQ(p.vertical_thumb_offset, 69);    // nearest(300 / 1500 × 346)
    ASSERT_EQ(p.horizontal_thumb_length, 231); // nearest(632 / 1728 × 632)
    ASSERT_EQ(p.horizontal_thumb_offset, 293); // nearest(800 / 1728 × 632)

    pc::Frame frame;
    pc::render_frame(&frame);
    ASSERT_EQ(frame.width, 640u);
    ASSERT_EQ(frame.height, 480u);

    // Colours: strips filled with attribute 15 show colour 0; the bar
    // patterns are XORed with 116 (4 ^ 7 = 3), the thumbs with 10, the
    // status line background is colour 15 under a black top line, and its
    // glyphs XOR 3 into it (12).
    int wrong = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            int expected = -2; // the view itself is not drawn: colour 0
            // Later strips are filled over the earlier ones: the bottom strip
            // and the status line cover the right strip's lowest rows.
            if (x >= 632 && y < 461) {
                expected = 0;
                if (x == 633 || y == 114) expected ^= 3;
                if (x >= 635 && y >= 184 && y < 184 + 106) expected ^= 10;
            } else if (y >= 461 && y < 468) {
                expected = y == 462 ? 3 : 0;
                if (y >= 464 && in_xor_span(x, 293, 29)) expected ^= 10;
            } else if (y == 468) {
                expected = 0;
            } else if (y > 468) {
                expected = 15;
                const int k = (x - 1) / 8;
                if (x >= 1 && k < 18 && in_xor_span(x, 1 + 8 * k, 1)) expected ^= 3;
            } else {
                expected = 0;
            }
            const int got = colour_index(&frame.rgb[(size_t(y) * 640 + size_t(x)) * 3]);
            if (got != expected && ++wrong <= 10) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") colour " << got << ", expected "
                              << expected;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    if (wrong != 0) {
        const std::string shot =
            (std::filesystem::temp_directory_path() / "scroll_bars_vga_actual.png").string();
        std::string error;
        if (pc::write_png(shot, frame, &error)) ADD_FAILURE() << "the screen drawn is in " << shot;
    }
}

TEST(ScrollBars, the_thumb_of_a_late_page_among_a_hundred_lies_in_the_bar) {
    // A hundred pages of 300 rows: shares of nearest(4.61) rows each would
    // run 39 rows past the 461-row bar, putting the thumbs of the last pages
    // into the bottom strip or off the screen.
    use_vga_640x480();
    for (int16_t page : {93, 99}) {
        use_view(640, 480, {}, 0);
        view_geometry.pane_count = 100;
        view_geometry.total_rows = 100 * 300;
        for (Pane& p : pane_table) {
            p.rows = 300;
            p.columns = 1728;
        }
        set_view(page, 3, 3);
        draw_scroll_bars(0, 0);
        pc::Frame frame;
        pc::render_frame(&frame);
        int in_bar = 0, below = 0;
        for (unsigned y = 0; y < frame.height; ++y) {
            // The thumb's colour: 10, where the strip is colour 0.
            if (colour_index(&frame.rgb[(size_t(y) * 640 + 637) * 3]) != 10) continue;
            ++(y < 461 ? in_bar : below);
        }
        EXPECT_GT(in_bar, 0) << "page " << page;
        EXPECT_EQ(below, 0) << "page " << page;
    }
}

// Drawing slots that record their calls, to see what reaches the routines.
struct Call {
    bool fill;
    int16_t y, rows, x, width_or_bytes, attribute;
    std::vector<uint8_t> first_row;
    std::vector<uint8_t> bytes; // all rows of a bitmap
};
std::vector<Call> calls;

void record_fill(int16_t y, int16_t rows, int16_t x, int16_t width, int16_t attribute) {
    calls.push_back({true, y, rows, x, width, attribute, {}, {}});
}

void record_xor(const uint8_t* source, int16_t y, int16_t rows, int16_t x, int16_t bytes_per_row,
                int16_t attribute) {
    calls.push_back({false, y, rows, x, bytes_per_row, attribute,
                     std::vector<uint8_t>(source, source + bytes_per_row),
                     std::vector<uint8_t>(source, source + rows * bytes_per_row)});
}

void use_recorder(int16_t width, int16_t height) {
    display_reset();
    display.display_class = display_graphics;
    display.screen_width = uint16_t(width);
    display.screen_height = uint16_t(height);
    display.fill_rect = record_fill;
    display.xor_bitmap = record_xor;
    use_glyphs();
    calls.clear();
}

int count_xors(int16_t attribute) {
    int n = 0;
    for (const Call& c : calls)
        n += !c.fill && c.attribute == attribute;
    return n;
}

TEST(ScrollBars, an_image_that_fits_fills_the_strips_without_bars_or_thumbs) {
    use_recorder(640, 200);
    use_view(640, 200, {100}, 640 - 8);
    set_view(0, 1, 1);
    draw_scroll_bars(0, 0);
    ASSERT_GE(calls.size(), 4u);
    EXPECT_TRUE(calls[0].fill);
    EXPECT_EQ(calls[0].x, 632);
    EXPECT_EQ(calls[0].rows, 200);
    EXPECT_EQ(calls[0].attribute, 15);
    EXPECT_TRUE(calls[1].fill);
    EXPECT_EQ(calls[1].y, 181);
    EXPECT_EQ(calls[1].rows, 7);
    EXPECT_EQ(count_xors(116), 18); // only the status text
    EXPECT_EQ(count_xors(10), 0);
}

TEST(ScrollBars, an_image_wider_than_the_view_gets_a_vertical_thumb_filling_its_share) {
    use_recorder(640, 200);
    use_view(640, 200, {100}, 1728);
    set_view(0, 1, 1);
    draw_scroll_bars(0, 0);
    EXPECT_EQ(count_xors(116), 2 + 18);
    ASSERT_EQ(count_xors(10), 2);
    const Call* thumb = nullptr;
    for (const Call& c : calls) {
        if (!c.fill && c.attribute == 10 && c.x == 632) thumb = &c;
    }
    ASSERT_NE(thumb, nullptr);
    EXPECT_EQ(thumb->y, 0);
    EXPECT_EQ(thumb->rows, 180); // bar rows 0..180, cut at the last bar row
    EXPECT_EQ(thumb->first_row, std::vector<uint8_t>{0x1F});
}

TEST(ScrollBars, two_panes_on_a_200_row_screen_are_parted_in_bar_row_44) {
    use_recorder(640, 200);
    use_view(640, 200, {500, 1500}, 1728);
    set_view(0, 1, 1);
    draw_scroll_bars(0, 0);
    const Call* bar = nullptr;
    for (const Call& c : calls) {
        if (!c.fill && c.attribute == 116 && c.x == 632) bar = &c;
    }
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->y, 0);
    ASSERT_EQ(bar->rows, 200);
    ASSERT_EQ(bar->width_or_bytes, 1);
    for (int row = 0; row < 200; ++row) {
        EXPECT_EQ(bar->bytes[size_t(row)], row == 44 ? 0xFF : 0x40) << "bar row " << row;
    }
}

TEST(ScrollBars, status_line_glyphs_are_clipped_at_the_screens_last_row) {
    use_recorder(640, 200);
    use_view(640, 200, {100}, 100);
    set_view(0, 1, 1);
    draw_status_line();
    int glyphs_drawn = 0;
    for (const Call& c : calls) {
        if (c.fill) {
            EXPECT_LE(c.y + c.rows, 200);
            continue;
        }
        ++glyphs_drawn;
        EXPECT_EQ(c.y, 189);
        EXPECT_EQ(c.rows, 11); // the font's twelfth row would be row 200
        EXPECT_EQ(c.x, 1 + 8 * (glyphs_drawn - 1));
    }
    EXPECT_EQ(glyphs_drawn, 18); // "Press F1 for Help."
}

TEST(ScrollBars, empty_panes_draw_without_faults) {
    use_recorder(640, 200);
    use_view(640, 200, {0, 0}, 0);
    set_view(1, 1, 1);
    draw_scroll_bars(5, 5);
    for (const Call& c : calls) {
        EXPECT_GT(c.rows, 0);
        EXPECT_LE(c.y + c.rows, 200);
    }
    use_view(640, 200, {}, 0);
    set_view(0, 1, 1);
    draw_scroll_bars(0, 0); // no panes at all
}

} // namespace
