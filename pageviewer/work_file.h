// The reduced-image work files of the multi-page viewer. While the viewer
// waits for a key, reduced copies of the current DCX page are built in the
// background, one output row at a time: work file 0 ("tmp0.dat" in the
// intermediate directory) reduced by 3 in both directions for the view at
// factor 3, and work file 1 ("tmp1.dat") reduced by 2 for the views at
// factors 2, 4 and 8 (4 and 8 reduce it by a further 2 or 4 while drawing).
// Once a copy is complete a tone sounds, and later views at its factor are
// painted from it instead of decoding the page.
//
// Both are virtual files: they stay in the memory block when they fit and
// are also, or only, written to disk when they do not. Their format is the
// work-file format (a 13-byte "workfile" header, last byte 1, then
// uncompressed 1-bit rows, 1 meaning ink). A work file of a page with w
// bytes per row and r rows at factor f has w / f bytes per row and r / f rows
// (integer division); each pixel is the OR of an f × f block of page pixels,
// and an incomplete block at the right or bottom edge is dropped.
//
// The builder takes the page decoder over while it builds and puts it back
// at the place where it found it before it returns.
#pragma once

#include <cstdint>

#include "pageviewer/page_access.h"
#include "pageviewer/work_header_write.h"

enum : int16_t {
    work_file_count = 2,
    work_file_none = -1, // no record (work_file_for_factor, record being built)
    work_page_none = -1, // a record that belongs to no page yet
    work_handle_closed = -1,
};

// States of a work record.
enum : int16_t {
    work_empty = 0,
    work_being_built = 1,
    work_finished = 2,
};

enum : int {
    // The intermediate directory (79 characters at most), "tmp0.dat" and the
    // terminator.
    work_file_name_size = 80 + 8,
    // One output row of a build: a page row of at most 250 bytes reduced by
    // 2, one byte more that the reduction of the partial pixel group behind
    // the last whole output byte fills, and a spare byte.
    work_output_row_size = page_row_buffer_size / 2 + 2,
    // Room for the other copy's rows made while one copy is built: a fax
    // page of 1728 pixels and up to 4854 rows reduced by 2 (or by 3).
    work_companion_size = 256 * 1024,
    // Room for the rows of copy 0 that a painting at factor 3 makes: a view
    // of 461 lines (the 640 x 480 screen's) of up to 88 bytes, a page row of
    // 250 bytes reduced by 3 and more. A view of more kept than fits here
    // keeps its first lines, and the build decodes the page from there on.
    work_view_rows_size = 40 * 1024,
};

// States of the rows kept from a painting.
enum : int16_t {
    view_rows_none = 0,       // nothing kept
    view_rows_being_kept = 1, // a painting is handing its lines over
    view_rows_kept = 2,       // the painting has ended; the rows and the place after them are kept
};

// One work file: which page it belongs to and how far its build has come.
struct WorkRecord {
    int16_t page;          // the page the file belongs to; -1 = none
    int16_t factor;        // 3 for record 0, 2 for record 1 (set by create_work_file)
    int16_t rows_consumed; // page rows used by the build so far
    int32_t position;      // DCX file place where the build goes on (for seek_page_row)
    int16_t handle;        // virtual file handle; -1 = not open
    int16_t row_bytes;     // bytes per page row
    int16_t row_count;     // rows of the page
    int16_t state;         // work_empty, work_being_built or work_finished
};

// The rows of the other copy, reduced from the page rows a build reads
// anyway. Both copies are built from the same page rows, one after the
// other; while the first is built its rows are also reduced by the other's
// factor and kept here, so that the second copy, built when its turn comes,
// writes these rows instead of decoding the whole page again. The rows are
// exactly those its own build would make, and it still writes them one
// output row at a time between the keyboard checks.
struct WorkCompanion {
    int16_t record; // record whose rows these are; work_file_none = none
    int16_t page;   // the page they are of, its row bytes and row count
    int16_t row_bytes;
    int16_t row_count;
    int32_t page_start;    // DCX file place of the page's first row
    int16_t factor;        // the record's factor, the bytes of one of its rows and
    int16_t bytes;         // its declared rows
    int16_t rows_declared;
    int16_t rows_read; // page rows reduced so far (the other record's rows consumed)
    int16_t phase;     // of those, the ones in the row pending (rows_read % factor)
    int16_t rows;      // whole rows made
    int16_t finished;  // 1 when the record's own build would have ended here
    int16_t serving;   // 1 while the record's build writes these rows
    uint8_t pending[work_output_row_size];
    uint8_t data[work_companion_size];
};

