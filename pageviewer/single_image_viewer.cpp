// The single-image viewer: one work file, scrolled with the cursor keys,
// reduced to 1/2, 1/3, 1/4 or 1/8, turned a quarter either way or upside
// down, until Esc. The view is painted only at the top of a pass, before the
// next key is awaited; a key typed while painting cuts the painting short and
// is the next one read.
#include "pageviewer/single_image_viewer.h"

#include "fileaccess/vfile.h"
#include "pageviewer/view_draw.h"
#include "pageviewer/view_draw_state.h"
#include "pageviewer/view_geometry.h"
#include "pageviewer/view_geometry_state.h"
#include "pageviewer/viewer_help.h"
#include "pageviewer/work_header.h"
#include "screen/message.h"
#include "screen/platform.h"

namespace {

struct ViewerState {
    int file;
    int16_t zx, zy;
    int16_t bytes_per_row;
    int16_t rows;
    int32_t data_start;
    int16_t orientation;
    // Kept in 32 bits between passes: a step may carry them past the 16-bit
    // range before the clamp brings them back.
    int32_t scroll_row, scroll_column;
    int redraw;
    int interrupted;
    int relayout;
};

void paint(ViewerState& v) {
    const int16_t row = int16_t(v.scroll_row), column = int16_t(v.scroll_column);
    const int16_t first_row = first_source_row(row, column, v.orientation, v.zy, v.zx, 0);
    int32_t position = v.data_start + int32_t(first_row) * v.bytes_per_row;
    vfile_seek(v.file, 0, &position);
    const int16_t first_pixel = first_source_pixel(row, column, v.orientation, v.zy, v.zx, 0);
    draw_scroll_bars(row, column);
    draw_view(v.file, first_pixel, v.zx, v.zy, v.bytes_per_row, v.orientation, 0,
              int32_t(v.rows) - first_row);
    v.interrupted = key_waiting() ? 1 : 0;
}

void set_factors(ViewerState& v, int16_t factor) {
    v.zx = v.zy = factor;
    v.relayout = 1;
}

void set_orientation(ViewerState& v, int16_t orientation) {
    v.orientation = orientation;
    v.relayout = 1;
    v.scroll_row = v.scroll_column = 0;
}

void act_on_key(ViewerState& v, uint16_t key, uint8_t shift) {
    const ViewGeometry& g = view_geometry;
    switch (key) {
    case '1':
        set_factors(v, 1);
        break;
    case '2':
        set_factors(v, 2);
        break;
    case '3':
        set_factors(v, 3);
        break;
    case '4':
        set_factors(v, 4);
        break;
    case '8':
        set_factors(v, 8);
        break;
    case key_f1:
        show_viewer_help();
        break;
    case key_f2:
        set_orientation(v, 3);
        break;
    case key_f3:
        set_orientation(v, 2);
        break;
    case key_f4:
        set_orientation(v, 1);
        break;
    case key_f5:
        set_orientation(v, 0);
        break;
    case key_home:
    case key_ctrl_home:
        v.scroll_row = v.scroll_column = 0;
        break;
    case key_up:
        v.scroll_row -= vertical_scroll_step(shift);
        break;
    case key_pgup:
        v.scroll_row -= g.covered_rows;
        break;
    case key_left:
        v.scroll_column -= horizontal_scroll_step(shift);
        break;
    case key_right:
        v.scroll_column += horizontal_scroll_step(shift);
        break;
    case key_end:
    case key_ctrl_end:
        v.scroll_row = g.total_rows - g.covered_rows;
        break;
    case key_down:
        v.scroll_row += vertical_scroll_step(shift);
        break;
    case key_pgdn:
        v.scroll_row += g.covered_rows;
        break;
    default:
        // Esc and keys without a meaning: the view is painted again only if
        // the last painting was cut short.
        v.redraw = v.interrupted;
        break;
    }
}

} // namespace

int single_image_viewer(const char* file_name, int zx, int zy) {
    int32_t available = 0;
    vfile_begin(&available);
    ViewerState v{};
    // Opened for reading only: the viewer never writes the image, and asking
    // for write access would refuse a read-only file that it can show.
    v.file = vfile_open(file_name, 0);
    if (v.file < 0) {
        char shown[80];  // as much as the message line shows
        user_file_name(shown, sizeof shown, file_name);
        message_wait("could not open file:", shown);
        vfile_end();
        return 0;
    }
    int16_t last_byte = 0;
    if (!read_work_header(v.file, &v.bytes_per_row, &v.rows, &last_byte, vfile_read)) {
        message_wait("image too large, or unrecognizable", "");
        vfile_close(v.file);
        vfile_end();
        return 0;
    }
    v.zx = int16_t(zx);
    v.zy = int16_t(zy);
    set_image_size(0, v.rows, v.bytes_per_row);
    set_view(0, v.zx, v.zy);
    v.data_start = 0;
    vfile_seek(v.file, 1, &v.data_start);
    v.redraw = 1;

    uint16_t key = 0;
    while (key != key_esc) {
        ViewGeometry& g = view_geometry;
        g.covered_rows = int16_t(v.zy * g.view_height);
        g.covered_columns = int16_t(v.zx * g.view_width);
        v.scroll_row = clamp_scroll_row(v.scroll_row, g.total_rows);
        v.scroll_column = clamp_scroll_column(v.scroll_column, pane_table[0].columns);
        if (v.redraw) paint(v);
        v.redraw = 1;
        wait_key_ready();
        const uint8_t shift = shift_state();
        key = translate_shifted_digit(read_key(), shift);
        act_on_key(v, key, shift);
        if (v.relayout) {
            set_image_size(v.orientation, v.rows, v.bytes_per_row);
            set_view(0, v.zx, v.zy);
            v.relayout = 0;
        }
    }
    vfile_close(v.file);
    vfile_end();
    return 0;
}
