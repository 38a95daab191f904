// Making, building and reopening one work file. A build takes the page
// decoder over from the viewer, goes on where the last step stopped, makes
// whole output rows (each the OR of factor page rows, reduced by factor
// along the row) and gives the decoder back at the place it found it.
#include <cstring>

#include "fileaccess/vfile.h"
#include "pageviewer/row_transform.h"
#include "pageviewer/work_file.h"
#include "pageviewer/work_file_state.h"
#include "pageviewer/work_header.h"
#include "screen/message.h"
#include "screen/platform.h"
#include "screen/scratch.h"

namespace {

enum : int {
    placement_memory = 1,
    placement_memory_and_disk = 3,
};

// What both work files of a page of these rows would take in memory.
int32_t estimate_both(int16_t row_bytes, int16_t row_count) {
    int32_t sum = 0;
    for (int16_t index = 0; index < work_file_count; ++index) {
        const int16_t f = work_file_factor(index);
        sum += int32_t(row_bytes / f) * (row_count / f);
    }
    return sum + 5;
}

// A work file that could not be made, or not written whole, is given up for
// the rest of the run, once and with its name, and views are then decoded
// from the page.
void creation_failed(WorkRecord* record, int16_t index, bool made) {
    char name[work_file_name_size];
    work_file_name(index, name);
    if (made) {
        vfile_close_written(record->handle);
        record->handle = work_handle_closed;
        record->state = work_empty;
        file_delete(name);
    }
    work_files.creation_failed = 1;
    char shown[work_file_name_size];
    user_file_name(shown, sizeof shown, name);
    message_wait("could not create", shown);
}

// The copy is complete: closed, finished, and a tone. A copy whose disk
// file could not be completed (its last block or its close refused) is given
// up instead, as one not written whole: read back from disk it would lack
// its last rows.
bool finish(WorkRecord* record, int16_t index) {
    const int closed = vfile_close_written(record->handle);
    record->handle = work_handle_closed;
    if (closed != 0) {
        char name[work_file_name_size];
        work_file_name(index, name);
        record->state = work_empty;
        file_delete(name);
        creation_failed(record, index, false);
        return false;
    }
    record->state = work_finished;
    beep();
    return true;
}

// The build of a copy whose rows were made while the other copy was built:
// the same rows, one output row between keyboard checks, and the same end,
// without taking the page decoder over.
int build_from_companion(WorkRecord* record, int16_t index, int16_t bytes) {
    const WorkCompanion& c = work_files.companion;
    const int16_t factor = record->factor;
    while (!key_waiting()) {
        const int16_t row = int16_t(record->rows_consumed / factor);
        if (row >= c.rows) {
            return finish(record, index) ? 1 : 0;
        }
        if (vfile_write(record->handle, c.data + int32_t(row) * bytes, bytes) != bytes) {
            creation_failed(record, index, true);
            return 0;
        }
        record->rows_consumed = int16_t(record->rows_consumed + factor);
    }
    return 1;
}

} // namespace

int create_work_file(WorkRecord* record, int16_t index, int16_t row_bytes, int16_t row_count,
                     int32_t page_start) {
    if (work_files.creation_failed) return 0;
    if (index != 0 && index != 1) return 0;
    if (record->handle >= 0) return 1;
    // Rows wider than the page decoder delivers do not come from a page.
    if (row_bytes < 0 || row_bytes > page_row_buffer_size || row_count < 0) return 0;

    const int placement = estimate_both(row_bytes, row_count) <= work_files.available
                              ? placement_memory
                              : placement_memory_and_disk;
    record->factor = work_file_factor(index);
    const int16_t bytes = int16_t(row_bytes / record->factor);
    const int16_t rows = int16_t(row_count / record->factor);
    const int32_t size = work_header_size() + int32_t(rows) * bytes;
    char name[work_file_name_size];
    work_file_name(index, name);
    const int handle = vfile_create(name, 0, size, placement);
    if (handle < 0) {
        creation_failed(record, index, false);
        return 0;
    }
    record->handle = int16_t(handle);
    record->state = work_being_built;
    record->row_bytes = row_bytes;
    record->row_count = row_count;
    record->position = page_start;
    record->rows_consumed = 0;
    if (!write_work_header(handle, bytes, rows, 1, vfile_write)) {
        creation_failed(record, index, true);
        return 0;
    }
    companion_start(index, record, page_start);
    return 1;
}

