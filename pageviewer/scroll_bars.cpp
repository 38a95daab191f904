// The scroll bars and the status line under the view. The vertical bar strip
// is right of the view, the horizontal bar and the status line below it; both
// strips are always filled, the bar patterns and thumbs drawn only where the
// image does not fit. Every bitmap is built in the scratch row buffer and
// drawn before the next one is built.
#include <cstring>

#include "pageviewer/view_geometry.h"
#include "pageviewer/view_geometry_state.h"
#include "screen/display.h"
#include "screen/scratch.h"

namespace {

enum : int16_t {
    strip_attribute = 15,
    bar_attribute = 116,
    thumb_attribute = 10,
    status_background = -1,
    status_top_line = 0,
    horizontal_bar_rows = view_bottom_margin - 12,   // 7
    horizontal_thumb_rows = view_bottom_margin - 15, // 4
    status_rows = 12,
};

// The drawing routines draw one row for a rows argument of 0 or less, so
// empty rectangles and bitmaps are not handed to them at all.
void fill(int16_t y, int16_t rows, int16_t x, int16_t width, int16_t attribute) {
    if (display.fill_rect && rows > 0) display.fill_rect(y, rows, x, width, attribute);
}

void draw_bitmap(const BarBitmap& b, int16_t y, int16_t x, int16_t attribute) {
    if (display.xor_bitmap && b.rows > 0 && b.bytes_per_row > 0) {
        display.xor_bitmap(b.data, y, b.rows, x, b.bytes_per_row, attribute);
    }
}

// A bitmap of rows × bytes_per_row bytes in the scratch buffer, all set to
// value. Rows that would not fit the buffer are dropped.
BarBitmap scratch_bitmap(int16_t rows, int16_t width, int16_t bytes_per_row, uint8_t value) {
    BarBitmap b{rows, width, bytes_per_row, scratch_row};
    if (b.bytes_per_row > scratch_row_size) b.bytes_per_row = scratch_row_size;
    if (b.bytes_per_row > 0 && b.rows > scratch_row_size / b.bytes_per_row) {
        b.rows = int16_t(scratch_row_size / b.bytes_per_row);
    }
    if (b.rows > 0 && b.bytes_per_row > 0) {
        std::memset(scratch_row, value, size_t(b.rows) * size_t(b.bytes_per_row));
    }
    return b;
}

int16_t screen_height() {
    return int16_t(view_geometry.view_height + view_geometry.bottom_margin);
}

int16_t screen_width() {
    return int16_t(view_geometry.view_width + view_geometry.right_margin);
}

BarBitmap build_vertical_bar() {
    // A line in the strip's second pixel column, and a separator across the
    // strip in the last bar row of every pane but the last.
    BarBitmap b = scratch_bitmap(screen_height(), view_geometry.right_margin,
                                 bytes_for_pixels(view_geometry.right_margin), 0x40);
    const int16_t count = view_geometry.pane_count > pane_table_size
                              ? int16_t(pane_table_size)
                              : view_geometry.pane_count;
    for (int16_t i = 0; i + 1 < count; ++i) {
        const int16_t row = pane_table[i].last_bar_row;
        if (row >= 0 && row < b.rows) b.data[row * b.bytes_per_row] = 0xFF;
    }
    return b;
}

BarBitmap build_horizontal_bar() {
    const int16_t width = screen_width();
    BarBitmap b = scratch_bitmap(horizontal_bar_rows, width, bytes_for_pixels(width), 0);
    if (b.rows > 1) std::memset(b.data + b.bytes_per_row, 0xFF, size_t(b.bytes_per_row));
    return b;
}

void draw_vertical_thumb(const Pane& p) {
    int16_t length = p.vertical_thumb_length;
    if (p.first_bar_row + p.vertical_thumb_offset + length >= p.last_bar_row) {
        length = int16_t(p.last_bar_row - p.first_bar_row - p.vertical_thumb_offset);
        if (length < 1) length = 1;
    }
    const int16_t top = int16_t(p.first_bar_row + p.vertical_thumb_offset);
    if (p.last_bar_row < top) return;
    // Pixels 3 to 7 of the strip.
    const BarBitmap b = scratch_bitmap(length, view_geometry.right_margin, 1, 0x1F);
    draw_bitmap(b, top, view_geometry.view_width, thumb_attribute);
}

void draw_horizontal_thumb(const Pane& p) {
    // Whole bytes: the drawn thumb is a multiple of 8 pixels wide.
    const BarBitmap b = scratch_bitmap(horizontal_thumb_rows, p.horizontal_thumb_length,
                                       bytes_for_pixels(p.horizontal_thumb_length), 0xFF);
    draw_bitmap(b, int16_t(view_geometry.view_height + 3), p.horizontal_thumb_offset,
                thumb_attribute);
}

}  // namespace

void draw_scroll_bars(int16_t scroll_row, int16_t scroll_column) {
    ViewGeometry& g = view_geometry;
    g.scroll_row = scroll_row;
    g.scroll_column = scroll_column;
    if (g.current_pane < 0 || g.current_pane >= pane_table_size) return;
    const Pane& p = pane_table[g.current_pane];

    const bool horizontal_wanted = p.columns > g.covered_columns;
    const bool vertical_wanted = !(p.rows <= g.covered_rows && g.pane_count <= 1 && !horizontal_wanted);
    compute_thumbs();

    const BarBitmap vertical = build_vertical_bar();
    fill(0, screen_height(), g.view_width, g.right_margin, strip_attribute);
    if (vertical_wanted) draw_bitmap(vertical, 0, g.view_width, bar_attribute);

    const BarBitmap horizontal = build_horizontal_bar();
    fill(g.view_height, horizontal_bar_rows, 0, screen_width(), strip_attribute);
    if (horizontal_wanted) draw_bitmap(horizontal, g.view_height, 0, bar_attribute);

    if (vertical_wanted) draw_vertical_thumb(p);
    if (horizontal_wanted) draw_horizontal_thumb(p);
    draw_status_line();
}

void draw_status_line() {
    const ViewGeometry& g = view_geometry;
    const int16_t y0 = int16_t(g.view_height + 7);
    fill(y0, status_rows, 0, screen_width(), status_background);
    fill(y0, 1, 0, screen_width(), status_top_line);
    if (!display.xor_bitmap || !display.glyph_table || !g.status_text) return;
    // The text starts one row below the line, so the font's last glyph row
    // would fall below the screen's last row: it is clipped there.
    const int16_t top = int16_t(y0 + 1);
    int16_t rows = int16_t(display.cell_height);
    if (top + rows > screen_height()) rows = int16_t(screen_height() - top);
    if (rows <= 0) return;
    for (int16_t k = 0; g.status_text[k] != '\0'; ++k) {
        const uint8_t c = uint8_t(g.status_text[k]);
        display.xor_bitmap(display.glyph_table + c * display.bytes_per_glyph, top, rows,
                           int16_t(1 + k * display.cell_width),
                           int16_t(display.bytes_per_glyph_row), bar_attribute);
    }
}
