// Text content: one text-row record of character cells per screen row.
#include "capture/capture_io.h"
#include "capture/capture_reader.h"
#include "capture/capture_reader_state.h"
#include "fileaccess/slot.h"
#include "screen/format.h"

int read_text_row(uint8_t* buffer) {
    int slot = capture_reader.slot;
    uint8_t head[record_head_size];
    // Nothing, or a head cut short by the end of the file: no row.
    if (slot_read(slot, head, record_head_size) < record_head_size) {
        return 0;
    }
    int16_t type = record_word(head);
    int16_t length = record_word(head + 2);
    if (type != record_text_row) {
        console_print("not a valid text record\n");
        return 0;
    }
    // A row longer than the 404-byte cell buffer (202 cells) is cut to it and
    // the rest read past: the screen keeps the cells that fit, and the rows
    // after it are still found. A negative length can never arrive in full
    // and is reported as a record of the wrong length.
    int32_t got = read_record_body(slot, buffer, text_row_bytes_max, length);
    if (got != length) {
        console_print("bad text record ret:%d len:%d\n", int(got), int(length));
        return 0;
    }
    int kept = got < text_row_bytes_max ? int(got) : text_row_bytes_max;
    return kept / 2;
}
