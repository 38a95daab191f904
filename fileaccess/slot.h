// The two buffered, read-only file slots. Every file the viewer reads goes
// through one of them. A slot hides three things from its callers:
// buffering (callers may read single bytes and small records), the read
// window (a capture or image that starts inside a larger file, set by the
// options -O and -L), and scrambled files (slot 0 recognises them at open and
// from then on delivers plain bytes). Positions that callers see are always
// counted from the start of the read window.
//
// Slot 0 reads in blocks of 6144 bytes and takes the read window; slot 1
// (used while a second file is open at the same time) reads in blocks of 512
// bytes and always sees the whole file.
#pragma once

#include <cstdint>

enum : int {
    slot_count = 2,
    slot0_buffer_size = 6144,
    slot1_buffer_size = 512,
};

// The first six plain bytes of the files that may be stored scrambled: a
// capture starts with its header record (type 0, length 82, then the first
// two bytes of its body), a DCX file with its magic number 987654321 and the
// low word of the first page's offset, 4100. Slot 0 reads a file as
// scrambled when its first six bytes descramble to one of them.
enum : int { opening_size = 6, opening_capture = 0, opening_dcx = 1 };
inline constexpr uint8_t scrambled_openings[2][opening_size] = {
    {0x00, 0x00, 0x52, 0x00, 0x88, 0x19},
    {0xB1, 0x68, 0xDE, 0x3A, 0x04, 0x10},
};

// Opens the named file in the lowest-numbered free slot. mode is the DOS
// access code (0 read only, 2 read and write); the slot itself only reads.
// Returns the slot number (0 or 1), or -1 when the file cannot be opened,
// when a window offset lies beyond what the file allows, when its first
// block cannot be read (a read error: whether it is scrambled cannot be
// told), or when both slots are in use (then "ERROR - no more file handles
// available\n" is printed on the console). An empty file opens successfully.
int slot_open(const char* name, int mode);

// Copies up to n plain bytes into buffer and returns how many were
// delivered, 0 to n. Fewer than n means the end of the data (end of file, end
// of the read window) or a read error. A negative slot, a free slot, n <= 0 or
// a null buffer deliver nothing.
int slot_read(int slot, void* buffer, int n);

// 1 when a read of the slot's file has failed since it was opened (what
// slot_read delivered before it stopped short is then not all there is),
// else 0; 0 for a negative or free slot.
int slot_read_failed(int slot);

// Moves the read position. whence: 0 from the window start, 1 from the
// current position, 2 from the end. position is in/out: on entry the offset,
// on return the new position counted from the window start (a refused seek
// passes back -1 less the window offset and leaves the slot without data
// until the next successful seek). Seeking 0 from the current position
// reports the current position; 0 from the end reports the slot's extent
// (the file length, or the window length). Always returns 1.
int slot_seek(int slot, int whence, int32_t* position);

// Closes the file and frees the slot. A negative or free slot does nothing.
void slot_close(int slot);

// 1 when the named file can be opened for reading, else 0. The file is
// closed again at once.
int file_exists(const char* name);

// Slot 0 copies the read window from the run-wide settings each time it is
// allocated. The settings live above this layer, so their owner hands over
// where the two values are kept; until then (or after passing nullptr) the
// window is offset 0, length 0, i.e. the whole file. An offset of 0 means no
// window whatever the length says.
void slot_use_window(const int32_t* offset, const int32_t* length);

// Frees both slots without closing their handles, clears the scrambled-file
// flag and forgets the window source. For test fixtures, after
// pc::machine_reset().
void slots_reset();
