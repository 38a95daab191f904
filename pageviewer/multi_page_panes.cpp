// Pages and their panes: one pane per page, laid out along the vertical
// scroll bar, turned with the view; stepping between pages; the factor keys.
#include "pageviewer/multi_page_state.h"
#include "pageviewer/page_access.h"
#include "pageviewer/view_geometry_state.h"
#include "screen/display.h"
#include "screen/platform.h"

namespace {

// Only the pane table's entries are ever laid out, whatever a caller asks.
int16_t panes_for(int16_t page_count) {
    // A negative count becomes 0, so the loops over the panes do not run.
    if (page_count < 0) return 0;
    return page_count > pane_table_size ? int16_t(pane_table_size) : page_count;
}

// In orientations 1 and 2 a pane's rows and columns are exchanged; 0 and 3 keep them as stored.
bool sideways(int16_t orientation) {
    return orientation == 1 || orientation == 2;
}

}  // namespace

void set_both_factors(uint16_t key, int16_t* zy, int16_t* zx) {
    switch (key) {
    case '1':
    case '2':
    case '3':
    case '4':
    case '8': *zy = *zx = int16_t(key - '0'); break;
    default: break;
    }
}

int next_page(int16_t page_count, int16_t* page) {
    // With three pages, page 1 moves to 2 and page 2 is refused unchanged. Callers rely on the 0
    // to tell that no new page needs opening.
    if (*page + 1 < page_count) {
        ++*page;
        return 1;
    }
    beep();
    return 0;
}

int previous_page(int16_t* page) {
    if (*page > 0) {
        --*page;
        return 1;
    }
    beep();
    return 0;
}

void init_page_panes(int slot, int16_t page_count) {
    int16_t bytes_per_row = 0, rows = 0;
    open_dcx_page(slot, 0, &bytes_per_row, &rows);
    const int16_t count = panes_for(page_count);
    // The first page's size stands in for every page until set_page_pane gives a pane its own. A
    // stored byte holds eight pixels, so 200 bytes make 1600 columns.
    for (int16_t i = 0; i < count; ++i) {
        pane_table[i].rows = rows;
        pane_table[i].columns = int16_t(bytes_per_row * 8);
    }
    ViewGeometry& g = view_geometry;
    // Kept in 32 bits because the sum over the pages can pass the 16-bit range: 20 pages of 2200
    // rows make 44000.
    g.total_rows = int32_t(count) * rows;
    g.pane_count = count;
    g.view_height = int16_t(display.screen_height - view_bottom_margin);
    g.view_width = int16_t(display.screen_width - view_right_margin);
}

void set_page_pane(int16_t bytes_per_row, int16_t rows, int16_t orientation, int16_t page) {
    if (page < 0 || page >= pane_table_size) return;
    int16_t columns = int16_t(bytes_per_row * 8);
    if (sideways(orientation)) swap_values(&rows, &columns);
    Pane& p = pane_table[page];
    // Must come before the pane's rows are overwritten, since it needs the old value: going from
    // 2200 to 1700 rows lowers the total by 500.
    view_geometry.total_rows += int32_t(rows) - p.rows;
    p.rows = rows;
    p.columns = columns;
}

int16_t change_orientation(int16_t old_orientation, int16_t new_orientation, int16_t page_count) {
    // Between 0 and 3, or 1 and 2, the panes keep their shape; swapping here would undo the right
    // one.
    if (sideways(old_orientation) == sideways(new_orientation)) return new_orientation;
    const int16_t count = panes_for(page_count);
    int32_t total = 0;
    for (int16_t i = 0; i < count; ++i) {
        swap_values(&pane_table[i].rows, &pane_table[i].columns);
        // Summed afresh from the swapped rows, as pages may differ in size.
        total += pane_table[i].rows;
    }
    view_geometry.total_rows = total;
    return new_orientation;
}