int build_work_file_step(int slot, WorkRecord* record) {
    const int16_t row_bytes = record->row_bytes;
    if (row_bytes >= 0 && row_bytes <= page_row_buffer_size) {
        std::memset(scratch_row, 0, size_t(row_bytes));
    }
    if (record->state != work_being_built) {
        status_number("file status not set to being built", record->state);
        return 0;
    }
    if (record->handle < 0) {
        status_number("write file handle not open", record->handle);
        return 0;
    }
    const int16_t index = record == &work_files.record[0] ? 0 : 1;
    const int16_t factor = record->factor;
    if (factor < 1 || row_bytes < 0 || row_bytes > page_row_buffer_size) return 0;
    const int16_t bytes = int16_t(row_bytes / factor);
    // The header declares row count / factor rows and a copy in memory holds
    // no more: a last group of rows cut short by the page's end makes no row.
    const int16_t rows = int16_t(record->row_count / factor);

    if (companion_serves(record, index)) return build_from_companion(record, index, bytes);
    // Rows a painting made are written first, one between keyboard checks as
    // the decoded ones; the decoder is taken over only for the rows after them.
    bool from_view = view_rows_serve(record, index) != 0;

    int32_t viewer_position = 0;
    int16_t viewer_row = 0;
    bool decoder_taken = false;
    int result = 1;
    while (!key_waiting()) {
        if (from_view) {
            const uint8_t* kept = view_rows_next(record);
            if (kept != nullptr) {
                if (vfile_write(record->handle, kept, bytes) != bytes) {
                    creation_failed(record, index, true);
                    result = 0;
                    break;
                }
                record->rows_consumed = int16_t(record->rows_consumed + factor);
                continue;
            }
            from_view = false;
        }
        if (!decoder_taken) {
    tell_page_row(slot, &viewer_position);
    page_row_index(&viewer_row);
    seek_page_row(slot, record->position, record->rows_consumed);
            decoder_taken = true;
        }
        if (record->rows_consumed / factor >= rows || page_at_end()) {
            if (finish(record, index)) {
                companion_complete(slot, index);
            } else {
                result = 0;
            }
            break;
        }
        uint8_t* output = work_files.output_row;
        std::memset(output, 0, sizeof work_files.output_row);
        int16_t count = int16_t(row_bytes * 8);
        for (int16_t i = 0; i < factor; ++i) {
            const int at_end = page_at_end();
            count = read_page_row(slot, scratch_row, count, 0);
            reduce_row(output, scratch_row, int16_t(count / factor), factor);
            companion_take_row(index, record->rows_consumed, at_end, scratch_row, count);
            ++record->rows_consumed;
        }
        if (vfile_write(record->handle, output, bytes) != bytes) {
            creation_failed(record, index, true);
            result = 0;
            break;
        }
    }
    if (decoder_taken) {
    tell_page_row(slot, &record->position);
    seek_page_row(slot, viewer_position, viewer_row);
    }
    return result;
}

int open_finished_work_file(WorkRecord* record, int16_t index) {
    if ((index != 0 && index != 1) || record->state != work_finished) return 0;
    if (record->handle >= 0) return 1;
    char name[work_file_name_size];
    work_file_name(index, name);
    const int handle = vfile_open(name, 0);
    if (handle < 0) return 0;
    record->handle = int16_t(handle);
    return 1;
}
