// The capture reader: recognises a capture file, loads its leading records
// into the stores of capture_state.h and delivers its content one row at a
// time, graphics plane rows or text rows.
//
// A capture is a stream of records, each a 4-byte head (word type, word body
// length) and its body. Graphics rows are compressed twice over: a row equal
// to one of the last four packed rows is stored as a reference to it (repeat
// row), every other row is run-length encoded with 0xF7 as the run escape
// (packed row). The capture is read through file slot 0, so a scrambled or
// windowed capture reads exactly like a plain one.
#pragma once

#include <cstdint>

// Record types.
enum : int16_t {
    record_header = 0,
    record_state = 1,
    record_colour_map = 2,
    record_palette = 3,
    record_dac = 4,
    record_repeat_row = 10,
    record_packed_row = 30,
    record_end_of_rows = 31,   // reserved; taken as the end of the row data
    record_text_row = 40,
};

constexpr int record_head_size = 4;
constexpr int capture_row_bytes_max = 200;   // one plane row, unpacked
constexpr int capture_row_pixels_max = capture_row_bytes_max * 8;
constexpr int packed_row_max = 404;          // packed data of one row
constexpr int text_row_bytes_max = 404;      // 202 cells
constexpr int row_history_entries = 4;

// The last four packed rows, kept by the reader exactly as a writer keeps
// them, so that a repeat-row record can name the entry that holds its row.
struct RowHistoryEntry {
    uint16_t checksum;
    int16_t length;   // bytes of the stored row
};

struct RowHistory {
    // One spare byte behind each row: delivering bits from an offset reads
    // the byte after the last one it uses.
    uint8_t rows[row_history_entries][capture_row_bytes_max + 1];
    RowHistoryEntry entries[row_history_entries];
    int16_t next;     // entry that the next packed row goes into, 0 to 3
};

// A block of 1-bit rows lying one after the other in a buffer.
struct RowBlock {
    int16_t row_count;
    int16_t pixels_per_row;
    int16_t bytes_per_row;   // (pixels per row + 7) / 8
    uint8_t* buffer;         // set by the caller
};

// The reader's state: the slot the capture is open in (-1 when none) and the
// row history of the capture being read.
struct CaptureReader {
    int slot;
    RowHistory history;
};

// Opens the file in a slot and tells whether it is a capture: its first
// record head is type 0 with length 82. The capture slot then stands at the
// first byte of the file; otherwise no slot stays open. Clears the row
// history either way.
bool capture_open(const char* name);

// Reads the header, state, colour map, palette and DAC records into their
// stores and leaves the slot at the first content record. Always true.
bool read_leading_records();

// Reads up to max_rows plane rows of the given pixel width into the block's
// buffer (which must hold max_rows × bytes per row bytes) and sets the block's
// row count, pixels and bytes per row. True when at least one row was read.
bool read_capture_rows(RowBlock* block, int pixels, int max_rows);

// Reads the next row record from the slot and delivers count pixels of it,
// from pixel first on, into destination (bit 0 of the destination's first
// byte onwards). Returns the pixels delivered; 0 means no row (end of the
// file, a short or reserved record, or an unknown record type, which is
// reported on the message line).
int read_capture_row(int slot, uint8_t* destination, int count, int first, RowHistory* history);
// The same for the capture open in the reader, with the reader's own history.
int read_open_capture_row(uint8_t* destination, int count, int first);

// Reads the next text-row record into the cell buffer (at least 404 bytes)
// and returns its cells; 0 means no row.
int read_text_row(uint8_t* buffer);

// Closes the capture slot.
void capture_close();

// Run-length decodes n packed bytes into destination, which holds
// capture_row_bytes_max bytes; returns the bytes written.
int unpack_row(uint8_t* destination, const uint8_t* source, int n);

// No capture open, history cleared. For test fixtures (after the slots were
// reset, since it does not close the slot).
void capture_reader_reset();
