// Painting a view straight from the DCX page: the page decoder stands at the
// first stored row the view needs and is read strictly forward, one group of
// rows per screen line, each group OR-reduced into one output line. The view
// is walked as the painting from a work file walks it (plan_view_lines), so
// both show a page the same way.
#include <cstring>

#include "pageviewer/multi_page_state.h"
#include "pageviewer/page_access.h"
#include "pageviewer/row_transform.h"
#include "pageviewer/strip.h"
#include "pageviewer/view_draw.h"
#include "pageviewer/view_draw_state.h"
#include "pageviewer/view_geometry_state.h"
#include "screen/display.h"
#include "screen/draw.h"
#include "screen/platform.h"
#include "screen/scratch.h"

namespace {

// Reads the group of stored rows of one screen line and reduces them into the
// output line. Rows past the page's end arrive as all ink, so a group that
// straddles the end shows as background. Returns the output pixels.
int16_t read_group(int slot, const LinePlan& plan, int16_t out_pixels, int16_t first_pixel) {
    int16_t wanted = int16_t(out_pixels * plan.along);
    for (int16_t i = 0; i < plan.group; ++i) {
        std::memset(scratch_row, 0, size_t(plan.line_bytes * plan.along) + 1);
        const int16_t got = read_page_row(slot, scratch_row, wanted, first_pixel);
        wanted = got;
        out_pixels = int16_t(got / plan.along);
        reduce_row(view_draw.line, scratch_row, out_pixels, plan.along);
    }
    return out_pixels;
}

}  // namespace

void draw_dcx_view(int slot, int16_t first_pixel, int16_t zx, int16_t zy, int16_t* current_row,
                   int16_t orientation, int16_t page) {
    zx = usable_factor(zx);
    zy = usable_factor(zy);
    if (page < 0 || page >= pane_table_size) page = 0;
    const LinePlan plan = plan_view_lines(zx, zy, orientation, pane_table[page]);
    const bool upright = orientation == 0 || orientation == 3;
    column_strip_reset();
    clear_beside_image(plan, orientation);

    int16_t out_pixels = plan.line_pixels;
    for (int16_t line = plan.start; line != plan.end && out_pixels != 0;
         line = int16_t(line + plan.step)) {
        // A key already waiting stops the painting before the line is touched.
        if (key_waiting()) break;
        std::memset(view_draw.line, 0, size_t(plan.line_bytes));
        if (upright) display.fill_rect(line, 1, 0, plan.line_pixels, 0);
        // Past the page's last row the line stays as cleared.
        if (page_at_end()) continue;
        out_pixels = read_group(slot, plan, out_pixels, first_pixel);
        const int32_t row = int32_t(*current_row) + plan.group;
        *current_row = row > INT16_MAX ? int16_t(INT16_MAX) : int16_t(row);
        invert_rows(view_draw.line, 1, out_pixels);
        if (orientation == 0) {
            display.xor_bitmap(view_draw.line, line, 1, 0, plan.line_bytes, 15);
        } else {
            put_view_line(plan, orientation, line, out_pixels);
        }
    }
    // The turned columns still held, also when a key cut the painting short.
    column_strip_flush(15);
}
