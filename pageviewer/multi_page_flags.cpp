// The change flags the keys set, worked through after each key in a fixed
// order, and what they do to the page decoder: a new page opens the page and
// starts at its first row, a rewind goes back to the paint mark, and a
// reposition puts the decoder at the nearest place at or before the row the
// next painting needs, so that painting only ever reads forward.
#include "pageviewer/multi_page_state.h"
#include "pageviewer/page_access.h"
#include "pageviewer/view_geometry_state.h"

namespace {

void open_new_page(MultiPageViewer& v) {
    open_dcx_page(v.slot, v.page, &v.bytes_per_row, &v.rows);
    set_page_pane(v.bytes_per_row, v.rows, v.orientation, v.page);
    tell_page_row(v.slot, &v.page_start);
    v.mark_position = v.current_position = v.page_start;
    v.mark_row = v.current_row = 0;
    v.row = v.column = 0;
    v.new_row = v.new_column = 0;
    v.change_flags |= change_relayout | change_to_top;
}

void go_to_top(MultiPageViewer& v) {
    v.row = v.column = 0;
    v.new_row = v.new_column = 0;
    v.change_flags |= change_reposition;
}

// The bottom of the page: the clamping brings the pane's rows back to the
// last scroll row there is.
void go_to_end(MultiPageViewer& v) {
    v.change_flags |= change_reposition;
    v.new_column = v.column;
    v.new_row = current_pane(v).rows;
}

void rewind_to_mark(MultiPageViewer& v) {
    seek_page_row(v.slot, v.mark_position, v.mark_row);
    v.current_position = v.mark_position;
    v.current_row = v.mark_row;
    v.new_column = v.column;
    v.new_row = v.row;
}

// One direction of the clamping: at or past the limit (at least 0) the value
// becomes the limit, below 0 it becomes 0; either adds the reposition.
void clamp_one(int32_t* value, int32_t extent, int32_t covered, uint16_t* flags) {
    int32_t limit = extent - covered;
    if (limit < 0) limit = 0;
    if (*value >= limit) {
        *value = limit;
        *flags |= change_reposition;
    } else if (*value < 0) {
        *value = 0;
        *flags |= change_reposition;
    }
}

}  // namespace

void clamp_new_position() {
    MultiPageViewer& v = multi_page;
    const Pane& p = current_pane(v);
    clamp_one(&v.new_column, p.columns, int32_t(v.zx) * view_geometry.view_width, &v.change_flags);
    clamp_one(&v.new_row, p.rows, int32_t(v.zy) * view_geometry.view_height, &v.change_flags);
}

void reposition_decoder() {
    MultiPageViewer& v = multi_page;
    v.target_row = first_source_row(to_int16(v.new_row), to_int16(v.new_column), v.orientation,
                                    v.zy, v.zx, v.page);
    if (v.target_row >= v.current_row) {
        // The decoder goes on from where it stands.
        seek_page_row(v.slot, v.current_position, v.current_row);
    } else if (v.target_row >= v.mark_row) {
        seek_page_row(v.slot, v.mark_position, v.mark_row);
        v.current_position = v.mark_position;
        v.current_row = v.mark_row;
    } else {
        seek_page_row(v.slot, v.page_start, 0);
        v.current_position = v.page_start;
        v.current_row = 0;
    }
}

void work_change_flags() {
    MultiPageViewer& v = multi_page;
    if (v.change_flags & change_new_page) open_new_page(v);
    if (v.change_flags & change_to_top) go_to_top(v);
    if (v.change_flags & change_to_end) go_to_end(v);
    if (v.change_flags & change_rewind) rewind_to_mark(v);
    clamp_new_position();
    if (v.change_flags & change_reposition) reposition_decoder();
    if (v.change_flags & change_relayout) set_view(v.page, v.zx, v.zy);
    v.change_flags = 0;
}
