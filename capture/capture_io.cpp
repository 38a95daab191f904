/*
 * Copies as much of a record body as the store holds, then drains the surplus through a small
 * scratch buffer; a short count means the data ran out.
 */
#include "capture/capture_io.h"

#include "fileaccess/slot.h"

int32_t skip_record_bytes(int slot, int32_t n) {
    static uint8_t discard[128];
    int32_t skipped = 0;
    while (skipped < n) {
        int32_t piece = n - skipped;
        if (piece > int32_t(sizeof discard)) {
            piece = sizeof discard;
        }
        int got = slot_read(slot, discard, int(piece));
        skipped += got;
        if (got < piece) {
            break;
        }
    }
    return skipped;
}

int32_t read_record_body(int slot, void* store, int capacity, int32_t length) {
    if (length <= 0) {
        return 0;
    }
    int kept = length < capacity ? int(length) : capacity;
    int32_t got = slot_read(slot, store, kept);
    // A 500-byte body with capacity 404 keeps 404 and skips 96.
    if (got == kept && length > kept) {
        got += skip_record_bytes(slot, length - kept);
    }
    return got;
}
