#include "pageviewer/row_transform.h"

#include "pageviewer/scratch.h"

namespace {

// The 4:1 rule: each nibble of the four input bytes gives one output bit.
uint8_t reduce_quads(const uint8_t* in) {
    uint8_t v = 0;
    for (int i = 0; i < 4; ++i) {
        if (in[i] & 0xF0) v |= uint8_t(0x80 >> (2 * i));
        if (in[i] & 0x0F) v |= uint8_t(0x40 >> (2 * i));
    }
    return v;
}

// The 8:1 rule: each whole input byte gives one output bit.
uint8_t reduce_octets(const uint8_t* in) {
    uint8_t v = 0;
    for (int i = 0; i < 8; ++i) {
        if (in[i]) v |= uint8_t(0x80 >> i);
    }
    return v;
}

} // namespace

void reduce_triples(int16_t output_bytes, uint8_t* output, const uint8_t* input) {
    for (int16_t i = 0; i < output_bytes; ++i, input += 3) {
        const uint8_t in0 = input[0], in1 = input[1], in2 = input[2];
        uint8_t v = 0;
        if (in0 & 0xE0) v |= 0x80;
        if (in0 & 0x1C) v |= 0x40;
        if ((in0 & 0x03) || (in1 & 0x80)) v |= 0x20;
        if (in1 & 0x70) v |= 0x10;
        if (in1 & 0x0E) v |= 0x08;
        if ((in1 & 0x01) || (in2 & 0xC0)) v |= 0x04;
        if (in2 & 0x38) v |= 0x02;
        if (in2 & 0x07) v |= 0x01;
        output[i] |= v;
    }
}

void reduce_row(uint8_t* output, const uint8_t* input, int16_t output_pixels, int16_t factor) {
    const int n = (output_pixels + 7) / 8;
    if (n <= 0) return;
    switch (factor) {
    case 2:
        for (int i = 0; i < n; ++i, input += 2) {
            output[i] |= uint8_t((pair_or_table[input[0]] << 4) | pair_or_table[input[1]]);
        }
        break;
    case 3:
        reduce_triples(int16_t(n), output, input);
        break;
    case 4:
        for (int i = 0; i < n; ++i, input += 4)
            output[i] |= reduce_quads(input);
        break;
    default:
        if (factor <= 1) {
            for (int i = 0; i < n; ++i)
                output[i] = input[i];
        } else {
            for (int i = 0; i < n; ++i, input += 8)
                output[i] |= reduce_octets(input);
        }
        break;
    }
}

void mirror_row(uint8_t* row, int16_t pixels) {
    if (pixels <= 0 || pixels > scratch_row_size * 8) return;
    const int n = (pixels + 7) / 8;
    for (int i = 0; i < n; ++i)
        scratch_row[n - 1 - i] = bit_reverse_table[row[i]];
    const int r = pixels % 8;
    if (r == 0) {
        for (int i = 0; i < n; ++i)
            row[i] = scratch_row[i];
        return;
    }
    // The reversed bytes begin with the 8 - r bits that lay behind the row's
    // last pixel; they are shifted out in the scratch buffer, with a zero
    // byte behind the last one, and only then copied back, so that nothing
    // is written behind the row's last byte.
    const int shift = 8 - r;
    scratch_row[n] = 0;
    for (int i = 0; i < n; ++i) {
        scratch_row[i] = uint8_t(scratch_row[i] << shift | scratch_row[i + 1] >> (8 - shift));
    }
    for (int i = 0; i < n; ++i)
        row[i] = scratch_row[i];
}

void row_to_column(const uint8_t* row, uint8_t* column, int16_t pixels, int16_t column_length) {
    for (int16_t k = 0; k < column_length; ++k)
        column[k] = 0;
    for (int left = pixels; left > 0; left -= 8) {
        const uint8_t b = *row++;
        for (int bit = 7; bit >= 0; --bit)
            *column++ = (b >> bit) & 1 ? 0x80 : 0;
    }
}

void row_to_column_reversed(const uint8_t* row, uint8_t* column, int16_t pixels,
                            int16_t column_length) {
    for (int16_t k = 0; k < column_length; ++k)
        column[k] = 0;
    if (pixels <= 0) return;
    const int n = (pixels + 7) / 8;
    uint8_t* out = column;
    for (int i = n - 1; i >= 0; --i) {
        for (int bit = 0; bit < 8; ++bit)
            *out++ = (row[i] >> bit) & 1 ? 0x80 : 0;
    }
    const int r = pixels % 8;
    if (r != 0) {
        // The first 8 - r bytes came from the bits behind the last pixel.
        const int skip = 8 - r;
        for (int k = 0; k < pixels; ++k)
            column[k] = column[k + skip];
    }
}
