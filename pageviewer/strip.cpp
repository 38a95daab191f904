#include "pageviewer/strip.h"

#include <cstring>

#include "pageviewer/strip_state.h"
#include "screen/display.h"

RowStrip row_strip;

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
    std::memcpy(row_strip.rows + row_strip.count * bytes, row, size_t(bytes));
    ++row_strip.count;
    if (row_strip.count >= strip_rows_max) strip_flush(bytes, 15);
}

void strip_flush(int16_t bytes, int16_t attribute) {
    bytes = strip_bytes(bytes);
    if (!row_strip.empty && row_strip.count > 0) {
        display.fill_rect(row_strip.first_row, row_strip.count, 0, int16_t(bytes * 8), 0);
        display.xor_bitmap(row_strip.rows, row_strip.first_row, row_strip.count, 0, bytes,
                           attribute);
    }
    row_strip.count = 0;
    row_strip.empty = 1;
}
