// The two buffered file slots: open, read, seek and close, with the read
// window of slot 0 and the hooks of scrambled files.
#include <cstdint>
#include <cstring>

#include "fileaccess/scramble.h"
#include "fileaccess/scramble_state.h"
#include "fileaccess/seek_index.h"
#include "fileaccess/slot_state.h"
#include "screen/format.h"
#include "screen/platform.h"

SlotTable slot_table = {
    {},
    {},
    {
        {slot_table.buffer0, slot0_buffer_size, 0, 0, slot0_buffer_size, 0, 0, -1, 0, 0, 0, 0, 0},
        {slot_table.buffer1, slot1_buffer_size, 0, 0, slot1_buffer_size, 0, 0, -1, 0, 0, 0, 0, 0},
    },
    nullptr,
    nullptr,
};

namespace {

// The sharing bit asked with every open: compatibility mode.
constexpr uint8_t share_compatible = 0x40;

void empty_buffer(FileSlot* s) {
    s->read = 0;
    s->end = 0;
}

// Takes the lowest-numbered free slot and gives it its read window: slot 0
// the window of the options, slot 1 none. An offset of 0 means no window, so
// a length given alone is dropped here.
int allocate_slot() {
    for (int i = 0; i < slot_count; ++i) {
        FileSlot& s = slot_table.slot[i];
        if (s.handle >= 0) {
            continue;
        }
        s.window_offset = 0;
        s.window_length = 0;
        if (i == 0 && slot_table.option_offset != nullptr && *slot_table.option_offset != 0) {
            s.window_offset = *slot_table.option_offset;
            s.window_length = slot_table.option_length != nullptr ? *slot_table.option_length : 0;
        }
        return i;
    }
    console_print("ERROR - no more file handles available\n");
    return -1;
}

// Seeks the file; true when it reached the position asked for.
bool seek_file_to(int handle, int32_t target) {
    int32_t position = target;
    return file_seek(handle, 0, &position) == 0 && position == target;
}

// Learns where a window ends and puts the file at its start. A window with
// an offset but no length (or a negative one, which only a malformed -L
// gives) reaches to the end of the file: its extent is what lies between the
// window start and the end, so seeks from the end and the seek index see a
// real length.
bool place_window(FileSlot* s) {
    if (s->window_length < 0) {
        s->window_length = 0;
    }
    if (s->window_length > 0) {
        s->extent = s->window_length;
        s->read_size =
            s->window_length < slot0_buffer_size ? int(s->window_length) : s->buffer_size;
    } else {
        int32_t end = 0;
        if (file_seek(s->handle, 2, &end) != 0) {
            return false;
        }
        s->extent = end > s->window_offset ? end - s->window_offset : 0;
        s->read_size = s->buffer_size;
    }
    return seek_file_to(s->handle, s->window_offset);
}

// The whole file: the extent is the file length.
bool place_whole_file(FileSlot* s) {
    s->read_size = s->buffer_size;
    int32_t end = 0;
    if (file_seek(s->handle, 2, &end) != 0) {
        return false;
    }
    s->extent = end;
    return seek_file_to(s->handle, 0);
}

// Slot 0 only: tries each scrambled opening on the first six buffered bytes
// (descrambled into a scratch area, the buffer stays as stored). A file
// shorter than six bytes cannot hold an opening and is plain.
void recognise_scrambled(int slot) {
    FileSlot& s = slot_table.slot[slot];
    if (s.end < opening_size) {
        return;
    }
    for (const uint8_t* opening : scrambled_openings) {
        uint8_t plain[opening_size];
        scramble_set_read_key(scramble_key());
        descramble_bytes(s.buffer, plain, opening_size);
        if (std::memcmp(plain, opening, opening_size) == 0) {
            s.scrambled = 1;
            scramble_state.file_flag = 1;
            scramble_set_read_key(scramble_key());
            index_reset(slot);
            return;
        }
    }
}

void free_slot(FileSlot* s) {
    s->handle = -1;
    s->more_data = 0;
    empty_buffer(s);
    s->extent = 0;
    if (s->scrambled) {
        s->scrambled = 0;
        scramble_state.file_flag = 0;
    }
}

// Fills the emptied buffer from the file at the next position. Returns the
// count kept (> 0), 0 at the end of the file, -1 on a read error, -2 when
// the window end has been reached (the bytes just read are dropped).
int fill_buffer(FileSlot* s) {
    empty_buffer(s);
    int got = file_read(s->handle, s->buffer, unsigned(s->read_size));
    if (got <= 0) {
        return got < 0 ? -1 : 0;
    }
    if (got > s->buffer_size) {
        got = s->buffer_size;
    }
    if (s->window_length != 0) {
        const int64_t window_end = int64_t(s->window_offset) + s->window_length;
        if (window_end < int64_t(s->next_position) + got) {
            if (window_end <= s->next_position) {
                return -2;
            }
            got = int(window_end - s->next_position);
        }
    }
    s->end = got;
    s->next_position += got;
    return got;
}

// Refills a buffer whose bytes have all been delivered, as fill_buffer.
int refill(int slot, FileSlot* s) {
    if (s->scrambled) {
        // Everything buffered has been delivered, so the reading state
        // belongs to the next position.
        index_record(s->next_position, slot);
    }
    return fill_buffer(s);
}

// A seek the file refused, or one to a place outside the window: no data
// until the next successful seek, and the position passed back is -1 less
// the window offset.
void refuse_seek(FileSlot* s, int32_t* position) {
    empty_buffer(s);
    s->more_data = 0;
    *position = int32_t(int64_t(-1) - s->window_offset);
}

// The reading state at an absolute position of a scrambled slot, from the
// stored byte before it: the counter is the distance from the window start
// in rounds of 254, kept as 254 at the end of a whole round as descrambling
// leaves it; the chain is that stored byte (0 at the window start).
void set_reading_state(const FileSlot& s, int32_t position, uint8_t chain) {
    const int64_t relative = int64_t(position) - s.window_offset;
    const int64_t rounds = int64_t(scramble_counter_values);
    const int64_t round = relative % rounds;
    const uint8_t state[2] = {uint8_t(relative > 0 && round == 0 ? rounds : round), chain};
    scramble_restore_state(state);
}

// Places a scrambled slot at the target with the reading state of that
// place. Each plain byte depends only on its stored byte, the stored byte
// before it and its distance from the window start, so no byte before the
// target needs descrambling: the stored byte before it comes from the
// buffer, or the file is read from there. False when the file refused the
// seek.
bool seek_scrambled(int slot, FileSlot* s, int32_t target) {
    const int32_t current = slot_current_position(*s);
    // A seek to where the slot stands reads nothing, provided the reading
    // state belongs to that place. With the buffer emptied it may not: a
    // refused seek drops the buffered bytes without descrambling them, and a
    // seek past the end stands at its target with the state of the file's
    // end. Then the seek places the slot like any other.
    if (target == current && s->end > 0) {
        index_record(current, slot);
        return true;
    }
    const int32_t buffer_start = s->next_position - s->end;
    if (target == s->window_offset) {
        set_reading_state(*s, target, 0);
        if (buffer_start == target && s->end > 0) {
            s->read = 0;
            return true;
        }
        if (!seek_file_to(s->handle, target)) {
            return false;
        }
        s->next_position = target;
        empty_buffer(s);
        return true;
    }
    if (buffer_start < target && target <= s->next_position) {
        s->read = int(target - buffer_start);
        set_reading_state(*s, target, s->buffer[s->read - 1]);
        return true;
    }
    if (!seek_file_to(s->handle, target - 1)) {
        return false;
    }
    s->next_position = target - 1;
    if (fill_buffer(s) <= 0) {
        // Nothing at or after the byte before the target: the data ended
        // before it. The slot stands at the target all the same, as a plain
        // slot does, so that a later seek from the current position counts
        // from where the caller was told it is; it delivers nothing until the
        // next seek.
        empty_buffer(s);
        s->next_position = target;
        s->more_data = 0;
        return true;
    }
    s->read = 1;
    set_reading_state(*s, target, s->buffer[0]);
    return true;
}

}  // namespace

