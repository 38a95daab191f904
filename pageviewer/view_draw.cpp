#include "pageviewer/view_draw.h"

#include <cstring>

#include "fileaccess/vfile.h"
#include "pageviewer/row_transform.h"
#include "pageviewer/strip.h"
#include "pageviewer/view_draw_state.h"
#include "pageviewer/view_geometry.h"
#include "pageviewer/view_geometry_state.h"
#include "pageviewer/work_header.h"
#include "screen/display.h"
#include "screen/draw.h"
#include "screen/platform.h"
#include "screen/scratch.h"

ViewDraw view_draw;

namespace {

const Pane& pane_entry(int16_t pane) {
    if (pane < 0 || pane >= pane_table_size) return pane_table[0];
    return pane_table[pane];
}

} // namespace

// A line covers the whole view extent, vh pixels when turned, so the last
// vh mod 8 rows of a turned view show the image like the others and the
// stored pixels meant for them are not left out.
LinePlan plan_view_lines(int16_t zx, int16_t zy, int16_t orientation, const Pane& p) {
    const int16_t vw = view_geometry.view_width, vh = view_geometry.view_height;
    const bool sideways = orientation == 1 || orientation == 2;
    LinePlan plan{};
    plan.along = sideways ? zy : zx;
    plan.group = sideways ? zx : zy;
    int16_t pixels = sideways ? vh : vw;
    if (pixels > view_line_bytes_max * 8) pixels = view_line_bytes_max * 8;
    if (pixels < 0) pixels = 0;
    plan.line_pixels = pixels;
    plan.line_bytes = bytes_for_pixels(pixels);
    plan.start = 0;
    plan.end = sideways ? vw : vh;
    plan.step = 1;
    if (orientation == 3) {
        plan.start = int16_t(vh - 1);
        if (int32_t(vh) * plan.group > p.rows) plan.start = int16_t((p.rows - 1) / plan.group);
        plan.end = -1;
        plan.step = -1;
    } else if (orientation == 1) {
        plan.start = int16_t(vw - 1);
        if (int32_t(vw) * plan.group > p.columns) {
            plan.start = int16_t((p.columns - 1) / plan.group);
        }
        plan.end = -1;
        plan.step = -1;
    }
    return plan;
}

// The screen line from the output line: upright rows go to the row strip;
// turned lines are expanded into a column of bytes, one pixel wide, and go
// to the column strip, which draws the columns of one screen byte together.
void put_view_line(const LinePlan& plan, int16_t orientation, int16_t line, int16_t out_pixels) {
    const int16_t vh = view_geometry.view_height;
    switch (orientation) {
    case 1:
        row_to_column(view_draw.line, scratch_row, out_pixels, vh);
        column_strip_add(scratch_row, line, vh);
        break;
    case 2:
        row_to_column_reversed(view_draw.line, scratch_row, out_pixels, vh);
        // Moving the column into place leaves the bytes of its last 8 - r
        // pixels behind it a second time; a column shorter than the view
        // would show them under the image.
        for (int k = out_pixels; k < out_pixels + 8 && k < vh; ++k)
            scratch_row[k] = 0;
        column_strip_add(scratch_row, line, vh);
        break;
    case 3:
        mirror_row(view_draw.line, out_pixels);
        display.xor_bitmap(view_draw.line, line, 1, 0, plan.line_bytes, 15);
        break;
    default:
        strip_add(view_draw.line, line, plan.line_bytes);
        break;
    }
}

void clear_beside_image(const LinePlan& plan, int16_t orientation) {
    if (orientation == 3) {
        const int16_t below = int16_t(view_geometry.view_height - plan.start - 1);
        // Only when rows remain under the image: a fill of 0 rows would still
        // draw one, across the top of the horizontal scroll bar.
        if (below > 0) display.fill_rect(int16_t(plan.start + 1), below, 0, plan.line_pixels, 0);
    } else if (orientation == 1 || orientation == 2) {
        display.fill_rect(0, view_geometry.view_height, 0, view_geometry.view_width, 0);
    }
}

// The pixels fetch_work_row delivers of a row: count, or fewer where the
// row ends first.
static int16_t row_pixels(int16_t count, int16_t first_pixel, int16_t bytes_per_row) {
    if (bytes_per_row < 1) bytes_per_row = 1;
    if (bytes_per_row > work_row_bytes_max) bytes_per_row = work_row_bytes_max;
    if (first_pixel < 0) first_pixel = 0;
    int16_t delivered = int16_t(bytes_per_row * 8 - first_pixel);
    if (count < delivered) delivered = count;
    return delivered < 0 ? int16_t(0) : delivered;
}

