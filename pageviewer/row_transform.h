// Row transforms for zoom and rotation. Rows are 1 bit per pixel, most
// significant bit leftmost, 1 meaning ink. The OR-reduction shrinks a row
// and accumulates several source rows into one output row, so thin lines
// survive a reduction; the mirror reverses a row; the two expansions turn a
// row into a column of bytes (0x80 for a set pixel) that xor_bitmap draws as
// one screen column at one byte per row.
#pragma once

#include <array>
#include <cstdint>

namespace row_transform_detail {

constexpr std::array<uint8_t, 256> make_pair_or_table() {
    std::array<uint8_t, 256> table{};
    for (int b = 0; b < 256; ++b) {
        uint8_t v = 0;
        for (int k = 0; k < 4; ++k) {
            if (b & (3 << (2 * k))) v |= uint8_t(1 << k);
        }
        table[b] = v;
    }
    return table;
}

constexpr std::array<uint8_t, 256> make_bit_reverse_table() {
    std::array<uint8_t, 256> table{};
    for (int b = 0; b < 256; ++b) {
        uint8_t v = 0;
        for (int k = 0; k < 8; ++k) {
            if (b & (1 << k)) v |= uint8_t(0x80 >> k);
        }
        table[b] = v;
    }
    return table;
}

} // namespace row_transform_detail

// Entry b: bit k (k = 0..3) is set when bit 2k or bit 2k + 1 of b is set.
inline constexpr std::array<uint8_t, 256> pair_or_table =
    row_transform_detail::make_pair_or_table();
// Entry b: b with its 8 bits in reverse order.
inline constexpr std::array<uint8_t, 256> bit_reverse_table =
    row_transform_detail::make_bit_reverse_table();

// ORs the reduction of one input row into the output row: (output_pixels +
// 7) / 8 output bytes, each from factor input bytes. Factor 1 (or less)
// copies over the output instead of ORing. Factors 2, 3 and 4 have their own
// rules; any larger factor (only 8 is used) takes eight input bytes per
// output byte.
void reduce_row(uint8_t* output, const uint8_t* input, int16_t output_pixels, int16_t factor);

// The 3:1 step of reduce_row: each output byte is ORed with the 8 bits that
// three input bytes give, each the OR of three neighbouring input pixels.
void reduce_triples(int16_t output_bytes, uint8_t* output, const uint8_t* input);

// Reverses the order of the row's first pixels in place, through the scratch
// row buffer, which therefore must not be the row itself. The bits behind the
// last pixel in its byte become 0; nothing behind that byte is touched. Rows
// longer than the scratch buffer are left as they are.
void mirror_row(uint8_t* row, int16_t pixels);

// Clears column_length bytes of column, then writes one byte per pixel,
// first pixel first, in whole groups of 8: ((pixels + 7) / 8) × 8 bytes.
void row_to_column(const uint8_t* row, uint8_t* column, int16_t pixels, int16_t column_length);

// As row_to_column, last pixel first: column[k] is 0x80 exactly when pixel
// pixels − 1 − k of the row is set.
void row_to_column_reversed(const uint8_t* row, uint8_t* column, int16_t pixels,
                            int16_t column_length);
