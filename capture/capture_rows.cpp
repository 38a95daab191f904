// Graphics content: repeat-row and packed-row records, the row history, and
// delivering a row's pixels to the caller.
#include "capture/capture_io.h"
#include "capture/capture_reader.h"
#include "capture/capture_reader_state.h"
#include "fileaccess/slot.h"
#include "screen/message.h"

#include <cstring>

namespace {

constexpr uint8_t run_escape = 0xF7;
constexpr int row_record_prefix = 8;    // type, length, pixels, checksum
constexpr int packed_row_fields = 4;    // pixels and checksum inside the body

// The packed bytes of the row being read.
uint8_t packed_bytes[packed_row_max];

// Stands in for a history row that a repeat-row record names outside 0 to 3
// (with the spare byte that delivering may read).
const uint8_t blank_row[capture_row_bytes_max + 1] = {};

// ORs count bits, taken from bit position first of the row, into the
// destination from its bit 0; the destination keeps the bits it had. Unlike
// a general bit-run copy it never touches the byte after the last one it
// delivers into, so callers may size their buffers to the row exactly. The
// row must hold the byte after bit first + count - 1 (history rows have a
// spare byte for that).
void or_bits(uint8_t* destination, const uint8_t* row, int count, int first) {
    int bytes = (count + 7) / 8;
    for (int i = 0; i < bytes; ++i) {
        int bit = first + 8 * i;
        const uint8_t* s = row + (bit >> 3);
        unsigned pair = (unsigned(s[0]) << 8) | s[1];
        uint8_t bits = uint8_t((pair << (bit & 7)) >> 8);
        if (i == bytes - 1 && (count & 7) != 0) {
            bits &= uint8_t(~(0xFF >> (count & 7)));
        }
        destination[i] |= bits;
    }
}

void deliver(uint8_t* destination, const uint8_t* row, int count, int first) {
    if (count <= 0) {
        return;
    }
    if (first == 0 && count % 8 == 0) {
        std::memcpy(destination, row, size_t(count / 8));
    } else {
        or_bits(destination, row, count, first);
    }
}

// Reads the packed data of a packed-row record into packed_bytes and returns
// how many bytes it kept, or -1 when the record is cut short by the end of
// the file. Packed data longer than the 404-byte buffer (a writer never
// produces more than 400) is cut there and the rest read past: the row keeps
// what fits and the records after it are still found.
int read_packed_data(int slot, int32_t packed_length) {
    int kept = packed_length < packed_row_max ? int(packed_length) : packed_row_max;
    if (slot_read(slot, packed_bytes, kept) < kept) {
        return -1;
    }
    if (packed_length > kept &&
        skip_record_bytes(slot, packed_length - kept) < packed_length - kept) {
        return -1;
    }
    return kept;
}

}  // namespace

int unpack_row(uint8_t* destination, const uint8_t* source, int n) {
    int written = 0;
    while (n > 0 && written < capture_row_bytes_max) {
        if (source[0] == run_escape) {
            // A run code cut off by the end of the packed data is dropped.
            if (n < 3) {
                break;
            }
            // A run that reaches past the longest row is cut there.
            int count = source[1];
            if (count > capture_row_bytes_max - written) {
                count = capture_row_bytes_max - written;
            }
            std::memset(destination + written, source[2], size_t(count));
            written += count;
            source += 3;
            n -= 3;
        } else {
            destination[written++] = *source++;
            --n;
        }
    }
    return written;
}

int read_capture_row(int slot, uint8_t* destination, int count, int first, RowHistory* history) {
    uint8_t head[row_record_prefix];
    int got = slot_read(slot, head, row_record_prefix);
    // Nothing, or a head cut short by the end of the file: no row.
    if (got < record_head_size) {
        return 0;
    }
    int16_t type = record_word(head);
    int16_t length = record_word(head + 2);
    if (type == record_end_of_rows) {
        return 0;
    }
    if (type != record_repeat_row && type != record_packed_row) {
        message_wait("could not understand record", "");
        return 0;
    }
    if (got < row_record_prefix) {
        return 0;
    }
    int pixels = record_word(head + 4);
    uint16_t checksum = record_uword(head + 6);

    // A row holds at most 200 bytes; a record claiming more pixels delivers
    // the 1600 that a row can hold.
    if (pixels > capture_row_pixels_max) {
        pixels = capture_row_pixels_max;
    }
    if (first < 0) {
        first = 0;
    }
    if (count + first > pixels) {
        count = pixels - first;
    }
    // When the caller asks for nothing of this row, its body is still read
    // (and a packed row still enters the history), so the next record and
    // the history stay in step with the file.
    int delivered = count > 0 ? count : 0;

    if (type == record_repeat_row) {
        uint8_t entry_bytes[2];
        if (slot_read(slot, entry_bytes, 2) < 2) {
            return 0;
        }
        // An entry number outside 0 to 3 names no row: it is delivered as a
        // blank row, so the rest of the picture still comes.
        int entry = record_word(entry_bytes);
        const uint8_t* row = (entry >= 0 && entry < row_history_entries)
                                 ? history->rows[entry]
                                 : blank_row;
        deliver(destination, row, delivered, first);
        return delivered;
    }

    // A packed-row body too short for its own pixels and checksum is refused.
    int32_t packed_length = int32_t(length) - packed_row_fields;
    if (packed_length < 0) {
        return 0;
    }
    int packed = read_packed_data(slot, packed_length);
    if (packed < 0) {
        return 0;
    }
    int next = history->next & (row_history_entries - 1);
    int unpacked = unpack_row(history->rows[next], packed_bytes, packed);
    deliver(destination, history->rows[next], delivered, first);
    history->entries[next].checksum = checksum;
    history->entries[next].length = int16_t(unpacked);
    history->next = int16_t((next + 1) % row_history_entries);
    return delivered;
}

bool read_capture_rows(RowBlock* block, int pixels, int max_rows) {
    int bytes_per_row = (pixels + 7) / 8;
    uint8_t* destination = block->buffer;
    int n = 0;
    while (n < max_rows) {
        int r = read_capture_row(capture_reader.slot, destination, pixels, 0,
                                 &capture_reader.history);
        if (r == 0) {
            break;
        }
        destination += bytes_per_row;
        ++n;
    }
    block->row_count = int16_t(n);
    block->bytes_per_row = int16_t(bytes_per_row);
    block->pixels_per_row = int16_t(pixels);
    return n > 0;
}

int read_open_capture_row(uint8_t* destination, int count, int first) {
    return read_capture_row(capture_reader.slot, destination, count, first,
                            &capture_reader.history);
}
