// Painting a view straight from the DCX page: the page decoder stands at the
// first stored row the view needs and is read strictly forward, one group of
// rows per screen line, each group OR-reduced into one output line. The view
// is walked as the painting from a work file walks it (plan_view_lines), so
// both show a page the same way.
//
// An upright view at factor 3 over the page's whole width, painted from the
// page's first row, makes the first rows of copy 0 on its way: its lines are
// handed to the work files, and so are the page rows it reads.
#include <cstring>

#include "pageviewer/multi_page_state.h"
#include "pageviewer/page_access.h"
#include "pageviewer/page_decoder_state.h"
#include "pageviewer/row_transform.h"
#include "pageviewer/strip.h"
#include "pageviewer/view_draw.h"
#include "pageviewer/view_draw_state.h"
#include "pageviewer/view_geometry_state.h"
#include "pageviewer/work_file.h"
#include "screen/display.h"
#include "screen/draw.h"
#include "screen/platform.h"
#include "screen/scratch.h"

namespace {

// Reads the group of stored rows of one screen line and reduces them into the
// output line. Rows past the page's end arrive as all ink, so a group that
// straddles the end shows as background. Returns the output pixels. Each row
// read also goes to the work files when the view's rows are kept; each of
// them is then read whole, as the build reads it, where the view would ask
// for whole groups of `along` pixels only: the pixels behind the last whole
// group show on no screen pixel.
int16_t read_group(int slot, const LinePlan& plan, int16_t out_pixels, int16_t first_pixel,
                   bool keep) {
    int16_t wanted = keep ? int16_t(page_decoder.kept_width * 8) : int16_t(out_pixels * plan.along);
    for (int16_t i = 0; i < plan.group; ++i) {
        std::memset(scratch_row, 0, size_t(plan.line_bytes * plan.along) + 1);
        int16_t row = 0;
        int at_end = 0;
        if (keep) {
            page_row_index(&row);
            at_end = page_at_end();
        }
        const int16_t got = read_page_row(slot, scratch_row, wanted, first_pixel);
        if (keep) view_rows_take_source(row, at_end, scratch_row, got);
        wanted = got;
        out_pixels = int16_t(got / plan.along);
        reduce_row(view_draw.line, scratch_row, out_pixels, plan.along);
    }
    return out_pixels;
}

// Whether the view's lines are rows of copy 0: upright at factor 3 in both
// directions, each line covering the page's whole width from its first
// pixel, the decoder at the page's first row; and the work files want them.
bool keep_view_rows(int slot, const LinePlan& plan, int16_t first_pixel, int16_t zx, int16_t zy,
                    int16_t orientation, int16_t page) {
    if (orientation != 0 || zx != 3 || zy != 3 || first_pixel != 0) return false;
    // The rows delivered are the decoder's, of the page it has open.
    const PageDecoder& d = page_decoder;
    const Pane& pane = pane_table[page];
    if (d.row_index != 0 || int32_t(d.kept_width) * 8 != pane.columns || d.row_count != pane.rows) {
        return false;
    }
    if (int32_t(plan.line_pixels) * plan.along < pane.columns) return false;
    return view_rows_begin(slot, page, d.kept_width, d.row_count) != 0;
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
    bool keep = keep_view_rows(slot, plan, first_pixel, zx, zy, orientation, page);

    int16_t out_pixels = plan.line_pixels;
    for (int16_t line = plan.start; line != plan.end && out_pixels != 0;
         line = int16_t(line + plan.step)) {
        // A key already waiting stops the painting before the line is touched.
        if (key_waiting()) break;
        std::memset(view_draw.line, 0, size_t(plan.line_bytes));
        if (upright) display.fill_rect(line, 1, 0, plan.line_pixels, 0);
        // Past the page's last row the line stays as cleared.
        if (page_at_end()) continue;
        // The copy's rows end before this line: the rest is painted only.
        if (keep && !view_rows_taking()) {
            view_rows_close(slot);
            keep = false;
        }
        out_pixels = read_group(slot, plan, out_pixels, first_pixel, keep);
        if (keep) view_rows_take_line(view_draw.line);
        const int32_t row = int32_t(*current_row) + plan.group;
        *current_row = row > INT16_MAX ? int16_t(INT16_MAX) : int16_t(row);
        invert_rows(view_draw.line, 1, out_pixels);
        if (orientation == 0) {
            display.xor_bitmap(view_draw.line, line, 1, 0, plan.line_bytes, 15);
        } else {
            put_view_line(plan, orientation, line, out_pixels);
        }
    }
    if (keep) view_rows_close(slot);
    // The turned columns still held, also when a key cut the painting short.
    column_strip_flush(15);
}
