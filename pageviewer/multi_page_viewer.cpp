// The multi-page viewer: pages through the DCX file open in a slot until Esc.
// The view is painted at the top of a pass, before the next key is awaited;
// while the viewer waits, the work files of the current page are built, and
// once one is finished views at its factor are painted from it. A key typed
// while painting cuts the painting short and is the next one read.
#include "pageviewer/multi_page_viewer.h"

#include <cstring>

#include "pageviewer/multi_page_state.h"
#include "pageviewer/page_access.h"
#include "pageviewer/view_geometry_state.h"
#include "pageviewer/work_file.h"
#include "screen/format.h"
#include "screen/platform.h"

MultiPageViewer multi_page;

namespace {

// Reads and drops rows up to the target row, stopping early when a key is
// waiting; the decoder's place there becomes the paint mark.
void skip_to_target(MultiPageViewer& v) {
    uint8_t dropped[2];
    while (v.current_row < v.target_row && !key_waiting()) {
        read_page_row(v.slot, dropped, 8, 0);
        ++v.current_row;
    }
    tell_page_row(v.slot, &v.current_position);
    v.mark_row = v.current_row;
    v.mark_position = v.current_position;
}

// The pane table lays out one pane per page, so a file of more pages than it
// holds is offered up to there, and the status line says so.
void offer_pages(MultiPageViewer& v) {
    v.page_count = v.file_pages > pane_table_size ? int16_t(pane_table_size) : v.file_pages;
    if (v.page_count == v.file_pages) return;
    v.usual_status_text = view_geometry.status_text;
    format_string_n(v.status_text, sizeof v.status_text, "%s  First %d of %d pages shown.",
                    v.usual_status_text, int(v.page_count), int(v.file_pages));
    view_geometry.status_text = v.status_text;
}

}  // namespace

void multi_page_reset() {
    std::memset(&multi_page, 0, sizeof multi_page);
    multi_page.slot = -1;
    multi_page.zx = multi_page.zy = 3;
    multi_page.redraw = 1;
    multi_page.interrupted = 1;
    multi_page.index_box_pending = 1;
    multi_page.usual_status_text = nullptr;
}

void paint_page_view() {
    MultiPageViewer& v = multi_page;
    v.row = to_int16(v.new_row);
    v.column = to_int16(v.new_column);
    v.first_pixel = first_source_pixel(v.row, v.column, v.orientation, v.zy, v.zx, v.page);
    draw_scroll_bars(v.row, v.column);
    if (work_file_ready(v.page, v.zy, v.zx)) {
        draw_from_work_file(v.first_pixel, v.target_row, v.zx, v.zy, v.orientation);
    } else {
        skip_to_target(v);
        draw_dcx_view(v.slot, v.first_pixel, v.zx, v.zy, &v.current_row, v.orientation, v.page);
        tell_page_row(v.slot, &v.current_position);
    }
    v.interrupted = key_waiting() ? 1 : 0;
}

int16_t multi_page_open(int slot) {
    // A viewer starts from a fresh geometry: margins, status text, no panes.
    view_geometry_reset();
    multi_page_reset();
    MultiPageViewer& v = multi_page;
    v.slot = slot;
    v.file_pages = dcx_page_count(slot);
    if (v.file_pages <= 0) return 0;
    offer_pages(v);
    init_page_panes(slot, v.page_count);
    set_view(0, v.zx, v.zy);
    open_dcx_page(slot, 0, &v.bytes_per_row, &v.rows);
    set_page_pane(v.bytes_per_row, v.rows, 0, 0);
    tell_page_row(slot, &v.page_start);
    v.current_position = v.mark_position = v.page_start;
    return v.page_count;
}

int multi_page_viewer(int slot) {
    if (multi_page_open(slot) == 0) return 0;
    MultiPageViewer& v = multi_page;
    work_files_begin();
    v.key = 0;
    while (v.key != key_esc) {
        ViewGeometry& g = view_geometry;
        g.covered_rows = to_int16(int32_t(v.zy) * g.view_height);
        g.covered_columns = to_int16(int32_t(v.zx) * g.view_width);
        if (v.redraw) paint_page_view();
        v.redraw = 1;
        wait_key_building(&v.key, &v.shift, v.bytes_per_row, v.rows, slot, v.page_start);
        multi_page_key(v.key, v.shift);
        if (v.redraw) work_change_flags();
        v.change_flags = 0;
    }
    const int result = work_files_end();
    // The status line names no pages once the viewer is gone.
    if (v.usual_status_text != nullptr) view_geometry.status_text = v.usual_status_text;
    return result;
}
