// DCX page access: finds the pages of a DCX file (a page table followed by
// one PCX image per page), reads a page's PCX header and decodes its rows one
// after the other through a small run-length decoder with a 100-byte read
// buffer. The decoder's place can be remembered (tell_page_row with
// page_row_index) and returned to (seek_page_row) at row boundaries; the
// multi-page viewer uses that to scroll back, the work-file builder to share
// the decoder with the viewer.
//
// The file is read through a file slot, so a scrambled file looks plain here.
// Delivered pixels are the complement of the stored bits: 1 means ink.
#pragma once

#include <cstdint>

enum : int32_t { dcx_magic_number = 987654321 }; // bytes B1 68 DE 3A

enum : int {
    dcx_max_pages = 1024,
    page_header_size = 128,
    page_read_buffer_size = 100,
    page_row_buffer_size = 250, // bytes: rows are delivered up to 2000 pixels wide
    page_run_block = 64,        // bytes a run code can stand for, and more
    page_read_spare = 32,       // bytes the decoder may look at behind the read buffer
};

// The one page decoder: there is only ever one DCX page being decoded.
struct PageDecoder {
    int16_t row_index;  // rows consumed since open_dcx_page or the last seek_page_row
    uint16_t row_width; // stored row width in bytes (NPlanes × BytesPerLine)
    int16_t kept_width; // bytes of each row that are delivered, at most 250
    int16_t row_count;  // rows of the current page
    int16_t undecoded;  // bytes of the read buffer not yet decoded (its last bytes)
    int16_t fill;       // of those, how many are zero fill behind the end of the data
    // The 100 bytes of raw data, and spare bytes behind them that are never
    // filled: the decoder looks at the data 32 bytes at a time and ignores
    // what it sees behind the last one. Both buffers start on a cache line:
    // where the linker happened to put them otherwise, the decoder's loads
    // and block stores could run a third slower from one build to another.
    alignas(64) uint8_t read_buffer[page_read_buffer_size + page_read_spare];
    // Spare bytes behind the row: a row that does not start on a byte is
    // lined up by reading one byte past its last, and the decoder stores
    // each code as a whole block of page_run_block bytes, of which only the
    // code's own count is kept.
    alignas(64) uint8_t row_buffer[page_row_buffer_size + page_run_block];
};

// Clears the decoder (no page open, nothing buffered). For test fixtures.
void page_decoder_reset();

// 1 when the file in the slot starts with the DCX magic, else 0. Called right
// after the slot was opened; leaves the slot at offset 0.
int is_dcx_file(int slot);

// Number of non-zero entries at the head of the page table, 0 to 1024; 0 when
// the file is not a DCX file.
int16_t dcx_page_count(int slot);

// Positions the slot at the page's row data and resets the decoder for that
// page. row_width receives the delivered row width in bytes (at most 250),
// row_count the number of rows (0 for a page that is refused). A page number
// outside 0 to 1023 is refused.
void open_dcx_page(int slot, int16_t page, int16_t* row_width, int16_t* row_count);

// Reads the 128-byte PCX header at the slot's position and sets up the
// decoder from it (row index 0). Part of open_dcx_page. Two kinds of page do
// not fit the decoder and are handled here:
// - a header that cannot be read whole refuses the page: 0 rows of 0 bytes,
//   so every row read comes back as all ink;
// - a row wider than the 250-byte row buffer is cut: each stored row is still
//   decoded whole, so the next one starts in its place, but only its first
//   250 bytes (2000 pixels) are kept and delivered.
// Ymax below Ymin, or more than 32767 rows, gives a page of 0 rows.
void read_page_header(int slot, int16_t* row_width, int16_t* row_count);

// Consumes the next row of the page and delivers count pixels of it from
// first_pixel on (fewer when the row ends first), complemented; returns the
// number delivered. After the last row, (count + 7) / 8 bytes of 0xFF (all
// ink) are stored instead. Bits behind the delivered pixels in their last
// byte are 0; no byte behind that one is written.
int16_t read_page_row(int slot, uint8_t* destination, int16_t count, int16_t first_pixel);

// Moves the last `undecoded` bytes of the buffer to its front, reads the rest
// from the slot behind them and fills whatever the read did not deliver with
// zero bytes. Returns the new undecoded count, size.
int16_t top_up_buffer(int slot, uint8_t* buffer, int16_t size, int16_t undecoded);

// The run-length primitive: decodes codes from source (available bytes) into
// destination until wanted bytes were produced. The first code is decoded
// whenever a whole one is available, each further one only while more than 2
// bytes remain, so a two-byte code is never split across a refill. A run
// that reaches past the row's end is cut there. Returns the bytes produced;
// consumed receives the bytes consumed.
int16_t unpack_runs(uint8_t* destination, const uint8_t* source, int16_t* consumed,
                    int16_t* produced, int16_t available, int16_t wanted);

// The file position of the next undecoded byte, to be remembered together
// with page_row_index at a row boundary. Zero bytes that stand in for data
// behind the end of the file are not counted: they were never read, so the
// position is then the end of the file.
void tell_page_row(int slot, int32_t* position);

// Returns the decoder to a remembered place: the row index is set and the
// slot seeks to the position; the read buffer is emptied.
void seek_page_row(int slot, int32_t position, int16_t row_index);

void page_row_index(int16_t* index);

// 1 when every row of the page has been consumed.
int page_at_end();