// The rows of copy 0 made by a painting. An upright view at factor 3 over
// the page's whole width, painted from the page's first row, reduces each
// group of three page rows into a screen line exactly as the build of copy 0
// reduces them into an output row: its lines, before they are complemented
// for the screen, are the copy's first rows. They are kept here together
// with the page decoder's place where the painting stopped, so that the
// build of copy 0 writes them, one output row between keyboard checks as
// ever, and goes on decoding from that place instead of decoding those page
// rows again. The page rows the painting reads go to the other copy's rows
// (the companion) as the build's own would.
struct WorkViewRows {
    int16_t state; // view_rows_none, view_rows_being_kept or view_rows_kept
    int16_t page;  // the page they are of, its row bytes and row count
    int16_t row_bytes;
    int16_t row_count;
    int32_t page_start;  // DCX file place of the page's first row
    int16_t rows;        // copy rows kept
    int16_t rows_most;   // rows to keep at most: the copy's declared rows, as many as fit
    int16_t source_rows; // page rows the kept rows come from (3 each)
    int32_t position;    // DCX file place of the page row after them
    int16_t serving;     // 1 while the build of copy 0 writes these rows
    uint8_t data[work_view_rows_size];
};

// The work-file manager: the two records and what connects them to the
// viewer. One instance, alive for the whole run.
struct WorkFiles {
    WorkRecord record[work_file_count];
    int16_t current_page;    // page last passed to work_file_ready with a factor that has a
                             // work file: the page the records are built for; -1 at first
    int16_t page_shown;      // page last passed to work_file_ready at any factor; -1 at first
    int16_t build_wanted;    // 1 while something may still have to be built
    int16_t being_built;     // record being built: 0, 1 or work_file_none
    int16_t in_use;          // record whose file the current view uses
    int16_t creation_failed; // set when a work file could not be made; never cleared
    int32_t available;       // bytes of the memory block, from vfile_begin
    // One output row of the build, reduced from factor page rows.
    uint8_t output_row[work_output_row_size];
    WorkCompanion companion;
    WorkViewRows view_rows;
};

// Sets the manager to its start values (no page, nothing to build, both
// records empty, creation not failed). For test fixtures.
void work_files_reset();
// The work record of this index (0 or 1), for a driver that builds a copy
// itself as the viewer does between keys.
WorkRecord* work_record(int16_t index);

// ---- Used by the multi-page viewer --------------------------------------------

// Before the first page is shown: reserves the memory block (vfile_begin),
// both records empty for no page, record 0 in use, building wanted.
void work_files_begin();

// After the viewer ends: closes both work files, deletes tmp0.dat and
// tmp1.dat (a missing file is ignored) and releases the memory block.
// Returns 0.
int work_files_end();

// 1 when a finished work file for this page and these factors is open for
// reading, so that draw_from_work_file can paint the view; else 0. zy and zx
// must be equal and 2, 3, 4 or 8. Remembers the page as the one shown, whose
// rows wait_key_building is given; at a factor with a work file it becomes
// the current page, the one the files are built for. A page shown at another
// factor (1, or zx differing from zy) leaves the current page and its files
// as they are, and nothing is built while it is shown; only the first page
// shown, while none is current, becomes current at any factor.
int work_file_ready(int16_t page, int16_t zy, int16_t zx);

// Paints the view from the work file in use (draw_view on the current page's
// pane), first_pixel and first_row being the page's stored pixel and row
// where the view begins (first_source_pixel, first_source_row); the view
// starts at the copy's block that holds them. It shows what decoding the page
// shows, also where the page ends: a turned or upside-down page shorter than
// the view lies in the same place, and a group of rows reaching past the
// page's end is background. Call only after work_file_ready answered 1.
void draw_from_work_file(int16_t first_pixel, int16_t first_row, int16_t zx, int16_t zy,
                         int16_t orientation);

// Waits for a key, building the current page's work files meanwhile (row
// bytes, row count and page start are those of the page shown; slot is the
// DCX file's; nothing is built while the page shown is not the current one). Builds while no key is waiting, one output row at a time, and
// blocks in the platform once nothing is left to build. The page decoder is
// left where it was. Stores the shift state and the key (translated with
// translate_shifted_digit) and returns the key.
uint16_t wait_key_building(uint16_t* key, uint8_t* shift, int16_t row_bytes, int16_t row_count,
                           int slot, int32_t page_start);

// ---- Internal steps, declared for the tests -------------------------------------

// The file name of work file index: "%stmp%d.dat" with the intermediate
// directory, into name (work_file_name_size bytes).
void work_file_name(int16_t index, char* name);

// 3 for index 0, 2 for index 1, 1 for anything else.
int16_t work_file_factor(int16_t index);

// The work record for view factor f: 0 for 3; 1 for 2, 4 and 8; -1 otherwise.
int16_t work_file_for_factor(int16_t f);

// All fields 0, handle -1, the page given, state empty.
void reset_work_record(WorkRecord* record, int16_t page);

