// The view geometry shared by both page viewers: the view window on the
// graphics screen (everything but an 8-pixel strip on the right for the
// vertical scroll bar and a 19-pixel strip at the bottom for the horizontal
// bar and the status line), the panes laid out along the vertical bar (one
// per image or page), and the arithmetic that maps a scroll position, two
// reduction factors and an orientation onto the stored image.
//
// Orientation codes: 0 upright, 1 turned clockwise, 2 turned counter-
// clockwise, 3 upside down. Rows and columns in the pane table are those of
// the oriented image (exchanged for orientations 1 and 2).
#pragma once

#include <cstdint>

enum : int16_t {
    view_right_margin = 8,
    view_bottom_margin = 19,
    pane_table_size = 100,
};

// A value worked out in 32 bits, narrowed to the 16 bits the geometry keeps:
// one past the range stands at its nearest end instead of wrapping.
inline int16_t to_int16(int32_t v) {
    if (v > INT16_MAX) return INT16_MAX;
    if (v < INT16_MIN) return INT16_MIN;
    return int16_t(v);
}

struct ViewGeometry {
    int16_t right_margin;        // width of the vertical scroll bar strip
    int16_t bar_height;          // length of the vertical bar area = view height
    int16_t bottom_margin;       // height of the strip under the view
    int16_t bar_width;           // = view width
    int16_t pane_count;          // panes in use, at most 100
    int32_t total_rows;          // sum of the panes' rows
    int16_t horizontal_factor;   // zx
    int16_t vertical_factor;     // zy
    int16_t view_height;         // screen height - bottom margin
    int16_t covered_rows;        // view height × zy
    int16_t view_width;          // screen width - right margin
    int16_t covered_columns;     // view width × zx
    int16_t scroll_row;          // as last passed to draw_scroll_bars
    int16_t scroll_column;
    int16_t current_pane;
    const char* status_text;     // "Press F1 for Help."
};

struct Pane {
    int16_t rows;
    int16_t columns;
    int16_t bar_rows;                  // the pane's share of the vertical bar, screen rows
    int16_t first_bar_row;
    int16_t last_bar_row;
    int16_t visible_rows;              // extent used for the vertical thumb
    int16_t vertical_thumb_length;
    int16_t vertical_thumb_offset;     // from the first bar row
    int16_t horizontal_bar_length;     // = view width
    int16_t first_bar_column;          // 0
    int16_t last_bar_column;           // view width - 1
    int16_t visible_columns;           // extent used for the horizontal thumb
    int16_t horizontal_thumb_length;
    int16_t horizontal_thumb_offset;   // from the left edge
};

// Margins and status text fixed, everything else 0. For test fixtures and the
// start of a viewer.
void view_geometry_reset();

// (n + 7) / 8, truncating towards zero.
int16_t bytes_for_pixels(int16_t n);
void swap_values(int16_t* a, int16_t* b);

// Current pane = pane; stores the factors and the covered extents; then
// layout_panes. Called after every change of the pane sizes, the factors or
// the orientation.
void set_view(int16_t pane, int16_t zx, int16_t zy);

// Each pane's share of the vertical bar and both thumb lengths.
void layout_panes();

// Thumb offsets of the current pane from the scroll position.
void compute_thumbs();

// The first stored row, and the first pixel of each stored row, that the view
// needs at this scroll position.
int16_t first_source_row(int16_t row, int16_t column, int16_t orientation, int16_t zy,
                         int16_t zx, int16_t pane);
int16_t first_source_pixel(int16_t row, int16_t column, int16_t orientation, int16_t zy,
                           int16_t zx, int16_t pane);

// With Shift held the keypad's digits arrive as digits; they are turned back
// into the navigation keys. Without Shift the key is returned unchanged.
uint16_t translate_shifted_digit(uint16_t key, uint8_t shift);

// Scroll steps: one twentieth of the covered extent, or all of it with Shift
// (right or left Shift in the shift state).
int16_t vertical_scroll_step(uint8_t shift);
int16_t horizontal_scroll_step(uint8_t shift);

// Clamping before each redraw: the scroll row stays within 0 and
// max(0, rows - covered rows), the scroll column within 0 and
// max(0, columns - covered columns).
int16_t clamp_scroll_row(int32_t scroll_row, int32_t rows);
int16_t clamp_scroll_column(int32_t scroll_column, int32_t columns);

// Both scroll bars, their thumbs and the status line, in the display state's
// drawing slots; called before each redraw of the view.
void draw_scroll_bars(int16_t scroll_row, int16_t scroll_column);
void draw_status_line();

// The 1-bit bitmap the bars and thumbs are built in (in the scratch row
// buffer).
struct BarBitmap {
    int16_t rows;
    int16_t width;           // pixels
    int16_t bytes_per_row;
    uint8_t* data;
};
