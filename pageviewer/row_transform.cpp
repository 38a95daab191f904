#include "pageviewer/row_transform.h"

#include "pageviewer/scratch.h"

namespace {

// The 2:1 rule for 8 input bytes at once, the same as pair_or_table byte by
// byte: the OR of each pixel pair lands on the pair's right bit, and those
// 32 bits are then gathered, most significant first, into 4 output bytes.
void reduce_pairs_of_eight(uint8_t* output, const uint8_t* input) {
    uint64_t x = 0;
    for (int k = 0; k < 8; ++k)
        x = x << 8 | input[k];
    x = (x | x >> 1) & 0x5555555555555555u;
    x = (x | x >> 1) & 0x3333333333333333u;
    x = (x | x >> 2) & 0x0F0F0F0F0F0F0F0Fu;
    x = (x | x >> 4) & 0x00FF00FF00FF00FFu;
    x = (x | x >> 8) & 0x0000FFFF0000FFFFu;
    x = (x | x >> 16) & 0x00000000FFFFFFFFu;
    for (int k = 0; k < 4; ++k)
        output[k] = uint8_t(output[k] | x >> (24 - 8 * k));
}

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

namespace {

// The 3:1 rule split by input byte: the output bits that each of the three
// bytes of a group can set on its own. An output bit is the OR of its input
// bits, so the OR of the three entries is the whole output byte.
struct TripleTables {
    uint8_t first[256], second[256], third[256];
};

constexpr TripleTables make_triple_tables() {
    TripleTables t{};
    for (int b = 0; b < 256; ++b) {
        t.first[b] = uint8_t((b & 0xE0 ? 0x80 : 0) | (b & 0x1C ? 0x40 : 0) | (b & 0x03 ? 0x20 : 0));
        t.second[b] = uint8_t((b & 0x80 ? 0x20 : 0) | (b & 0x70 ? 0x10 : 0) |
                              (b & 0x0E ? 0x08 : 0) | (b & 0x01 ? 0x04 : 0));
        t.third[b] = uint8_t((b & 0xC0 ? 0x04 : 0) | (b & 0x38 ? 0x02 : 0) | (b & 0x07 ? 0x01 : 0));
    }
    return t;
}

constexpr TripleTables triple_tables = make_triple_tables();

} // namespace

void reduce_triples(int16_t output_bytes, uint8_t* output, const uint8_t* input) {
    for (int16_t i = 0; i < output_bytes; ++i, input += 3) {
        const uint8_t in0 = input[0], in1 = input[1], in2 = input[2];
        output[i] = uint8_t(output[i] | triple_tables.first[in0] | triple_tables.second[in1] |
                            triple_tables.third[in2]);
    }
}

void reduce_row(uint8_t* output, const uint8_t* input, int16_t output_pixels, int16_t factor) {
    const int n = (output_pixels + 7) / 8;
    if (n <= 0) return;
    switch (factor) {
    case 2: {
        int i = 0;
        for (; i + 4 <= n; i += 4, input += 8)
            reduce_pairs_of_eight(output + i, input);
        for (; i < n; ++i, input += 2) {
            const uint8_t in0 = input[0], in1 = input[1];
            output[i] = uint8_t(output[i] | (pair_or_table[in0] << 4) | pair_or_table[in1]);
        }
        break;
    }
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