FileSlot* slot_in_use(int slot) {
    if (slot < 0 || slot >= slot_count || slot_table.slot[slot].handle < 0) {
        return nullptr;
    }
    return &slot_table.slot[slot];
}

int slot_open(const char* name, int mode) {
    const int slot = allocate_slot();
    if (slot < 0) {
        return -1;
    }
    FileSlot& s = slot_table.slot[slot];
    empty_buffer(&s);
    s.next_position = s.window_offset;
    s.extent = 0;
    s.more_data = 1;
    s.scrambled = 0;
    s.read_failed = 0;
    if (name == nullptr) {
        return -1;
    }
    const int handle = file_open(name, uint8_t(mode | share_compatible));
    if (handle < 0) {
        return -1;
    }
    s.handle = handle;
    const bool placed = s.window_offset != 0 ? place_window(&s) : place_whole_file(&s);
    if (!placed) {
        file_close(handle);
        free_slot(&s);
        return -1;
    }
    const int got = file_read(s.handle, s.buffer, unsigned(s.read_size));
    if (got < 0) {
        // The first block could not be read, so nothing tells whether the
        // file is scrambled: opened all the same, a later seek would deliver
        // a scrambled file's stored bytes as if they were plain. Such a file
        // is not opened.
        file_close(handle);
        free_slot(&s);
        return -1;
    }
    if (got > 0) {
        s.end = got > s.buffer_size ? s.buffer_size : got;
        s.next_position += s.end;
        if (slot == 0) {
            recognise_scrambled(slot);
        }
    }
    return slot;
}

