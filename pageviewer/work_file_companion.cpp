// The other copy's rows, made from the page rows one copy's build reads.
// They follow the rules of that copy's own build exactly: an output row
// begins every factor page rows, and before it begins the build would end
// when the declared rows are made or the page is at its end.
#include <cstring>

#include "pageviewer/row_transform.h"
#include "pageviewer/work_file.h"
#include "pageviewer/work_file_state.h"
#include "screen/scratch.h"

namespace {

int16_t other_record(int16_t index) {
    return index == 0 ? 1 : 0;
}

void companion_off() {
    work_files.companion.record = work_file_none;
    work_files.companion.serving = 0;
}

// The record's factor, and the bytes of one of its rows.
int16_t companion_factor() {
    return work_file_factor(work_files.companion.record);
}

int16_t companion_row_bytes() {
    return int16_t(work_files.companion.row_bytes / companion_factor());
}

// Before an output row of the record begins, its own build would end when
// the declared rows are made or the page is at its end.
bool ends_here(int at_end) {
    const WorkCompanion& c = work_files.companion;
    return c.rows_read % companion_factor() == 0 &&
           (c.rows >= c.row_count / companion_factor() || at_end);
}

// Rows made from the build of record `source`, still to be taken from it.
bool taking_from(int16_t source) {
    const WorkCompanion& c = work_files.companion;
    return c.record != work_file_none && c.record == other_record(source) && !c.finished;
}

// The rows the build of a record is about to write: complete and of its page.
bool holds_rows_of(int16_t index, const WorkRecord* record) {
    const WorkCompanion& c = work_files.companion;
    return c.record == index && c.finished && c.page == record->page &&
           c.row_bytes == record->row_bytes && c.row_count == record->row_count;
}

// The companion takes the rows of record `target` afresh from the page's
// first row, unless they would not fit.
void companion_begin(int16_t target, int16_t page, int16_t row_bytes, int16_t row_count,
                     int32_t page_start) {
    WorkCompanion& c = work_files.companion;
    companion_off();
    const int16_t factor = work_file_factor(target);
    const int16_t bytes = int16_t(row_bytes / factor);
    const int16_t rows_total = int16_t(row_count / factor);
    if (bytes < 0 || rows_total < 0 || int32_t(bytes) * rows_total > work_companion_size) return;
    c.record = target;
    c.page = page;
    c.row_bytes = row_bytes;
    c.row_count = row_count;
    c.page_start = page_start;
    c.rows_read = 0;
    c.rows = 0;
    c.finished = 0;
}

} // namespace

void companion_start(int16_t source, const WorkRecord* record, int32_t page_start) {
    WorkCompanion& c = work_files.companion;
    // A copy made anew whose rows are already here is built from them.
    if (holds_rows_of(source, record) && c.page_start == page_start) {
        c.serving = 0;
        return;
    }
    // A build of copy 0 that writes rows kept from a painting first: the
    // companion has taken the page rows those came from and takes the
    // rows the build decodes after them.
    if (source == 0 && taking_from(source) && view_rows_feed_companion(record, page_start)) return;
    companion_off();
    if (source != 0 && source != 1) return;
    const int16_t target = other_record(source);
    const WorkRecord& other = work_files.record[target];
    if (other.page == record->page && other.state == work_finished) return;
    companion_begin(target, record->page, record->row_bytes, record->row_count, page_start);
}

void companion_start_from_view(int16_t page, int16_t row_bytes, int16_t row_count,
                               int32_t page_start) {
    const WorkCompanion& c = work_files.companion;
    // Finished rows of this page serve a build of their own.
    if (c.record != work_file_none && c.finished && c.page == page) return;
    const WorkRecord& other = work_files.record[1];
    if (other.page == page && other.state == work_finished) {
        companion_off();
        return;
    }
    companion_begin(1, page, row_bytes, row_count, page_start);
}

void companion_take_row(int16_t source, int16_t row, int at_end, const uint8_t* scratch,
                        int16_t count) {
    WorkCompanion& c = work_files.companion;
    if (!taking_from(source)) return;
    if (row != c.rows_read) {
        companion_off();
        return;
    }
    if (ends_here(at_end)) {
        c.finished = 1;
        return;
    }
    const int16_t factor = companion_factor();
    if (c.rows_read % factor == 0) std::memset(c.pending, 0, sizeof c.pending);
    reduce_row(c.pending, scratch, int16_t(count / factor), factor);
    ++c.rows_read;
    if (c.rows_read % factor == 0) {
        const int16_t bytes = companion_row_bytes();
        std::memcpy(c.data + int32_t(c.rows) * bytes, c.pending, size_t(bytes));
        ++c.rows;
    }
}

void companion_complete(int slot, int16_t source) {
    WorkCompanion& c = work_files.companion;
    int16_t count = int16_t(c.row_bytes * 8);
    while (taking_from(source)) {
        const int at_end = page_at_end();
        if (ends_here(at_end)) {
            c.finished = 1;
            break;
        }
        count = read_page_row(slot, scratch_row, count, 0);
        companion_take_row(source, c.rows_read, at_end, scratch_row, count);
    }
}

int companion_serves(const WorkRecord* record, int16_t index) {
    WorkCompanion& c = work_files.companion;
    if (!holds_rows_of(index, record)) return 0;
    if (record->rows_consumed == 0 && record->position == c.page_start) c.serving = 1;
    return c.serving;
}
