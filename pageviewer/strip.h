// The row strip: upright painting collects up to 8 consecutive screen rows
// and draws them with one clear and one bitmap call.
#pragma once

#include <cstdint>

enum : int {
    strip_rows_max = 8,
    strip_row_bytes_max = 130,
};

struct RowStrip {
    uint8_t rows[strip_rows_max * strip_row_bytes_max];
    int16_t first_row; // screen row of rows[0]
    int16_t count;     // rows held
    uint8_t empty;     // 1 when nothing is held
};

// Empties the strip. Also the reset for test fixtures.
void strip_reset();

// Adds a row of bytes bytes for the screen row (rows are added in consecutive
// screen order). A full strip is drawn at once with attribute 15. Rows wider
// than a strip row are cut to it.
void strip_add(const uint8_t* row, int16_t screen_row, int16_t bytes);

// Draws what the strip holds, if anything: the rows are cleared (attribute 0)
// across bytes × 8 pixels, then the rows are XORed on in the attribute.
// Then the strip is empty.
void strip_flush(int16_t bytes, int16_t attribute);
