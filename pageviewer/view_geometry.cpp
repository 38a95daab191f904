#include "pageviewer/view_geometry.h"

#include "pageviewer/view_geometry_state.h"
#include "screen/platform.h"

Pane pane_table[pane_table_size];

namespace {

// x + 0.5 truncated towards zero, computed in floating point.
int16_t nearest(double x) {
    const double v = x + 0.5;
    if (v >= INT16_MAX) return INT16_MAX;
    if (v <= INT16_MIN) return INT16_MIN;
    return int16_t(v);
}

// part / whole × scale, rounded; a whole of 0 or less (an empty pane or an
// empty pane table) gives 0 instead of dividing by zero.
int16_t share(int32_t part, int32_t whole, int32_t scale) {
    if (whole <= 0) return 0;
    return nearest(double(part) / double(whole) * double(scale));
}

int32_t at_least_0(int32_t v) { return v < 0 ? 0 : v; }

const Pane& pane_at(int16_t pane) {
    if (pane < 0 || pane >= pane_table_size) return pane_table[0];
    return pane_table[pane];
}

int16_t pane_limit() {
    const int16_t count = view_geometry.pane_count;
    if (count < 0) return 0;
    return count > pane_table_size ? int16_t(pane_table_size) : count;
}

// The record as a run starts: the fixed margins and status text, factor 1.
ViewGeometry start_geometry() {
    ViewGeometry g{};
    g.right_margin = view_right_margin;
    g.bottom_margin = view_bottom_margin;
    g.horizontal_factor = 1;
    g.vertical_factor = 1;
    g.status_text = "Press F1 for Help.";
    return g;
}

}  // namespace

// Both viewers read the margins and the status text from the first view on,
// so the record holds them from the start of the program.
ViewGeometry view_geometry = start_geometry();

void view_geometry_reset() {
    view_geometry = start_geometry();
    for (Pane& p : pane_table) p = Pane{};
}

int16_t bytes_for_pixels(int16_t n) { return int16_t((n + 7) / 8); }

void swap_values(int16_t* a, int16_t* b) {
    const int16_t t = *a;
    *a = *b;
    *b = t;
}

void set_view(int16_t pane, int16_t zx, int16_t zy) {
    ViewGeometry& g = view_geometry;
    g.current_pane = pane;
    g.horizontal_factor = zx;
    g.vertical_factor = zy;
    g.covered_rows = to_int16(int32_t(g.view_height) * zy);
    g.covered_columns = to_int16(int32_t(g.view_width) * zx);
    layout_panes();
}

void layout_panes() {
    ViewGeometry& g = view_geometry;
    g.bar_height = g.view_height;
    g.bar_width = g.view_width;
    const int16_t count = pane_limit();
    // Each pane's share of the bar is rounded on its own. With many panes the
    // roundings add up to more rows than the bar has, and the last pages'
    // shares, thumbs included, would lie below it, over the bottom strip or
    // off the screen. The last share may end one row below the bar, as its
    // last row carries no separator and the thumb stops a row short of it;
    // beyond that the shares are rounded from the running sum of the panes'
    // rows instead, which ends exactly at the bar's end.
    int32_t rounded = 0;
    for (int16_t i = 0; i < count; ++i) {
        rounded += share(pane_table[i].rows, g.total_rows, g.view_height);
    }
    const bool from_running_sum = rounded > int32_t(g.view_height) + 1;
    int32_t running = 0;
    int32_t rows_so_far = 0;
    for (int16_t i = 0; i < count; ++i) {
        Pane& p = pane_table[i];
        if (from_running_sum) {
            rows_so_far += p.rows;
            const int32_t end = share(rows_so_far, g.total_rows, g.view_height);
            p.bar_rows = to_int16(end > running ? end - running : 0);
        } else {
            p.bar_rows = share(p.rows, g.total_rows, g.view_height);
        }
        p.first_bar_row = to_int16(running);
        p.last_bar_row = to_int16(running + p.bar_rows - 1);
        running += p.bar_rows;

        int32_t visible = int32_t(p.rows) * g.vertical_factor;
        if (visible > g.covered_rows) visible = g.covered_rows;
        p.visible_rows = to_int16(visible);
        p.vertical_thumb_length = share(p.visible_rows, p.rows, p.bar_rows);

        p.horizontal_bar_length = g.view_width;
        p.first_bar_column = 0;
        p.last_bar_column = int16_t(g.view_width - 1);
        visible = int32_t(p.columns) * g.horizontal_factor;
        if (visible > g.covered_columns) visible = g.covered_columns;
        p.visible_columns = to_int16(visible);
        p.horizontal_thumb_length = share(p.visible_columns, p.columns, p.horizontal_bar_length);
    }
}

void compute_thumbs() {
    const ViewGeometry& g = view_geometry;
    if (g.current_pane < 0 || g.current_pane >= pane_table_size) return;
    Pane& p = pane_table[g.current_pane];
    p.vertical_thumb_offset = share(g.scroll_row, p.rows, p.bar_rows);
    p.horizontal_thumb_offset = share(g.scroll_column, p.columns, p.horizontal_bar_length);
}

int16_t first_source_row(int16_t row, int16_t column, int16_t orientation, int16_t zy,
                         int16_t zx, int16_t pane) {
    const Pane& p = pane_at(pane);
    const int32_t vw = view_geometry.view_width, vh = view_geometry.view_height;
    switch (orientation) {
    case 1: return to_int16(at_least_0(p.columns - column - zx * vw));
    case 2: return column;
    case 3: return to_int16(at_least_0(p.rows - row - zy * vh));
    default: return row;
    }
}

int16_t first_source_pixel(int16_t row, int16_t column, int16_t orientation, int16_t zy,
                           int16_t zx, int16_t pane) {
    const Pane& p = pane_at(pane);
    const int32_t vw = view_geometry.view_width, vh = view_geometry.view_height;
    switch (orientation) {
    case 1: return row;
    case 2: return to_int16(at_least_0(p.rows - row - zy * vh));
    case 3: return to_int16(at_least_0(p.columns - column - zx * vw));
    default: return column;
    }
}

uint16_t translate_shifted_digit(uint16_t key, uint8_t shift) {
    if (!(shift & (shift_right | shift_left))) return key;
    switch (key) {
    case '1': return key_end;
    case '2': return key_down;
    case '3': return key_pgdn;
    case '4': return key_left;
    case '6': return key_right;
    case '7': return key_home;
    case '8': return key_up;
    case '9': return key_pgup;
    default: return key;
    }
}

int16_t vertical_scroll_step(uint8_t shift) {
    const int16_t covered = view_geometry.covered_rows;
    return (shift & (shift_right | shift_left)) ? covered : int16_t(covered / 20);
}

int16_t horizontal_scroll_step(uint8_t shift) {
    const int16_t covered = view_geometry.covered_columns;
    return (shift & (shift_right | shift_left)) ? covered : int16_t(covered / 20);
}

int16_t clamp_scroll_row(int32_t scroll_row, int32_t rows) {
    const int32_t last = at_least_0(rows - view_geometry.covered_rows);
    if (scroll_row > last) scroll_row = last;
    return to_int16(at_least_0(scroll_row));
}

int16_t clamp_scroll_column(int32_t scroll_column, int32_t columns) {
    const int32_t last = at_least_0(columns - view_geometry.covered_columns);
    if (scroll_column > last) scroll_column = last;
    return to_int16(at_least_0(scroll_column));
}
