// Writing DCX files: a page table (the magic 987654321 and 1024 page
// offsets, ended by the first zero entry) followed by one two-colour PCX
// image per page (128-byte header, then run-length encoded rows). Used by the
// program dcxmake and directly by tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum : int {
    dcx_magic = 987654321,
    dcx_table_entries = 1024,
    dcx_first_page_offset = 4 + 4 * dcx_table_entries,   // 4100
    pcx_header_size = 128,
};

// A 1-bit page: one byte per pixel, 1 = ink (black), 0 = paper (white).
struct BitPage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> ink;
};

// BytesPerLine of a page: whole bytes for the width, rounded up to an even
// count as PCX requires.
int pcx_bytes_per_line(int width);

// The 128-byte header of a two-colour PCX page of this size.
std::vector<uint8_t> pcx_header(int width, int height);

// One scan line (bytes_per_line stored bytes) run-length encoded as PCX
// writers do: runs of 1 to 63 as 0xC0 | count, value; a single byte below
// 0xC0 as itself. Each line is encoded on its own.
std::vector<uint8_t> pcx_encode_line(const uint8_t* line, int bytes_per_line);

// A page's stored rows: in a two-colour PCX a set bit is white, so ink is
// stored as 0; the bits behind the width are white.
std::vector<uint8_t> pcx_stored_line(const BitPage& page, int y);

// The PCX image of one page: header and encoded rows.
std::vector<uint8_t> pcx_page(const BitPage& page);

// The whole DCX file of 1 to 1024 pages. False (and a message) for no pages
// or too many, or a page wider than a PCX line can describe.
bool encode_dcx(const std::vector<BitPage>& pages, std::vector<uint8_t>* out, std::string* error);

// Reading the page images dcxmake accepts: PBM (P1 plain or P4 raw, 1 =
// black) or PNG (any kind; grey values below the threshold are ink).
bool read_pbm(const std::string& path, BitPage* page, std::string* error);
bool read_png_page(const std::string& path, int threshold, BitPage* page, std::string* error);
// By the file's first bytes: "P1"/"P4" is PBM, the PNG signature is PNG.
bool read_page_image(const std::string& path, int threshold, BitPage* page, std::string* error);
// The value of a --threshold= option, 1 to 256; false (and a message) for
// anything else.
bool parse_threshold(const std::string& value, int* threshold, std::string* error);
