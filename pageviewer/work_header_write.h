// Writing the 13-byte header of the work-file format (see work_header.h):
// the reduced copies of the multi-page viewer are written with it.
#pragma once

#include <cstdint>

// Writes to the file as write(file, bytes, n) does, returning what the write
// reports (vfile_write for the work-file builder).
using work_write_routine = int (*)(int file, const void* bytes, int n);

// Writes "workfile", bytes per row and row count (16 bits each, little-
// endian) and the last byte, in that order. Returns 1 when every write took
// all its bytes, else 0.
int write_work_header(int file, int16_t bytes_per_row, int16_t row_count, uint8_t last_byte,
                      work_write_routine write);
