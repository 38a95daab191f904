// The descrambling passes. Each plain byte depends only on its own stored
// byte, the stored byte before it and its counter:
//     plain[i] = stored[i] ^ stored[i - 1] ^ pad[counter of i]
// so a block of bytes is descrambled at once: the stored bytes, the same
// bytes moved up by one with the chain coming in at the bottom, and the
// block's pads read from the table in one load. The state lives in locals
// for the whole pass; each block's stored bytes are loaded before its plain
// bytes are stored, so the pass also works in place.
#include <bit>
#include <cstdint>
#include <cstring>

#include "fileaccess/scramble_state.h"

#if NX_DESCRAMBLE_SSE2
#include <emmintrin.h>
#endif

namespace {

// The counter after a block of n bytes from counter (0 to 253): blocks are at
// most 16 bytes, so one subtraction wraps it.
inline unsigned advanced(unsigned counter, unsigned n) {
    counter += n;
    return counter >= unsigned(scramble_counter_values) ? counter - scramble_counter_values
                                                        : counter;
}

}  // namespace

void descramble_pass_bytes(const uint8_t* pad, const uint8_t* source, uint8_t* destination, int n,
                           DescrambleCursor* at) {
    unsigned counter = at->counter;
    uint8_t chain = at->chain;
    for (int i = 0; i < n; ++i) {
        const uint8_t stored = source[i];
        destination[i] = uint8_t(stored ^ chain ^ pad[counter]);
        chain = stored;
        counter = advanced(counter, 1);
    }
    at->counter = counter;
    at->chain = chain;
}

void descramble_pass_words(const uint8_t* pad, const uint8_t* source, uint8_t* destination, int n,
                           DescrambleCursor* at) {
    if constexpr (std::endian::native != std::endian::little) {
        descramble_pass_bytes(pad, source, destination, n, at);
        return;
    }
    unsigned counter = at->counter;
    // Byte 7 of a word is its last byte: the chain of the next word.
    uint64_t last = uint64_t(at->chain) << 56;
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t stored = 0;
        uint64_t pads = 0;
        std::memcpy(&stored, source + i, 8);
        std::memcpy(&pads, pad + counter, 8);
        const uint64_t plain = stored ^ (stored << 8 | last >> 56) ^ pads;
        std::memcpy(destination + i, &plain, 8);
        last = stored;
        counter = advanced(counter, 8);
    }
    DescrambleCursor rest{counter, uint8_t(last >> 56)};
    descramble_pass_bytes(pad, source + i, destination + i, n - i, &rest);
    *at = rest;
}

#if NX_DESCRAMBLE_SSE2
void descramble_pass_sse2(const uint8_t* pad, const uint8_t* source, uint8_t* destination, int n,
                          DescrambleCursor* at) {
    unsigned counter = at->counter;
    // Byte 15 of a block is its last byte: the chain of the next block.
    __m128i last = _mm_set1_epi8(char(at->chain));
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i stored = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        const __m128i before = _mm_or_si128(_mm_slli_si128(stored, 1), _mm_srli_si128(last, 15));
        const __m128i pads = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pad + counter));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + i),
                         _mm_xor_si128(_mm_xor_si128(stored, before), pads));
        last = stored;
        counter = advanced(counter, 16);
    }
    DescrambleCursor rest{counter, uint8_t(unsigned(_mm_extract_epi16(last, 7)) >> 8)};
    descramble_pass_words(pad, source + i, destination + i, n - i, &rest);
    *at = rest;
}
#endif