void view_draw_reset() {
    std::memset(view_draw.line, 0, sizeof view_draw.line);
    std::memset(view_draw.work_row, 0, sizeof view_draw.work_row);
}

void draw_view(int file, int16_t first_pixel, int16_t zx, int16_t zy, int16_t bytes_per_row,
               int16_t orientation, int16_t pane, int32_t rows_left) {
    strip_reset();
    column_strip_reset();
    int16_t end_of_data = 0;
    zx = usable_factor(zx);
    zy = usable_factor(zy);
    const Pane& p = pane_entry(pane);
    const LinePlan plan = plan_view_lines(zx, zy, orientation, p);
    const bool upright = orientation == 0 || orientation == 3;
    clear_beside_image(plan, orientation);

    int16_t out_pixels = plan.line_pixels;
    for (int16_t line = plan.start; line != plan.end && out_pixels != 0;
         line = int16_t(line + plan.step)) {
        std::memset(view_draw.line, 0, size_t(plan.line_bytes));
        int16_t wanted = int16_t(out_pixels * plan.along);
        if (upright && (orientation == 3 || end_of_data)) {
            display.fill_rect(line, 1, 0, plan.line_pixels, 0);
        }
        if (!end_of_data) {
            int fetched = 0;
            for (int i = 0; i < plan.group && !end_of_data; ++i) {
                // Cleared before each row, so each row is reduced on its own.
                std::memset(scratch_row, 0, size_t(plan.line_bytes * plan.along) + 1);
                // Past the image's last row the file has no more of its
                // data, whatever bytes follow.
                int16_t got = row_pixels(wanted, first_pixel, bytes_per_row);
                if (rows_left > 0) {
                    got = fetch_work_row(file, scratch_row, wanted, first_pixel, bytes_per_row,
                                         &end_of_data);
                    --rows_left;
                } else {
                    end_of_data = 1;
                }
                ++fetched;
                wanted = got;
                out_pixels = int16_t(got / plan.along);
                reduce_row(view_draw.line, scratch_row, out_pixels, plan.along);
            }
            // A line whose first row found no data stays background.
            if (!end_of_data || fetched > 1) invert_rows(view_draw.line, 1, out_pixels);
            put_view_line(plan, orientation, line, out_pixels);
        }
        if (key_waiting()) break;
    }
    strip_flush(plan.line_bytes, 15);
    column_strip_flush(15);
}

void set_image_size(int16_t orientation, int16_t rows, int16_t bytes_per_row) {
    int16_t columns = int16_t(bytes_per_row * 8);
    if (orientation == 1 || orientation == 2) swap_values(&rows, &columns);
    pane_table[0].rows = rows;
    pane_table[0].columns = columns;
    view_geometry.total_rows = rows;
    view_geometry.pane_count = 1;
    view_geometry.view_height = int16_t(display.screen_height - view_bottom_margin);
    view_geometry.view_width = int16_t(display.screen_width - view_right_margin);
}

int16_t fetch_work_row(int file, uint8_t* destination, int16_t count, int16_t first_pixel,
                       int16_t bytes_per_row, int16_t* end_of_data) {
    // The row buffer holds the widest row a work header allows.
    if (bytes_per_row < 1) bytes_per_row = 1;
    if (bytes_per_row > work_row_bytes_max) bytes_per_row = work_row_bytes_max;
    if (first_pixel < 0) first_pixel = 0;
    const int16_t delivered = row_pixels(count, first_pixel, bytes_per_row);

    const int got = vfile_read(file, view_draw.work_row, bytes_per_row);
    if (got <= 0) {
        std::memset(view_draw.work_row, 0, size_t(bytes_per_row));
        *end_of_data = 1;
    } else if (got < bytes_per_row) {
        // A row cut short by the end of the file: its missing part is paper,
        // not what the buffer held of the row before.
        std::memset(view_draw.work_row + got, 0, size_t(bytes_per_row - got));
    }
    // Only the delivered pixels are taken, so nothing is read from behind the
    // stored row, however many pixels were asked for.
    if (first_pixel == 0 && delivered % 8 == 0) {
        std::memcpy(destination, view_draw.work_row, size_t(delivered / 8));
    } else if (delivered > 0) {
        bit_run_setup(0, first_pixel, delivered);
        bit_run_or(destination, view_draw.work_row);
    }
    return delivered;
}
