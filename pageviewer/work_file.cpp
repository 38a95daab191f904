// The work-file manager: which work file belongs to which page, which one
// the view uses, and the background building between keys.
#include "pageviewer/work_file.h"

#include <cstddef>
#include <cstring>

#include "fileaccess/run_settings.h"
#include "fileaccess/vfile.h"
#include "pageviewer/view_draw.h"
#include "pageviewer/view_draw_state.h"
#include "pageviewer/view_geometry.h"
#include "pageviewer/view_geometry_state.h"
#include "pageviewer/work_file_state.h"
#include "pageviewer/work_header.h"
#include "screen/display.h"
#include "screen/format.h"
#include "screen/platform.h"

WorkFiles work_files;

namespace {

bool valid_index(int16_t index) {
    return index == 0 || index == 1;
}

// The record wait_key_building builds next: the one the view uses first,
// then the one already under way, then the first of the two. work_file_needs_build
// moves records of another page over to the current one as it is asked.
int16_t choose_record() {
    WorkFiles& w = work_files;
    if (work_file_needs_build(&w.record[w.in_use], w.in_use)) return w.in_use;
    if (w.being_built != work_file_none &&
        work_file_needs_build(&w.record[w.being_built], w.being_built)) {
        return w.being_built;
    }
    for (int16_t index = 0; index < work_file_count; ++index) {
        if (work_file_needs_build(&w.record[index], index)) return index;
    }
    return work_file_none;
}

// One turn of building: the chosen record is made (or kept) and built until
// a key is waiting or it is finished. False when there is nothing (more) to
// build.
bool build_something(int16_t row_bytes, int16_t row_count, int slot, int32_t page_start) {
    WorkFiles& w = work_files;
    const int16_t chosen = choose_record();
    if (chosen == work_file_none) return false;
    if (chosen != w.being_built && w.being_built != work_file_none) {
        release_work_file(&w.record[w.being_built], w.being_built);
    }
    WorkRecord* record = &w.record[chosen];
    const int created = create_work_file(record, chosen, row_bytes, row_count, page_start);
    w.being_built = chosen;
    if (!created || w.creation_failed) return false;
    // A step that cannot build (its status line says why) would be asked
    // again and again without a row coming of it.
    return build_work_file_step(slot, record) != 0;
}

} // namespace

WorkRecord* work_record(int16_t index) {
    return &work_files.record[index & 1];
}

void work_files_reset() {
    // Everything but the rows kept aside, which are read only as far as
    // their counts go (both 0 now): clearing them would touch some 300 KB
    // that a run may never use.
    std::memset(&work_files, 0, offsetof(WorkFiles, companion));
    std::memset(&work_files.companion, 0, offsetof(WorkCompanion, data));
    std::memset(&work_files.view_rows, 0, offsetof(WorkViewRows, data));
    work_files.companion.record = work_file_none;
    reset_work_record(&work_files.record[0], work_page_none);
    reset_work_record(&work_files.record[1], work_page_none);
    work_files.current_page = work_page_none;
    work_files.page_shown = work_page_none;
    work_files.build_wanted = 1;
    work_files.being_built = work_file_none;
    work_files.in_use = 0;
}

void work_file_name(int16_t index, char* name) {
    format_string_n(name, work_file_name_size, "%stmp%d.dat", run_settings().intermediate_directory,
                    index);
}

int16_t work_file_factor(int16_t index) {
    if (index == 0) return 3;
    if (index == 1) return 2;
    return 1;
}

int16_t work_file_for_factor(int16_t f) {
    if (f == 3) return 0;
    if (f == 2 || f == 4 || f == 8) return 1;
    return work_file_none;
}

void reset_work_record(WorkRecord* record, int16_t page) {
    std::memset(record, 0, sizeof *record);
    record->handle = work_handle_closed;
    record->page = page;
    record->state = work_empty;
}

void release_work_file(WorkRecord* record, int16_t index) {
    if (!valid_index(index) || record->handle < 0) return;
    if (record->state == work_finished) {
        vfile_close(record->handle);
    } else if (record->state == work_being_built) {
        vfile_close_written(record->handle);
    }
    record->handle = work_handle_closed;
}

int work_file_needs_build(WorkRecord* record, int16_t index) {
    if (record->page != work_files.current_page) {
        release_work_file(record, index);
        reset_work_record(record, work_files.current_page);
        return 1;
    }
    return record->state != work_finished;
}

void work_files_begin() {
    work_files_reset();
    vfile_begin(&work_files.available);
}

int work_files_end() {
    char name[work_file_name_size];
    for (int16_t index = 0; index < work_file_count; ++index) {
        release_work_file(&work_files.record[index], index);
        work_file_name(index, name);
        file_delete(name);
    }
    vfile_end();
    return 0;
}

