// Virtual file control: the memory block, the two entries and the steps that
// give out an entry and place its in-memory copy.
#include "fileaccess/vfile.h"

#include "fileaccess/slot.h"
#include "fileaccess/vfile_state.h"
#include "fileaccess/vfile_table_state.h"
#include "fileaccess/wfile.h"
#include "screen/message.h"
#include "screen/platform.h"

VfileTable vfile_table = {
    0,
    0,
    0,
    0,
    {
        {{}, -1, 0, 0, 0, vfile_free, 0},
        {{}, -1, 0, 0, 0, vfile_free, 0},
    },
};

VfileEntry* vfile_entry(int handle) {
    if (handle < 0 || handle >= vfile_count) {
        return nullptr;
    }
    return &vfile_table.entry[handle];
}

void vfile_free_entry(VfileEntry* e) {
    e->name[0] = '\0';
    e->file = -1;
    e->position = 0;
    e->length = 0;
    e->address = 0;
    e->state = vfile_free;
    e->created = 0;
}

bool vfile_memory_copy(const VfileEntry& e) {
    return vfile_table.block != 0 && (e.state & (vfile_in_memory | vfile_kept)) != 0;
}

void vfile_to_block(uint32_t address, const void* bytes, int n) {
    near_to_far(uint16_t(address >> 4), uint16_t(address & 15), bytes, unsigned(n));
}

void vfile_from_block(uint32_t address, void* buffer, int n) {
    far_to_near(uint16_t(address >> 4), uint16_t(address & 15), buffer, unsigned(n));
}

// A name that does not fit the entry is not recorded: such a file is then
// never found again by name (it is read from disk anew), rather than being
// taken for another file whose name starts the same way.
void vfile_store_name(VfileEntry* e, const char* name) {
    e->name[0] = '\0';
    if (name == nullptr) {
        return;
    }
    int n = 0;
    while (name[n] != '\0') {
        if (n == vfile_name_size - 1) {
            return;
        }
        ++n;
    }
    for (int i = 0; i <= n; ++i) {
        e->name[i] = name[i];
    }
}

namespace {

void free_both_entries() {
    for (VfileEntry& e : vfile_table.entry) {
        vfile_free_entry(&e);
    }
}

void forget_block() {
    vfile_table.block = 0;
    vfile_table.block_start = 0;
    vfile_table.block_size = 0;
    vfile_table.block_end = 0;
}

bool same_name(const char* a, const char* b) {
    int i = 0;
    while (i < vfile_name_size && a[i] == b[i]) {
        if (a[i] == '\0') {
            return true;
        }
        ++i;
    }
    return false;
}

} // namespace

int vfile_begin(int32_t* available) {
    // A second begin without an end would otherwise lose the first block.
    vfile_end();
    uint16_t segment = 0;
    uint16_t paragraphs = 0;
    const int reserved = alloc_largest(&segment, &paragraphs) != 0 && segment != 0;
    if (reserved) {
        vfile_table.block = segment;
        vfile_table.block_start = uint32_t(segment) * 16;
        vfile_table.block_size = uint32_t(paragraphs) * 16;
        vfile_table.block_end = vfile_table.block_start + vfile_table.block_size;
    }
    if (available != nullptr) {
        *available = int32_t(vfile_table.block_size);
    }
    return reserved;
}

void vfile_end() {
    if (vfile_table.block != 0) {
        free_block(vfile_table.block);
    }
    forget_block();
    free_both_entries();
}

void vfile_reset() {
    forget_block();
    free_both_entries();
}

int vfile_find(const char* name) {
    if (name == nullptr || name[0] == '\0') {
        return -1;
    }
    for (int i = 0; i < vfile_count; ++i) {
        const VfileEntry& e = vfile_table.entry[i];
        if (e.state != vfile_free && same_name(e.name, name)) {
            return i;
        }
    }
    return -1;
}

int vfile_take_entry(int32_t* available) {
    int chosen = -1;
    for (int i = 0; i < vfile_count && chosen < 0; ++i) {
        if (vfile_table.entry[i].state == vfile_free) {
            chosen = i;
        }
    }
    for (int i = 0; i < vfile_count && chosen < 0; ++i) {
        if (vfile_table.entry[i].state == vfile_kept) {
            chosen = i;
        }
    }
    if (chosen < 0) {
        // Both files are open. No entry is handed out: the callers fail
        // their open or create instead of sharing an entry in use.
        message_wait("virtual file control has run out of file handles", "");
        if (available != nullptr) {
            *available = 0;
        }
        return -1;
    }
    vfile_free_entry(&vfile_table.entry[chosen]);
    int64_t left = vfile_table.block_size;
    for (const VfileEntry& e : vfile_table.entry) {
        if (vfile_memory_copy(e)) {
            left -= e.length;
        }
    }
    if (available != nullptr) {
        *available = int32_t(left < 0 ? 0 : left);
    }
    return chosen;
}

void vfile_place(int handle, int32_t length) {
    VfileEntry* e = vfile_entry(handle);
    if (e == nullptr) {
        return;
    }
    if (length < 0) {
        length = 0;
    }
    e->address = handle == 0 ? vfile_table.block_start : vfile_table.block_end - uint32_t(length);
    e->position = 0;
    e->length = length;
}
