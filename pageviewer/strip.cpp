/*
 * Gathers bitmap rows or columns and hands them to the current display in batches through its
 * function pointers. Rows collect until the strip is full, columns until one falls in another byte
 * column or has another height. Whoever adds them must flush at the end, or a partly filled strip
 * is never drawn.
 */
#include "pageviewer/strip.h"

#include <cstring>

#include "pageviewer/strip_state.h"
#include "screen/display.h"

RowStrip row_strip;
ColumnStrip column_strip;

namespace {

int16_t strip_bytes(int16_t bytes) {
    if (bytes < 0) return 0;
    return bytes > strip_row_bytes_max ? int16_t(strip_row_bytes_max) : bytes;
}

} // namespace

void strip_reset() {
    std::memset(row_strip.rows, 0, sizeof row_strip.rows);
    row_strip.first_row = 0;
    row_strip.count = 0;
    row_strip.empty = 1;
}

void strip_add(const uint8_t* row, int16_t screen_row, int16_t bytes) {
    bytes = strip_bytes(bytes);
    if (row_strip.empty) {
        row_strip.first_row = screen_row;
        row_strip.count = 0;
        row_strip.empty = 0;
    }
    // The offset is count times bytes, so all rows of one strip, and its flush, need the same byte
    // count.
    std::memcpy(row_strip.rows + row_strip.count * bytes, row, size_t(bytes));
    ++row_strip.count;
    if (row_strip.count >= strip_rows_max) strip_flush(bytes, 15);
}

void strip_flush(int16_t bytes, int16_t attribute) {
    bytes = strip_bytes(bytes);
    if (!row_strip.empty && row_strip.count > 0) {
        // Cleared first, because XOR onto old pixels would mix the two pictures. The column strip
        // does not clear, so it needs a blank view beneath it.
        display.fill_rect(row_strip.first_row, row_strip.count, 0, int16_t(bytes * 8), 0);
        display.xor_bitmap(row_strip.rows, row_strip.first_row, row_strip.count, 0, bytes,
                           attribute);
    }
    row_strip.count = 0;
    row_strip.empty = 1;
}

void column_strip_reset() {
    std::memset(column_strip.bytes, 0, sizeof column_strip.bytes);
    column_strip.byte_column = 0;
    column_strip.rows = 0;
    column_strip.empty = 1;
}

void column_strip_add(const uint8_t* column, int16_t x, int16_t rows) {
    if (x < 0) return;
    if (rows < 1) rows = 1;  // a bitmap of no rows still draws one
    if (rows > column_strip_rows_max) rows = column_strip_rows_max;
    const int16_t byte_column = int16_t(x >> 3);
    ColumnStrip& s = column_strip;
    if (!s.empty && (s.byte_column != byte_column || s.rows != rows)) column_strip_flush(15);
    if (s.empty) {
        std::memset(s.bytes, 0, size_t(rows));
        s.byte_column = byte_column;
        s.rows = rows;
        s.empty = 0;
    }
    // XORed in, as drawing the column on its own would XOR it on.
    const unsigned shift = unsigned(x & 7);
    // For x = 13 the byte column is 1 and the shift 5, so a leading bit 0x80 lands on 0x04.
    for (int k = 0; k < rows; ++k)
        s.bytes[k] = uint8_t(s.bytes[k] ^ (column[k] >> shift));
}

void column_strip_flush(int16_t attribute) {
    ColumnStrip& s = column_strip;
    if (!s.empty) display.xor_bitmap(s.bytes, 0, s.rows, int16_t(s.byte_column * 8), 1, attribute);
    s.empty = 1;
}
