// The rows of copy 0 that a painting at factor 3 makes anyway, kept for the
// build of copy 0. The painting reads the page from its first row in groups
// of three rows and reduces each group by 3 along the row into a screen
// line, as the build reduces them into an output row; the lines it paints
// before the copy's declared rows are made are the copy's first rows.
#include <cstring>

#include "pageviewer/page_access.h"
#include "pageviewer/work_file.h"
#include "pageviewer/work_file_state.h"

namespace {

enum : int16_t { view_rows_factor = 3 };

int16_t kept_row_bytes() {
    return int16_t(work_files.view_rows.row_bytes / view_rows_factor);
}

bool of_record_page(const WorkViewRows& k, const WorkRecord* record) {
    return k.state == view_rows_kept && k.page == record->page &&
           k.row_bytes == record->row_bytes && k.row_count == record->row_count;
}

} // namespace

int view_rows_begin(int slot, int16_t page, int16_t row_bytes, int16_t row_count) {
    WorkFiles& w = work_files;
    const WorkRecord& zero = w.record[0];
    // A build of copy 0 under way goes on from where it stands, with the
    // companion it feeds; a finished copy needs no rows.
    if (zero.handle >= 0 && zero.rows_consumed > 0) return 0;
    if (zero.page == page && zero.state == work_finished) return 0;
    if (w.creation_failed) return 0;
    if (row_bytes < 0 || row_bytes > page_row_buffer_size || row_count < 0) return 0;
    WorkViewRows& k = w.view_rows;
    k.state = view_rows_being_kept;
    k.page = page;
    k.row_bytes = row_bytes;
    k.row_count = row_count;
    tell_page_row(slot, &k.page_start);
    k.rows = 0;
    k.source_rows = 0;
    k.position = k.page_start;
    k.serving = 0;
    // The copy's declared rows, as many as the buffer holds.
    const int16_t bytes = kept_row_bytes();
    k.rows_most = int16_t(row_count / view_rows_factor);
    if (bytes > 0 && k.rows_most > work_view_rows_size / bytes) {
        k.rows_most = int16_t(work_view_rows_size / bytes);
    }
    companion_start_from_view(page, row_bytes, row_count, k.page_start);
    return 1;
}

int view_rows_taking() {
    const WorkViewRows& k = work_files.view_rows;
    return k.state == view_rows_being_kept && k.rows < k.rows_most;
}

void view_rows_take_source(int16_t row, int at_end, const uint8_t* scratch, int16_t count) {
    companion_take_row(0, row, at_end, scratch, count);
}

void view_rows_take_line(const uint8_t* line) {
    if (!view_rows_taking()) return;
    WorkViewRows& k = work_files.view_rows;
    const int16_t bytes = kept_row_bytes();
    std::memcpy(k.data + int32_t(k.rows) * bytes, line, size_t(bytes));
    ++k.rows;
}

void view_rows_close(int slot) {
    WorkViewRows& k = work_files.view_rows;
    if (k.state != view_rows_being_kept) return;
    int16_t row = 0;
    page_row_index(&row);
    // The decoder stands behind the last kept row's group, or the painting
    // read other rows than it handed over: then nothing is kept.
    if (row != k.rows * view_rows_factor) {
        k.state = view_rows_none;
        return;
    }
    k.source_rows = row;
    tell_page_row(slot, &k.position);
    k.state = view_rows_kept;
}

int view_rows_serve(const WorkRecord* record, int16_t index) {
    WorkViewRows& k = work_files.view_rows;
    if (index != 0 || !of_record_page(k, record)) return 0;
    // Only a build at the page's first row begins with the kept rows; one
    // that did goes on with them until they are written.
    if (record->rows_consumed == 0) k.serving = record->position == k.page_start ? 1 : 0;
    return k.serving && record->rows_consumed <= k.source_rows ? 1 : 0;
}

const uint8_t* view_rows_next(WorkRecord* record) {
    WorkViewRows& k = work_files.view_rows;
    const int16_t row = int16_t(record->rows_consumed / view_rows_factor);
    if (row < k.rows) return k.data + int32_t(row) * kept_row_bytes();
    record->position = k.position;
    k.serving = 0;
    return nullptr;
}

int view_rows_feed_companion(const WorkRecord* record, int32_t page_start) {
    const WorkViewRows& k = work_files.view_rows;
    const WorkCompanion& c = work_files.companion;
    return of_record_page(k, record) && k.page_start == page_start && c.page == k.page &&
                   c.row_bytes == k.row_bytes && c.row_count == k.row_count &&
                   c.page_start == k.page_start && c.rows_read == k.source_rows
               ? 1
               : 0;
}
