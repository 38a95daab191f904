// Virtual files: the image viewers read and write a file as if it were on
// disk, while it is kept in one memory block whenever it fits. The block is
// reserved by vfile_begin when a viewer starts and released by vfile_end.
// Two virtual files exist; a handle is the entry number, 0 or 1.
//
// A file opened for reading is loaded whole into the block when it fits and
// is otherwise read from disk through a file slot. A file created for writing
// is kept in memory, written to disk through the write stream, or both. A
// file closed while held in memory stays there until its entry is needed
// again, and opening the same name finds it without touching the disk.
//
// Without a block (no memory could be reserved) every virtual file works from
// disk; the handles are still entry numbers.
#pragma once

#include <cstdint>

enum : int {
    vfile_count = 2,
    vfile_name_size = 80,
    // Files are loaded into the block in pieces of this many bytes.
    vfile_load_piece = 100,
};

// Entry states (a bit set; 3 = written to memory and disk at once).
enum : uint16_t {
    vfile_in_memory = 1, // open and held in memory
    vfile_on_disk = 2,   // open on disk (read through a slot, or written)
    vfile_kept = 4,      // closed but kept in memory
    vfile_free = 8,
};

struct VfileEntry {
    char name[vfile_name_size]; // zero-terminated, as passed to open or create
    int16_t file;               // slot or write-stream handle; -1 when only in memory
    int32_t position;           // current position in the virtual file
    int32_t length;             // of the in-memory copy (reserved length when written)
    uint32_t address;           // linear address of the in-memory copy
    uint16_t state;
    // 1 when made by vfile_create: then file is a write-stream handle, never
    // a slot, and the slot operations are not asked about it.
    uint8_t created;
};

struct VfileTable {
    uint16_t block;       // segment of the reserved block; 0 = none
    uint32_t block_start; // linear address of its first byte
    uint32_t block_size;  // bytes
    uint32_t block_end;   // block_start + block_size
    VfileEntry entry[vfile_count];
};

// Reserves the largest free memory block. Returns 1 and its size in bytes
// through available, or 0 with available 0 when none could be had (virtual
// files then work from disk). Both entries become free either way.
int vfile_begin(int32_t* available);

// Releases the block, if any, and frees both entries; every in-memory copy
// is lost.
void vfile_end();

// Opens a file for reading: found by name when it is kept in memory,
// otherwise loaded into the block when it fits or read from disk. mode is
// passed to slot_open. Returns the handle, or -1 when the file cannot be
// opened or no entry is left.
int vfile_open(const char* name, int mode);

// Creates a file for writing. placement: bit 1 keep in memory, bit 2 write
// to disk; a file whose expected length does not fit (or any file when no
// block exists) goes to disk only. mode is passed to wfile_create. Returns
// the handle, or -1 when the disk copy cannot be created or no entry is
// left.
int vfile_create(const char* name, int mode, int32_t expected_length, int placement);

// Copies up to n bytes into buffer and returns how many were delivered. A
// position outside the in-memory copy, a bad handle or n <= 0 deliver 0.
int vfile_read(int handle, void* buffer, int n);

// whence 0 from the start, 1 from the current position, 2 from the end;
// position is in/out and receives the new position from the start. A bad
// handle does nothing.
void vfile_seek(int handle, int whence, int32_t* position);

// Writes n bytes: to disk (the result is wfile_write's) and/or to the
// in-memory copy, which never grows past its reserved length. Bytes that do
// not fit a memory-only file are dropped and the result counts only what
// was kept; a file also written to disk gives up its in-memory copy instead.
int vfile_write(int handle, const void* bytes, int n);

// Closes a file opened with vfile_open: one held in memory stays kept in
// memory, one read from disk has its slot closed. A bad handle does nothing.
void vfile_close(int handle);

// Closes a file made with vfile_create: the disk copy is completed and
// closed; an in-memory copy stays kept in memory. Returns 0, or -1 when the
// disk copy could not be completed (its last bytes or its close refused, as
// on a full disk): the file on disk is then not whole. A bad handle does
// nothing and returns 0.
int vfile_close_written(int handle);

// Internal steps, declared for the tests.
// The first entry in use (not free) with this name, or -1.
int vfile_find(const char* name);
// A free entry, else one kept in memory (its copy is given up); -1 after
// "virtual file control has run out of file handles" when both are open.
// available receives the block bytes not held by other entries (0 for -1).
int vfile_take_entry(int32_t* available);
// Places the in-memory copy of length bytes: entry 0 at the block start,
// entry 1 ending at the block end; the position becomes 0.
void vfile_place(int handle, int32_t length);

// Forgets the block without releasing it and frees both entries. For test
// fixtures, after pc::machine_reset().
void vfile_reset();
