// Virtual files opened for reading: found again in memory by name, loaded
// into the block when they fit, otherwise read from disk through a slot.
#include <cstdint>

#include "fileaccess/slot.h"
#include "fileaccess/vfile.h"
#include "fileaccess/vfile_state.h"
#include "fileaccess/vfile_table_state.h"
#include "fileaccess/wfile.h"

namespace {

bool held_in_memory(const VfileEntry& e) {
    return e.state == vfile_in_memory && vfile_table.block != 0;
}

bool read_from_disk(const VfileEntry& e) {
    return e.state == vfile_on_disk && !e.created;
}

// Copies the open slot's file into the entry's place in the block. The copy
// counts only when it holds exactly the length the slot reported: a file that
// delivers more would grow past its place (and into the other entry's), one
// that delivers less would leave a hole; both are then read from disk.
bool load_into_block(int slot, int handle, int32_t length) {
    uint8_t piece[vfile_load_piece];
    int32_t loaded = 0;
    for (;;) {
        const int got = slot_read(slot, piece, vfile_load_piece);
        if (got <= 0) {
            break;
        }
        if (got > length - loaded) {
            return false;
        }
        vfile_write(handle, piece, got);
        loaded += got;
    }
    return loaded == length;
}

} // namespace

int vfile_open(const char* name, int mode) {
    const int found = vfile_find(name);
    // Only a copy in memory is taken over. An entry of the name that is open
    // on disk (being read, or written) is not in memory, so the file is
    // opened anew beside it, from disk only: a second copy of the name in
    // memory could later be found in place of the first.
    const bool beside_disk_entry = found >= 0;
    if (found >= 0) {
        VfileEntry& e = vfile_table.entry[found];
        if (vfile_memory_copy(e) && (e.state & vfile_on_disk) == 0) {
            e.position = 0;
            e.state = vfile_in_memory;
            return found;
        }
    }
    const int slot = slot_open(name, mode);
    if (slot < 0) {
        return -1;
    }
    int32_t length = 0;
    slot_seek(slot, 2, &length);
    int32_t start = 0;
    slot_seek(slot, 0, &start);
    int32_t available = 0;
    const int handle = vfile_take_entry(&available);
    if (handle < 0) {
        slot_close(slot);
        return -1;
    }
    VfileEntry& e = vfile_table.entry[handle];
    vfile_store_name(&e, name);
    if (vfile_table.block != 0 && !beside_disk_entry && length >= 0 && length < available) {
        vfile_place(handle, length);
        e.file = -1;
        e.state = vfile_in_memory;
        if (load_into_block(slot, handle, length)) {
            e.position = 0;
            slot_close(slot);
            return handle;
        }
        start = 0;
        slot_seek(slot, 0, &start);
        e.length = 0;
    }
    e.position = 0;
    e.file = int16_t(slot);
    e.state = vfile_on_disk;
    return handle;
}

int vfile_read(int handle, void* buffer, int n) {
    VfileEntry* e = vfile_entry(handle);
    if (e == nullptr || buffer == nullptr || n <= 0) {
        return 0;
    }
    if (held_in_memory(*e)) {
        if (e->position < 0 || e->position >= e->length) {
            return 0;
        }
        const int32_t left = e->length - e->position;
        const int count = left < n ? int(left) : n;
        vfile_from_block(e->address + uint32_t(e->position), buffer, count);
        e->position += count;
        return count;
    }
    if (read_from_disk(*e)) {
        return slot_read(e->file, buffer, n);
    }
    // Closed, free, or only being written to disk: nothing to read.
    return 0;
}

void vfile_seek(int handle, int whence, int32_t* position) {
    VfileEntry* e = vfile_entry(handle);
    if (e == nullptr || position == nullptr) {
        return;
    }
    if (read_from_disk(*e)) {
        slot_seek(e->file, whence, position);
        return;
    }
    // The write stream cannot seek and a closed entry has no position: such
    // a seek is refused as a slot refuses one.
    if (!held_in_memory(*e) || whence < 0 || whence > 2) {
        *position = -1;
        return;
    }
    const int64_t base = whence == 0 ? 0 : whence == 1 ? e->position : e->length;
    const int64_t target = base + *position;
    if (target < INT32_MIN || target > INT32_MAX) {
        *position = -1;
        return;
    }
    // A position outside the copy is kept; reads there deliver nothing.
    e->position = int32_t(target);
    *position = e->position;
}

void vfile_close(int handle) {
    VfileEntry* e = vfile_entry(handle);
    if (e == nullptr) {
        return;
    }
    if (held_in_memory(*e)) {
        e->state = vfile_kept;
        return;
    }
    if (read_from_disk(*e)) {
        slot_close(e->file);
    } else if (e->created && (e->state & vfile_on_disk) != 0) {
        // A written file closed the reading way: its disk copy is still
        // completed rather than left half in the stream's buffer.
        wfile_close(e->file);
    }
    vfile_free_entry(e);
}
