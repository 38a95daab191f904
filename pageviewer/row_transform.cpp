#include "pageviewer/row_transform.h"

#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#define NX_REDUCE_SSSE3 1
#endif

#include "screen/scratch.h"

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

consteval TripleTables make_triple_tables() {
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

#if NX_REDUCE_SSSE3

// The same rules 16 output bytes at a time, on processors with SSSE3 (byte
// shuffles): each input byte's output bits come from two 16-entry tables,
// one for each nibble.
bool has_ssse3() {
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}

// Per nibble of an input byte, the output bits it sets: for 2:1 the pair ORs
// of the nibble's two pixel pairs (the high nibble's already shifted into
// place), for 3:1 (by the byte's place in its group of three) the bits of
// reduce_triples that the nibble's pixels feed.
const int8_t pair_low[16] = {0, 1, 1, 1, 2, 3, 3, 3, 2, 3, 3, 3, 2, 3, 3, 3};
const int8_t pair_high[16] = {0, 4, 4, 4, 8, 12, 12, 12, 8, 12, 12, 12, 8, 12, 12, 12};

consteval int8_t nibble_bits(int n, int mask_a, int bit_a, int mask_b, int bit_b) {
    return int8_t((n & mask_a ? bit_a : 0) | (n & mask_b ? bit_b : 0));
}

struct TripleNibbles {
    int8_t high[3][16], low[3][16];
};

consteval TripleNibbles make_triple_nibbles() {
    TripleNibbles t{};
    for (int n = 0; n < 16; ++n) {
        t.high[0][n] = nibble_bits(n, 0xE, 0x80, 0x1, 0x40); // in0 bits 7-5, 4
        t.low[0][n] = nibble_bits(n, 0xC, 0x40, 0x3, 0x20);  // in0 bits 3-2, 1-0
        t.high[1][n] = nibble_bits(n, 0x8, 0x20, 0x7, 0x10); // in1 bit 7, bits 6-4
        t.low[1][n] = nibble_bits(n, 0xE, 0x08, 0x1, 0x04);  // in1 bits 3-1, 0
        t.high[2][n] = nibble_bits(n, 0xC, 0x04, 0x3, 0x02); // in2 bits 7-6, 5-4
        t.low[2][n] = nibble_bits(n, 0x8, 0x02, 0x7, 0x01);  // in2 bit 3, bits 2-0
    }
    return t;
}

constexpr TripleNibbles triple_nibbles = make_triple_nibbles();

__attribute__((target("ssse3"))) inline __m128i nibble_lookup(__m128i bytes, const int8_t* high,
                                                              const int8_t* low) {
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i h = _mm_and_si128(_mm_srli_epi16(bytes, 4), nibble);
    const __m128i l = _mm_and_si128(bytes, nibble);
    return _mm_or_si128(
        _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(high)), h),
        _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(low)), l));
}

// Shuffles that gather byte 3k + place (k = 0 to 15) of 48 bytes from the
// 16 of them in each of three registers; -1 gives a zero byte.
struct ThirdShuffles {
    alignas(16) int8_t from[3][3][16]; // [place][register][k]
};

consteval ThirdShuffles make_third_shuffles() {
    ThirdShuffles t{};
    for (int place = 0; place < 3; ++place) {
        for (int k = 0; k < 16; ++k) {
            const int at = 3 * k + place;
            for (int r = 0; r < 3; ++r)
                t.from[place][r][k] = at / 16 == r ? int8_t(at % 16) : int8_t(-1);
        }
    }
    return t;
}

constexpr ThirdShuffles third_shuffles = make_third_shuffles();

__attribute__((target("ssse3"))) inline __m128i shuffled(__m128i bytes, const int8_t* order) {
    return _mm_shuffle_epi8(bytes, _mm_load_si128(reinterpret_cast<const __m128i*>(order)));
}

// Byte k of the result is byte 3k + place of the 48 bytes a, b, c.
__attribute__((target("ssse3"))) inline __m128i every_third(__m128i a, __m128i b, __m128i c,
                                                            int place) {
    const auto& from = third_shuffles.from[place];
    return _mm_or_si128(_mm_or_si128(shuffled(a, from[0]), shuffled(b, from[1])),
                        shuffled(c, from[2]));
}

// 3:1 for the first output_bytes / 16 blocks of 16 output bytes; returns the
// output bytes done.
__attribute__((target("ssse3"))) int reduce_triples_ssse3(int output_bytes, uint8_t* output,
                                                          const uint8_t* input) {
    int i = 0;
    for (; i + 16 <= output_bytes; i += 16, input += 48) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(input));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(input + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(input + 32));
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(output + i));
        for (int place = 0; place < 3; ++place) {
            v = _mm_or_si128(v, nibble_lookup(every_third(a, b, c, place),
                                              triple_nibbles.high[place],
                                              triple_nibbles.low[place]));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(output + i), v);
    }
    return i;
}

// 2:1 for the first output_bytes / 16 blocks of 16 output bytes; returns the
// output bytes done. Output byte j is (pair ORs of input byte 2j) << 4 | (pair
// ORs of input byte 2j + 1).
__attribute__((target("ssse3"))) int reduce_pairs_ssse3(int output_bytes, uint8_t* output,
                                                        const uint8_t* input) {
    const __m128i weights = _mm_set1_epi16(0x0110); // 16 for the first byte, 1 for the second
    int i = 0;
    for (; i + 16 <= output_bytes; i += 16, input += 32) {
        const __m128i a = nibble_lookup(_mm_loadu_si128(reinterpret_cast<const __m128i*>(input)),
                                        pair_high, pair_low);
        const __m128i b = nibble_lookup(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(input + 16)), pair_high, pair_low);
        const __m128i packed =
            _mm_packus_epi16(_mm_maddubs_epi16(a, weights), _mm_maddubs_epi16(b, weights));
        __m128i* out = reinterpret_cast<__m128i*>(output + i);
        _mm_storeu_si128(out, _mm_or_si128(_mm_loadu_si128(out), packed));
    }
    return i;
}

#endif

} // namespace

void reduce_triples(int16_t output_bytes, uint8_t* output, const uint8_t* input) {
#if NX_REDUCE_SSSE3
    if (has_ssse3() && output_bytes >= 16) {
        const int done = reduce_triples_ssse3(output_bytes, output, input);
        // The bytes left are one more block that ends with the row's last:
        // the bytes it shares with the block before are ORed with the same
        // values once more, which leaves them as they are.
        if (done < output_bytes) {
            const int last = output_bytes - 16;
            reduce_triples_ssse3(16, output + last, input + 3 * last);
        }
        return;
    }
#endif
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
#if NX_REDUCE_SSSE3
        if (has_ssse3() && n >= 16) {
            // The bytes left as one more block that ends with the row's last,
            // as for the triples.
            if (reduce_pairs_ssse3(n, output, input) < n) {
                reduce_pairs_ssse3(16, output + (n - 16), input + 2 * (n - 16));
            }
            break;
        }
#endif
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
