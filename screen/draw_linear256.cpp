// The 256-colour mode: one byte per pixel from the layout's segment, width
// bytes per row.
#include "screen/draw.h"
#include "screen/draw_clip.h"
#include "screen/platform.h"

using namespace draw_detail;

namespace {

int row_limit() {
    return window_row_limit(linear256_layout.height, linear256_layout.segment,
                            linear256_layout.width);
}

}  // namespace

// The background nibble in both halves of the byte: 0x70 fills with 0x77.
void linear256_fill_rect(int16_t y, int16_t rows, int16_t x, int16_t width, int16_t attribute) {
    const uint8_t fill = uint8_t(((attribute >> 4) & 0x0F) | (attribute & 0xF0));
    RowRange range;
    int first = 0, count = 0;
    if (!clip_rows(y, rows, row_limit(), &range) ||
        !clip_columns(x, width, linear256_layout.width, &first, &count)) {
        return;
    }
    const uint16_t segment = linear256_layout.segment;
    const int stride = linear256_layout.width;
    int offset = range.first * stride + first;
    for (int r = 0; r < range.count; ++r, offset += stride) {
        for (int i = 0; i < count; ++i) {
            poke_byte(segment, uint16_t(offset + i), fill);
        }
    }
}

// Pixel by pixel, bytes_per_row x 8 pixels per row: a set bit XORs the
// screen byte with the attribute byte.
void linear256_xor_bitmap(const uint8_t* source, int16_t y, int16_t rows, int16_t x,
                          int16_t bytes_per_row, int16_t attribute) {
    const uint8_t value = uint8_t(attribute);
    RowRange range;
    if (source == nullptr || bytes_per_row <= 0 || !clip_rows(y, rows, row_limit(), &range)) {
        return;
    }
    const uint16_t segment = linear256_layout.segment;
    const int stride = linear256_layout.width;
    const uint8_t* row = source + range.skipped * bytes_per_row;
    int offset = range.first * stride;
    for (int r = 0; r < range.count; ++r, offset += stride, row += bytes_per_row) {
        for (int i = 0; i < bytes_per_row * 8; ++i) {
            const int column = x + i;
            if ((row[i >> 3] & (0x80 >> (i & 7))) == 0 || column < 0 || column >= stride) {
                continue;
            }
            const uint16_t at = uint16_t(offset + column);
            poke_byte(segment, at, uint8_t(peek_byte(segment, at) ^ value));
        }
    }
}
