// Opening a capture, loading its leading records, closing it.
#include "capture/capture_io.h"
#include "capture/capture_reader.h"
#include "capture/capture_reader_state.h"
#include "capture/capture_state.h"
#include "fileaccess/slot.h"

#include <cstring>

CaptureReader capture_reader = {-1, {}};

namespace {

// What a capture's first record head must say: a header record of 82 bytes.
constexpr int capture_probe_size = record_head_size + capture_header_size;

void clear_history() {
    std::memset(&capture_reader.history, 0, sizeof capture_reader.history);
}

// The store a leading record type is read into, or null for a type that is
// no leading record (that record starts the content).
void* leading_store(int16_t type, int* capacity) {
    switch (type) {
    case record_header:
        *capacity = capture_header_size;
        return &capture_header;
    case record_state:
        *capacity = capture_state_size;
        return &capture_state;
    case record_colour_map:
        *capacity = colour_map_size;
        return capture_colours.colour_map;
    case record_palette:
        *capacity = palette_size;
        return capture_colours.palette;
    case record_dac:
        *capacity = dac_size;
        return capture_colours.dac;
    default:
        *capacity = 0;
        return nullptr;
    }
}

void step_back_to_head(int slot) {
    int32_t position = -record_head_size;
    slot_seek(slot, 1, &position);
}

}  // namespace

bool capture_open(const char* name) {
    capture_reader.slot = slot_open(name, 0);
    clear_history();
    int slot = capture_reader.slot;
    if (slot < 0) {
        return false;
    }
    uint8_t probe[capture_probe_size];
    int got = slot_read(slot, probe, capture_probe_size);
    int32_t position = 0;
    slot_seek(slot, 0, &position);
    if (got < record_head_size || record_word(probe) != record_header ||
        record_word(probe + 2) != capture_header_size) {
        slot_close(slot);
        capture_reader.slot = -1;
    }
    return capture_reader.slot >= 0;
}

bool read_leading_records() {
    int slot = capture_reader.slot;
    uint8_t head[record_head_size];
    // Each pass consumes at least the 4-byte head, so the loop ends with the
    // file.
    while (slot_read(slot, head, record_head_size) == record_head_size) {
        int16_t type = record_word(head);
        int16_t length = record_word(head + 2);
        int capacity = 0;
        void* store = leading_store(type, &capacity);
        // A record that is no leading record starts the content. A leading
        // record with a negative length is refused the same way: left in
        // place, the content reader then reports it as a record it does not
        // understand.
        if (store == nullptr || length < 0) {
            step_back_to_head(slot);
            break;
        }
        if (type == record_colour_map) {
            colour_map_identity();
        }
        // A body longer than its store is cut to the store; the rest is read
        // past, so the following records are still found.
        read_record_body(slot, store, capacity, length);
        if (type == record_state) {
            colour_map_identity();
        }
    }
    return true;
}

void capture_close() {
    slot_close(capture_reader.slot);
    capture_reader.slot = -1;
}

void capture_reader_reset() {
    capture_reader.slot = -1;
    clear_history();
}