// Closes the record's file if it is open (a finished one with vfile_close, one
// being built with vfile_close_written); the handle becomes -1, the state
// stays. Indexes other than 0 and 1 do nothing.
void release_work_file(WorkRecord* record, int16_t index);

// 1 when the record still has to be built. A record of another page than the
// current one is released and reset for the current page first (and so has to
// be built).
int work_file_needs_build(WorkRecord* record, int16_t index);

// Makes the record's work file anew (or keeps the one open) and writes its
// header: placement in memory when both files are estimated to fit the
// block, else in memory and on disk. The build starts at page_start, row 0.
// Returns 1, or 0 when creation failed now or before ("could not create" and
// the name are shown once, waiting for a key), the index is not 0 or 1, or
// the rows are wider than a page row can be.
int create_work_file(WorkRecord* record, int16_t index, int16_t row_bytes, int16_t row_count,
                     int32_t page_start);

// Builds output rows of a record being built until a key is waiting or the
// file is finished (closed, state finished, a beep). Goes on from where the
// last step stopped and leaves the page decoder where it found it. Exactly
// row count / factor rows are written. Returns 1 when it built or finished,
// 0 when the record is not being built or its file is not open (the status
// line says which), or when a write or the completing of its disk file
// failed (the copy is then given up and removed like one that could not be
// created).
int build_work_file_step(int slot, WorkRecord* record);

// Starts the other record's rows afresh for a build of record `source` that
// begins at its first row; none are made when the other record is already
// finished for the page or its rows would not fit.
void companion_start(int16_t source, const WorkRecord* record, int32_t page_start);

// Takes page row `row` (delivered `count` pixels, in `scratch`) into the
// other record's rows; at_end is page_at_end as it stood before the row was
// read. Rows out of step with the source's build end the companion.
void companion_take_row(int16_t source, int16_t row, int at_end, const uint8_t* scratch,
                        int16_t count);

// A painting keeps rows of copy 0 of this page: the companion starts afresh
// for copy 1 from the painting's page rows, unless it holds finished rows of
// this page (it is left as it is) or copy 1 of this page is finished (no
// companion is needed).
void companion_start_from_view(int16_t page, int16_t row_bytes, int16_t row_count,
                               int32_t page_start);

// Once the source's copy is finished: reads on the few page rows the other
// record still needs (at most two), so that its rows are complete.
void companion_complete(int slot, int16_t source);

// 1 when the record's build is to write the companion's rows: they are
// complete, of the record's page, and its build starts at its first row or
// already writes them.
int companion_serves(const WorkRecord* record, int16_t index);

// ---- Rows of copy 0 kept from a painting at factor 3 ---------------------------

// A painting from the page decoder standing at the page's first row (row
// index 0) of an upright view at factor 3 that covers the page's whole width
// asks here whether to hand its rows over; `page` with `row_bytes` and
// `row_count` is the page painted. 1 when the lines are to be kept: nothing
// of copy 0 of any page is built yet with its file open (a build under way
// goes on as it stands), copy 0 of this page is not finished, no creation
// failed and the rows are of a page row's width. The rows kept before are
// then given up, and the companion starts afresh for copy 1 from the
// painting's page rows, unless it holds finished rows of this page or copy 1
// of this page is finished.
int view_rows_begin(int slot, int16_t page, int16_t row_bytes, int16_t row_count);

// 1 while the painting's next line is still to be kept: the rows kept are
// fewer than the copy declares and than fit.
int view_rows_taking();

// Takes page row `row` that the painting read (delivered `count` pixels, in
// `scratch`) for the companion; at_end is page_at_end as it stood before the
// row was read.
void view_rows_take_source(int16_t row, int at_end, const uint8_t* scratch, int16_t count);

// Keeps the painting's line, reduced from the last three page rows and not
// yet complemented, as the next row of copy 0.
void view_rows_take_line(const uint8_t* line);

// The painting ends, or stops keeping: the decoder's place after the rows
// kept is remembered (it stands at a row boundary there).
void view_rows_close(int slot);

// 1 when the build of copy 0 (record index 0) is to write kept rows: they
// are of the record's page, and its build started at the page's first row
// with them or already writes them.
int view_rows_serve(const WorkRecord* record, int16_t index);

// The kept row for the record's next output row, or nullptr once all are
// written; then the record goes on at the place after them.
const uint8_t* view_rows_next(WorkRecord* record);

// 1 when the companion holds exactly the page rows that kept rows come from
// for a build of copy 0 that starts at page_start, so that it can go on
// taking the rows that build decodes.
int view_rows_feed_companion(const WorkRecord* record, int32_t page_start);

// 1 when the record is finished and its file is open for reading (reopened
// by name, from memory when it was kept there); else 0.
int open_finished_work_file(WorkRecord* record, int16_t index);
