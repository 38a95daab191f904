// Virtual files created for writing: kept in memory, written to disk through
// the write stream, or both.
#include <cstdint>

#include "fileaccess/slot.h"
#include "fileaccess/vfile.h"
#include "fileaccess/vfile_state.h"
#include "fileaccess/vfile_table_state.h"
#include "fileaccess/wfile.h"

namespace {

bool written_to_disk(const VfileEntry& e) {
    return e.created && (e.state & vfile_on_disk) != 0;
}

bool written_to_memory(const VfileEntry& e) {
    return vfile_table.block != 0 && (e.state & vfile_in_memory) != 0;
}

// An entry of the same name is replaced by the new file. One still open on
// disk for reading gives its slot back, so the slot is not lost.
void drop_same_name(const char* name) {
    const int found = vfile_find(name);
    if (found < 0) {
        return;
    }
    VfileEntry& e = vfile_table.entry[found];
    if (e.state == vfile_on_disk && !e.created) {
        slot_close(e.file);
    }
    vfile_free_entry(&e);
}

} // namespace

int vfile_create(const char* name, int mode, int32_t expected_length, int placement) {
    // Asking for neither memory nor disk would keep the bytes nowhere.
    if ((placement & (vfile_in_memory | vfile_on_disk)) == 0) {
        return -1;
    }
    drop_same_name(name);
    int32_t available = 0;
    const int handle = vfile_take_entry(&available);
    if (handle < 0) {
        return -1;
    }
    VfileEntry& e = vfile_table.entry[handle];
    vfile_store_name(&e, name);
    e.created = 1;
    // Without a block, or when the file would not fit what is left of it (or
    // declares no sensible length), it goes to disk only.
    if (vfile_table.block == 0 || expected_length < 0 || available < expected_length) {
        placement = vfile_on_disk;
    }
    if ((placement & vfile_on_disk) != 0) {
        const int file = wfile_create(name, mode);
        if (file < 0) {
            vfile_free_entry(&e);
            return -1;
        }
        e.file = int16_t(file);
        e.state = vfile_on_disk;
    }
    if ((placement & vfile_in_memory) != 0) {
        vfile_place(handle, expected_length);
        e.state = uint16_t(placement & (vfile_in_memory | vfile_on_disk));
    }
    return handle;
}

int vfile_write(int handle, const void* bytes, int n) {
    VfileEntry* e = vfile_entry(handle);
    if (e == nullptr || bytes == nullptr || n <= 0) {
        return 0;
    }
    int result = n;
    if (written_to_disk(*e)) {
        result = wfile_write(e->file, bytes, n);
    } else if ((e->state & vfile_on_disk) != 0) {
        // Opened for reading from disk: there is nothing to write into.
        return 0;
    }
    if (written_to_memory(*e)) {
        const int32_t room =
            e->position >= 0 && e->position < e->length ? e->length - e->position : 0;
        const int kept = room < n ? int(room) : n;
        if (kept > 0) {
            vfile_to_block(e->address + uint32_t(e->position), bytes, kept);
            e->position += kept;
        }
        if (kept < n) {
            // The copy never grows past its reserved length, which the other
            // entry's copy may follow. A file also written to disk gives its
            // now incomplete copy up and lives on from disk; a file only in
            // memory reports the bytes it could keep.
            if (written_to_disk(*e)) {
                e->state = vfile_on_disk;
                e->length = 0;
                e->position = 0;
            } else {
                result = kept;
            }
        }
    }
    return result;
}

int vfile_close_written(int handle) {
    VfileEntry* e = vfile_entry(handle);
    if (e == nullptr) {
        return 0;
    }
    int result = 0;
    if (written_to_disk(*e)) {
        result = wfile_close(e->file) == 0 ? 0 : -1;
    } else if (e->state == vfile_on_disk) {
        slot_close(e->file);
    }
    if (written_to_memory(*e)) {
        e->state = vfile_kept;
        e->file = -1;
        e->position = 0;
        return result;
    }
    vfile_free_entry(e);
    return result;
}