int slot_read(int slot, void* buffer, int n) {
    FileSlot* s = slot_in_use(slot);
    if (s == nullptr || s->more_data == 0 || buffer == nullptr || n <= 0) {
        return 0;
    }
    uint8_t* out = static_cast<uint8_t*>(buffer);
    int delivered = 0;
    while (delivered < n) {
        const int buffered = s->end - s->read;
        if (buffered > 0) {
            const int wanted = n - delivered;
            const int take = buffered < wanted ? buffered : wanted;
            // A scrambled slot descrambles the bytes as it copies them out,
            // so the reading state always belongs to the next byte a caller
            // gets.
            if (s->scrambled) {
                descramble_bytes(s->buffer + s->read, out + delivered, take);
            } else {
                std::memcpy(out + delivered, s->buffer + s->read, size_t(take));
            }
            s->read += take;
            delivered += take;
            continue;
        }
        const int kept = refill(slot, s);
        if (kept == 0) {
            // End of file: a call that delivered something leaves the flag
            // set, and the next call finds the end again and clears it.
            if (delivered == 0) {
                s->more_data = 0;
            }
            return delivered;
        }
        if (kept < 0) {
            s->more_data = 0;
            if (kept == -1) {
                s->read_failed = 1;
            }
            return delivered;
        }
    }
    return delivered;
}

int slot_read_failed(int slot) {
    const FileSlot* s = slot_in_use(slot);
    return s != nullptr && s->read_failed != 0 ? 1 : 0;
}

int slot_seek(int slot, int whence, int32_t* position) {
    if (position == nullptr) {
        return 1;
    }
    FileSlot* s = slot_in_use(slot);
    if (s == nullptr) {
        *position = -1;
        return 1;
    }
    const int32_t current = slot_current_position(*s);
    const int32_t buffer_start = s->next_position - s->end;
    int64_t target = 0;
    switch (whence) {
    case 0: target = int64_t(s->window_offset) + *position; break;
    case 1: target = int64_t(current) + *position; break;
    case 2: target = int64_t(s->window_offset) + s->extent + *position; break;
    default: refuse_seek(s, position); return 1;
    }
    // Nothing before the window start is ever delivered, and no position
    // beyond what a 32-bit file offset holds exists.
    if (target < s->window_offset || target > INT32_MAX) {
        refuse_seek(s, position);
        return 1;
    }
    s->more_data = 1;
    const int32_t to = int32_t(target);
    if (s->scrambled) {
        if (!seek_scrambled(slot, s, to)) {
            refuse_seek(s, position);
            return 1;
        }
    } else if (buffer_start <= to && to < s->next_position) {
        s->read = int(to - buffer_start);
    } else {
        if (!seek_file_to(s->handle, to)) {
            refuse_seek(s, position);
            return 1;
        }
        s->next_position = to;
        empty_buffer(s);
    }
    *position = to - s->window_offset;
    return 1;
}

void slot_close(int slot) {
    FileSlot* s = slot_in_use(slot);
    if (s == nullptr) {
        return;
    }
    file_close(s->handle);
    free_slot(s);
}

int file_exists(const char* name) {
    const int handle = file_open(name, share_compatible);
    if (handle < 0) {
        return 0;
    }
    file_close(handle);
    return 1;
}

void slot_use_window(const int32_t* offset, const int32_t* length) {
    slot_table.option_offset = offset;
    slot_table.option_length = length;
}

void slots_reset() {
    for (int i = 0; i < slot_count; ++i) {
        FileSlot& s = slot_table.slot[i];
        s.buffer = i == 0 ? slot_table.buffer0 : slot_table.buffer1;
        s.buffer_size = i == 0 ? slot0_buffer_size : slot1_buffer_size;
        s.window_length = 0;
        s.window_offset = 0;
        s.read_size = s.buffer_size;
        s.scrambled = 0;
        s.more_data = 0;
        s.handle = -1;
        s.read = 0;
        s.end = 0;
        s.next_position = 0;
        s.extent = 0;
        s.read_failed = 0;
    }
    slot_table.option_offset = nullptr;
    slot_table.option_length = nullptr;
    scramble_state.file_flag = 0;
}
