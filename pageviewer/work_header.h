// The work-file format: every image the single-image viewer shows, the format
// program's result and the reduced copies of the multi-page viewer alike.
//
//   offset 0   8 bytes   "workfile", no terminator
//   offset 8   16 bits   bytes per row, 1 to 300
//   offset 10  16 bits   row count, 0 or more
//   offset 12  8 bits    written as 1; a reader accepts 0 to 8 and ignores it
//   offset 13            the rows, top row first, bytes per row each, not
//                        compressed; 1 bit per pixel, most significant bit
//                        leftmost, 1 meaning ink
//
// Numbers are little-endian.
#pragma once

#include <cstdint>

enum : int {
    work_tag_length = 8,
    work_header_bytes = 13,
    work_row_bytes_max = 300,
    work_last_byte_max = 8,
};

// The text that opens every work file.
extern const char work_tag[work_tag_length + 1];

// Reads from the file as read(file, destination, n) does, returning the bytes
// delivered (vfile_read for the viewers).
using work_read_routine = int (*)(int file, void* destination, int n);

// Reads the 13-byte header at the file's position. Returns 1 when it is a
// work header (the tag, 1 to 300 bytes per row, a row count that is not
// negative, a last byte of at most 8, and all 13 bytes there), else 0. The
// three numbers are passed back either way, as far as they were read.
int read_work_header(int file, int16_t* bytes_per_row, int16_t* row_count, int16_t* last_byte,
                     work_read_routine read);

// 13: where the rows begin.
int work_header_size();