int work_file_ready(int16_t page, int16_t zy, int16_t zx) {
    WorkFiles& w = work_files;
    if (page != w.current_page) w.build_wanted = 1;
    // The page shown is the page whose rows wait_key_building is handed, also
    // at a factor without a work file. Only a factor with one makes it the
    // current page, the page the records are built for: at factor 1 a page
    // change builds nothing, and the copies of the current page wait as they
    // are for the view to come back to it. The first page shown, when no page
    // is current yet, becomes the current one at any factor.
    w.page_shown = page;
    if (w.current_page == work_page_none) w.current_page = page;
    const int16_t d = work_file_for_factor(zy);
    if (zy != zx || d == work_file_none) return 0;
    w.current_page = page;
    WorkRecord* record = &w.record[d];
    if (d != w.in_use || record->page != page) {
        release_work_file(&w.record[w.in_use], w.in_use);
        w.build_wanted = 1;
        w.in_use = d;
    }
    if (record->page != page) return 0;
    // A page narrower than the factor's bytes has empty rows in its copy, and
    // a page without a pane has no geometry to paint it in: such views are
    // decoded from the page.
    if (record->row_bytes / work_file_factor(d) < 1 || page < 0 || page >= pane_table_size) {
        return 0;
    }
    return open_finished_work_file(record, d);
}

namespace {

// The screen line where the last group of copy rows would be painted when
// the copy ends inside it, or -1. Decoding the page shows such a group as
// background: it reaches past the page's end, and rows read there are all
// ink. Painted from the copy, the group would show the copy rows it has.
int16_t cut_group_line(int16_t copy_rows, int16_t first_copy_row, int16_t k, int16_t orientation,
                       const Pane& reduced) {
    const int16_t left = int16_t(copy_rows - first_copy_row);
    if (k <= 1 || left <= 0 || left % k == 0) return -1;
    const int16_t g = int16_t(left / k);
    const int16_t vw = view_geometry.view_width, vh = view_geometry.view_height;
    int16_t line = g;
    if (orientation == 0 || orientation == 2) {
        return g < (orientation == 0 ? vh : vw) ? g : int16_t(-1);
    }
    // Orientations 3 and 1 are painted from the far edge, starting where the
    // image ends if it is shorter than the view (as draw_view does).
    const int16_t lines = orientation == 3 ? vh : vw;
    const int16_t extent = orientation == 3 ? reduced.rows : reduced.columns;
    int16_t start = int16_t(lines - 1);
    if (int32_t(lines) * k > extent) start = int16_t((extent - 1) / k);
    line = int16_t(start - g);
    return line >= 0 ? line : int16_t(-1);
}

} // namespace

// zy equals zx here: work_file_ready answers 1 only for equal factors.
void draw_from_work_file(int16_t first_pixel, int16_t first_row, int16_t zx,
                         [[maybe_unused]] int16_t zy, int16_t orientation) {
    WorkFiles& w = work_files;
    if (!valid_index(w.in_use)) return;
    const WorkRecord& record = w.record[w.in_use];
    const int16_t page = w.current_page;
    if (record.handle < 0 || record.factor < 1 || page < 0 || page >= pane_table_size) return;
    const int16_t factor = record.factor;
    const int16_t b = int16_t(record.row_bytes / factor);
    const int16_t first_copy_row = int16_t(first_row / factor);
    int32_t position = work_header_size() + int32_t(first_copy_row) * b;
    vfile_seek(record.handle, 0, &position);
    const int16_t k = zx == 4 ? 2 : zx == 8 ? 4 : 1;
    // The painting lines up a turned or upside-down image that is shorter than
    // the view by the rows of the image it reads, which here are the copy's:
    // the page's pane is given the stored rows of the copy for the time of the
    // painting, counting a last block cut by the page's end as the decoded
    // view does, so both paintings put the image in the same place.
    Pane& pane = pane_table[page];
    const Pane saved = pane;
    const bool sideways = orientation == 1 || orientation == 2;
    int16_t& stored_rows = sideways ? pane.columns : pane.rows;
    int16_t& stored_pixels = sideways ? pane.rows : pane.columns;
    stored_rows = int16_t((stored_rows + factor - 1) / factor);
    stored_pixels = int16_t(stored_pixels / factor);
    draw_view(record.handle, int16_t(first_pixel / factor), k, k, b, orientation, page,
              int32_t(record.row_count / factor) - first_copy_row);
    const int16_t cut = key_waiting() ? int16_t(-1)
                                      : cut_group_line(int16_t(record.row_count / factor),
                                                       first_copy_row, k, orientation, pane);
    pane = saved;
    if (cut < 0) return;
    if (sideways) {
        display.fill_rect(0, view_geometry.view_height, cut, 1, 0);
    } else {
        int16_t width = view_geometry.view_width;
        if (width > view_line_bytes_max * 8) width = int16_t(view_line_bytes_max * 8);
        display.fill_rect(cut, 1, 0, width, 0);
    }
}

uint16_t wait_key_building(uint16_t* key, uint8_t* shift, int16_t row_bytes, int16_t row_count,
                           int slot, int32_t page_start) {
    WorkFiles& w = work_files;
    while (!key_waiting()) {
        // The rows handed here are those of the page shown; while that is not
        // the current page, building them into its records would make a copy
        // of one page under another's number.
        if (w.build_wanted && !w.creation_failed && w.page_shown == w.current_page) {
            if (!build_something(row_bytes, row_count, slot, page_start)) w.build_wanted = 0;
            continue;
        }
        // Nothing is left to build: the platform blocks until a key comes.
        wait_key_ready();
    }
    *shift = shift_state();
    *key = translate_shifted_digit(read_key(), *shift);
    return *key;
}
