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

// Before an output row of the record begins, its own build would end when
// the declared rows are made or the page is at its end.
bool ends_here(int at_end) {
    const WorkCompanion& c = work_files.companion;
    return c.phase == 0 && (c.rows >= c.rows_declared || at_end);
}

// Pixels of a row reduced by the record's factor (2 or 3): divided as a
// constant, since this runs for every page row the painting or a build reads.
int16_t reduced_pixels(int16_t count, int16_t factor) {
    switch (factor) {
    case 2: return int16_t(count / 2);
    case 3: return int16_t(count / 3);
    default: return factor > 0 ? int16_t(count / factor) : count;
    }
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
    c.factor = factor;
    c.bytes = bytes;
    c.rows_declared = rows_total;
    c.rows_read = 0;
    c.phase = 0;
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
    if (c.phase == 0) std::memset(c.pending, 0, sizeof c.pending);
    reduce_row(c.pending, scratch, reduced_pixels(count, c.factor), c.factor);
    ++c.rows_read;
    if (++c.phase == c.factor) {
        std::memcpy(c.data + int32_t(c.rows) * c.bytes, c.pending, size_t(c.bytes));
        ++c.rows;
        c.phase = 0;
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
