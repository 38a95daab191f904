// The key table of the multi-page viewer: the keys of the single-image viewer
// with page keys added. PgUp and PgDn step between pages, Ctrl-Home and
// Ctrl-End jump to the first and last page, and Down at the bottom of a page
// or Up at its top go on to the neighbouring page.
#include "fileaccess/scramble.h"
#include "pageviewer/multi_page_state.h"
#include "pageviewer/view_geometry_state.h"
#include "pageviewer/viewer_help.h"
#include "screen/box.h"
#include "screen/platform.h"

namespace {

void keep_position(MultiPageViewer& v) {
    v.new_row = v.row;
    v.new_column = v.column;
}

void turn(MultiPageViewer& v, int16_t orientation) {
    v.orientation = change_orientation(v.orientation, orientation, v.page_count);
    v.change_flags |= change_relayout | change_to_top;
}

void scroll_up(MultiPageViewer& v, uint8_t shift) {
    v.new_row = v.row - vertical_scroll_step(shift);
    // At the top of a page the previous page is shown at its bottom.
    if (v.row == 0 && previous_page(&v.page)) {
        v.change_flags |= change_new_page | change_to_end;
        return;
    }
    v.new_column = v.column;
    v.change_flags |= change_reposition;
}

void scroll_down(MultiPageViewer& v, uint8_t shift) {
    v.new_row = v.row + vertical_scroll_step(shift);
    const int32_t covered_rows = int32_t(v.zy) * view_geometry.view_height;
    // Once the view reaches the page's bottom the next page is shown from its
    // top.
    if (v.row + covered_rows >= current_pane(v).rows && next_page(v.page_count, &v.page)) {
        v.change_flags |= change_new_page;
        return;
    }
    v.new_column = v.column;
    v.change_flags |= change_reposition;
}

// PgUp on the first page and PgDn on the last beep a second time, after the
// step's own beep, and paint the view again.
void page_refused(MultiPageViewer& v) {
    v.change_flags |= change_rewind;
    beep();
}

void go_to_last_page(MultiPageViewer& v) {
    // The first jump to the last page of a scrambled file shows the index
    // note; it is not waited on, the next painting covers it.
    if (v.index_box_pending && scramble_file_flag()) {
        v.index_box_pending = 0;
        show_box(index_wait_lines);
    }
    v.page = int16_t(v.page_count - 1);
    v.change_flags |= change_new_page;
}

}  // namespace

void multi_page_key(uint16_t key, uint8_t shift) {
    MultiPageViewer& v = multi_page;
    switch (key) {
    case '1':
    case '2':
    case '3':
    case '4':
    case '8':
        set_both_factors(key, &v.zy, &v.zx);
        keep_position(v);
        v.change_flags |= change_relayout | change_reposition;
        break;
    case key_f1:
        show_viewer_help();
        v.change_flags |= change_rewind;
        break;
    case key_f2: turn(v, 3); break;
    case key_f3: turn(v, 2); break;
    case key_f4: turn(v, 1); break;
    case key_f5: turn(v, 0); break;
    case key_home: v.change_flags |= change_to_top; break;
    case key_up: scroll_up(v, shift); break;
    case key_pgup:
        if (previous_page(&v.page)) {
            v.change_flags |= change_new_page;
        } else {
            page_refused(v);
        }
        break;
    case key_left:
        v.new_column = v.column - horizontal_scroll_step(shift);
        v.new_row = v.row;
        v.change_flags |= change_reposition;
        break;
    case key_right:
        v.new_column = v.column + horizontal_scroll_step(shift);
        v.new_row = v.row;
        v.change_flags |= change_reposition;
        break;
    case key_end: v.change_flags |= change_to_end; break;
    case key_down: scroll_down(v, shift); break;
    case key_pgdn:
        if (next_page(v.page_count, &v.page)) {
            v.change_flags |= change_new_page;
        } else {
            page_refused(v);
        }
        break;
    case key_ctrl_end: go_to_last_page(v); break;
    case key_ctrl_home:
        v.page = 0;
        v.change_flags |= change_new_page | change_to_top;
        break;
    default:
        // Esc and keys without a meaning: a painting cut short by the key is
        // done again from the paint mark; otherwise nothing happens.
        if (v.interrupted) {
            v.change_flags |= change_rewind;
        } else {
            v.redraw = 0;
        }
        break;
    }
}
