// The file slots' own state, shared by the slot operations, the seek index
// and the tests. Callers of the slots use fileaccess/slot.h only.
#pragma once

#include <cstdint>

#include "fileaccess/slot.h"

// One file slot. The buffer is addressed by index, not pointer:
//     0 <= read <= end <= buffer_size
// The absolute file position of the next byte a caller gets is
// next_position - (end - read); that of the buffer's first byte is
// next_position - end.
struct FileSlot {
    uint8_t* buffer;          // the slot's own storage (6144 or 512 bytes)
    int buffer_size;
    int32_t window_length;    // 0 = unbounded (always 0 for slot 1)
    int32_t window_offset;    // absolute position of the window start; 0 = no window
    int read_size;            // bytes asked of the file per refill, fixed at open
    int scrambled;            // 1 when the file is a scrambled file (slot 0 only)
    int more_data;            // nonzero while reads may still deliver data
    int handle;               // DOS handle; -1 = slot free
    int read;                 // next byte to hand out
    int end;                  // one past the last buffered byte
    int32_t next_position;    // absolute position where the next refill reads
    int32_t extent;           // file length, or window length; 0 when closed
    int read_failed;          // 1 once a read of the file has failed since the open
};

struct SlotTable {
    uint8_t buffer0[slot0_buffer_size];
    uint8_t buffer1[slot1_buffer_size];
    FileSlot slot[slot_count];
    const int32_t* option_offset;   // where the run-wide window settings live
    const int32_t* option_length;
};

extern SlotTable slot_table;

// The slot for a slot number, or nullptr when the number is out of range or
// the slot is free.
FileSlot* slot_in_use(int slot);

// The absolute position of the next byte a caller of the slot gets.
inline int32_t slot_current_position(const FileSlot& s) {
    return s.next_position - (s.end - s.read);
}
