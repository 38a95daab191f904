// Writing work files, the uncompressed 1-bit image files the single-image
// viewer shows: the 13-byte header ("workfile", bytes per row, row count,
// and a last byte written as 1) and the rows top to bottom, 1 bit per pixel
// with 1 meaning ink. Used by the program workmake and directly by tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/dcx_writer.h"

enum : int {
    work_file_header_size = 13,
    work_file_row_bytes_max = 300, // 2400 pixels
    work_file_rows_max = 0x7FFF,   // the row count is a signed 16-bit number
};

// The stored rows of a page: (width + 7) / 8 bytes per row; the bits behind
// the width are paper.
std::vector<uint8_t> work_rows(const BitPage& page);

// The whole work file of a page. False (and a message) for a page without
// pixels, wider than 2400 pixels or taller than 32767 rows.
bool encode_work_file(const BitPage& page, std::vector<uint8_t>* out, std::string* error);

// A work file from raw parts, for tests that need headers the encoder would
// never write: the tag, the two numbers and the last byte as given.
std::vector<uint8_t> work_file_bytes(const char* tag, int16_t bytes_per_row, int16_t row_count,
                                     uint8_t last_byte, const std::vector<uint8_t>& rows);
