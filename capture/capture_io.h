// Small helpers the capture reader's files share: little-endian words of a
// record head and skipping the part of a record body that is not kept.
#pragma once

#include <cstdint>

inline int16_t record_word(const uint8_t* bytes) {
    return int16_t(uint16_t(bytes[0] | (bytes[1] << 8)));
}

inline uint16_t record_uword(const uint8_t* bytes) {
    return uint16_t(bytes[0] | (bytes[1] << 8));
}

// Reads and drops n bytes of the slot (by reading, not seeking, so the end
// of the file or of the read window is noticed); returns how many were there.
int32_t skip_record_bytes(int slot, int32_t n);

// Reads a record body of length bytes into a store of capacity bytes. A
// longer body is cut to the store and the rest is read past, so the slot
// stands at the next record. Returns the body bytes that were there.
int32_t read_record_body(int slot, void* store, int capacity, int32_t length);
