// The write stream: one 512-byte buffer in front of a file being written.
// The caller keeps the DOS handle and passes it to every call. Only one
// stream is in use at a time; creating a second one drops whatever the
// first still holds in its buffer.
#pragma once

enum : int { wfile_buffer_size = 512 };

// Creates (or truncates) the file and attaches the stream to it. Returns the
// handle, or -1 (the stream then stays closed). mode is not used.
int wfile_create(const char* name, int mode);

// Takes n bytes. Returns n when they were taken (also when the stream is
// closed: the bytes are then ignored). A write the file refuses, that
// writes nothing, or that writes only part of a block (as on a full disk)
// closes the stream and returns 0 or -1 (-1 for the partial write); later
// writes are ignored. A negative n or a null buffer takes nothing and
// returns 0.
int wfile_write(int handle, const void* bytes, int n);

// Writes out what the buffer still holds and closes the file. Returns 0, or
// -1 when the file refuses the close or the last block could not be written
// whole.
int wfile_close(int handle);

// Closes the stream without writing anything (the handle is not touched).
// For test fixtures.
void wfile_reset();
