#include "fileaccess/seek_index.h"

#include "fileaccess/scramble.h"
#include "fileaccess/seek_index_state.h"
#include "fileaccess/slot_state.h"

SeekIndex seek_index;

namespace {

constexpr int last_entry = index_entries - 1;

// The window start and extent of a slot number; a slot number out of range
// gives an empty window at 0, which maps everything to entry 0.
void window_of(int slot, int32_t* offset, int32_t* extent) {
    *offset = 0;
    *extent = 0;
    if (slot >= 0 && slot < slot_count) {
        *offset = slot_table.slot[slot].window_offset;
        *extent = slot_table.slot[slot].extent;
    }
}

}  // namespace

void index_reset(int slot) {
    int32_t offset = 0;
    int32_t extent = 0;
    window_of(slot, &offset, &extent);
    uint8_t state[2];
    scramble_save_state(state);
    for (IndexEntry& e : seek_index.entry) {
        e.position = offset;
        e.counter = state[0];
        e.chain = state[1];
    }
}

int index_entry_for(int32_t position, int slot) {
    int32_t offset = 0;
    int32_t extent = 0;
    window_of(slot, &offset, &extent);
    // 64-bit, so that no position and window start can overflow the difference.
    const int64_t relative = int64_t(position) - offset;
    if (extent <= 0 || relative <= 0) {
        return 0;
    }
    int64_t step = extent / 199;
    if (step <= 0) {
        step = 1;
    }
    // For many extents below about 39,600 bytes the last stretch would need
    // an entry beyond the table, and so would positions past the end; they
    // share the last entry, which only makes a seek there read further.
    const int64_t entry = relative / step + 1;
    return entry > last_entry ? last_entry : int(entry);
}

void index_record(int32_t position, int slot) {
    int32_t offset = 0;
    int32_t extent = 0;
    window_of(slot, &offset, &extent);
    const int n = index_entry_for(position, slot);
    if (n == 0 && position != offset) {
        return;
    }
    uint8_t state[2];
    scramble_save_state(state);
    seek_index.entry[n].position = position;
    seek_index.entry[n].counter = state[0];
    seek_index.entry[n].chain = state[1];
}

int32_t index_restart(int32_t target, int slot) {
    int32_t offset = 0;
    int32_t extent = 0;
    window_of(slot, &offset, &extent);
    int n = index_entry_for(target, slot);
    while (n > 0 &&
           (seek_index.entry[n].position == offset || seek_index.entry[n].position > target)) {
        --n;
    }
    const IndexEntry& e = seek_index.entry[n];
    const uint8_t state[2] = {e.counter, e.chain};
    scramble_restore_state(state);
    return e.position;
}
