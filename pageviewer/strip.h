// The row strip: upright painting collects up to 8 consecutive screen rows
// and draws them with one clear and one bitmap call. The column strip:
// turned painting collects the up to 8 screen columns that share one byte
// of every screen row and draws them with one bitmap call, so each screen
// byte of a turned view is drawn once, not once for each of its pixels.
#pragma once

#include <cstdint>

enum : int {
    strip_rows_max = 8,
    strip_row_bytes_max = 130,
    column_strip_rows_max = 800, // the tallest view column: 100 bytes of pixels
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

struct ColumnStrip {
    uint8_t bytes[column_strip_rows_max]; // one screen byte per row
    int16_t byte_column;                  // the screen byte (x / 8) of the columns held
    int16_t rows;                         // rows of the columns held
    uint8_t empty;                        // 1 when nothing is held
};

// Empties the column strip. Also the reset for test fixtures.
void column_strip_reset();

// Adds a column of column bytes (0x80 for a set pixel, 0 for a clear one, as
// the row transforms write them) for screen column x, rows rows from the top
// of the screen: its pixels are XORed into bit 7 - (x AND 7) of the bytes. A
// column in another screen byte, or of another length, first draws what the
// strip holds. Columns left of the screen are not drawn; columns longer than
// the strip are cut to it.
void column_strip_add(const uint8_t* column, int16_t x, int16_t rows);

// Draws what the column strip holds, if anything: one bitmap one byte wide
// XORed on in the attribute from the top of the screen at the strip's byte.
// The pixels are those that XORing each column on its own, one byte per row
// at its x, would give in every layout (a column byte of 0x80 shifted right
// by x AND 7 keeps within its screen byte). Then the strip is empty.
void column_strip_flush(int16_t attribute);
