// The multi-page viewer's state and its steps. The viewer shows a DCX file
// page by page; every page is one pane of the view geometry, so the vertical
// scroll bar shows all pages one above the other. A page is painted from the
// page decoder, reading forward from the nearest remembered place (where the
// decoder stands, the paint mark or the page start), or from a reduced work
// file once one has been built between keys.
//
// Positions are those of the page decoder: a row index on the current page
// and the file position of that row's data.
#pragma once

#include "pageviewer/multi_page_viewer.h"

#include <cstdint>

#include "pageviewer/view_geometry.h"
#include "pageviewer/view_geometry_state.h"

// Change flags, set by the keys and worked through after each key in this
// order: new page, to top, to end, rewind, (clamping), reposition, re-layout.
enum : uint16_t {
    change_rewind = 1,
    change_relayout = 2,
    change_new_page = 4,
    change_to_top = 8,
    change_to_end = 16,
    change_reposition = 32,
};

enum : int {
    // "Press F1 for Help." and the note on the pages left out.
    multi_page_status_size = 64,
};

struct MultiPageViewer {
    int slot;             // the file slot of the DCX file
    int16_t file_pages;   // entries of the file's page table, 0 to 1024
    int16_t page_count;   // pages offered: at most one per pane of the pane table
    int16_t page;         // the current page, 0 to page count - 1
    int16_t zx, zy;       // reduction factors
    int16_t orientation;  // 0 to 3
    int16_t row, column;  // scroll position of the last painting
    // Asked for by the keys. 32 bits: a step may carry them past the 16-bit
    // range before the clamping brings them back.
    int32_t new_row, new_column;
    int16_t bytes_per_row;  // of the current page, stored (not oriented)
    int16_t rows;
    int32_t page_start;   // file position of the current page's first row
    int16_t current_row;  // where the page decoder stands
    int32_t current_position;
    int16_t mark_row;       // the paint mark: where the last painting from the
    int32_t mark_position;  // DCX file began
    int16_t target_row;     // first stored row the view needs
    int16_t first_pixel;    // first pixel of each stored row the view needs
    uint16_t change_flags;
    int16_t redraw;             // the view is to be painted at the top of the next pass
    int16_t interrupted;        // a key was waiting right after the last painting
    int16_t index_box_pending;  // 1 until the "building index" box has been shown
    uint16_t key;
    uint8_t shift;
    // The status line; it names the pages offered when the file has more than
    // the pane table can lay out.
    char status_text[multi_page_status_size];
    const char* usual_status_text;  // the one it replaces, or nullptr
};

extern MultiPageViewer multi_page;

// The pane of the page shown.
inline const Pane& current_pane(const MultiPageViewer& v) {
    return pane_table[v.page];
}

// The start of the viewer on the DCX file in the slot: a fresh view
// geometry, the state reset, one pane per page offered, the first page open
// at factor 3 in both directions. Returns the pages offered; 0 for a file
// without pages.
int16_t multi_page_open(int slot);

// ---- Pages and panes -----------------------------------------------------------

// "1", "2", "3", "4" and "8" set both factors to that number; other keys
// change nothing.
void set_both_factors(uint16_t key, int16_t* zy, int16_t* zx);

// 1 after page + 1 when that is below page_count; else a beep and 0.
int next_page(int16_t page_count, int16_t* page);
// 1 after page - 1 when page is above 0; else a beep and 0.
int previous_page(int16_t* page);

// Lays out page_count panes (at most the pane table's), every one with the
// first page's rows and columns (its header is read with open_dcx_page), and
// the view size from the screen size.
void init_page_panes(int slot, int16_t page_count);

// The page's pane gets the page's oriented size; total rows follow.
void set_page_pane(int16_t bytes_per_row, int16_t rows, int16_t orientation, int16_t page);

// Exchanges rows and columns of every pane when the orientation changes
// between the upright pair (0, 3) and the sideways pair (1, 2). Returns the
// new orientation.
int16_t change_orientation(int16_t old_orientation, int16_t new_orientation, int16_t page_count);

// ---- Keys and changes ----------------------------------------------------------

// Acts on the key of the multi-page viewer's key table: moves the position
// asked for, changes page, factors or orientation, and sets change flags.
void multi_page_key(uint16_t key, uint8_t shift);

// Works through the change flags in their order, with the clamping after the
// rewind step, then clears them.
void work_change_flags();

// The clamping of the position asked for to the current pane; adds the
// reposition flag whenever a value changes or lies at its upper limit.
void clamp_new_position();

// Moves the page decoder so that the next painting reads forward to the new
// target row from the nearest place at or before it: where the decoder
// stands, the paint mark or the page start.
void reposition_decoder();

// ---- Painting --------------------------------------------------------------------

// Paints the view from the page decoder, which stands at the first stored row
// the view needs; adds the rows it reads to *current_row. Stops before a line
// when a key is waiting.
void draw_dcx_view(int slot, int16_t first_pixel, int16_t zx, int16_t zy, int16_t* current_row,
                   int16_t orientation, int16_t page);

// The painting at the top of a pass: scroll bars, then the view from the work
// file when one is ready, else from the page decoder (skipping forward to the
// target row first and setting the paint mark there).
void paint_page_view();
