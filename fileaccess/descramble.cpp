// Descrambling, the reading direction of the scrambler. Each plain byte
// depends only on its own stored byte, the stored byte before it and its
// counter:
//     plain[i] = stored[i] ^ stored[i - 1] ^ pad[counter of i]
// so a block of bytes is descrambled at once: the stored bytes, the same
// bytes moved up by one with the chain coming in at the bottom, and the
// block's pads read from the table in one load. The blocks of one counter
// round read the pad table straight on (it goes on past counter 253 with the
// values after the wrap); the counter is worked out again once a round. The
// state lives in locals for the whole call; each block's stored bytes are
// loaded before its plain bytes are stored, so descrambling also works in
// place.
#include <bit>
#include <cstdint>
#include <cstring>

#include "fileaccess/scramble.h"
#include "fileaccess/scramble_state.h"

#if NX_DESCRAMBLE_SSE2
#include <emmintrin.h>
#endif

namespace {

constexpr unsigned round_length = scramble_counter_values;

// The blocks of `width` bytes that start in the counter round: from counter
// on, the last one reaching at most width - 1 bytes into the next round.
inline int blocks_in_round(unsigned counter, int width) {
    return int((round_length - counter + unsigned(width) - 1) / unsigned(width));
}

// The counter after `blocks` blocks of `width` bytes, at most one round on.
inline unsigned counter_after(unsigned counter, int blocks, int width) {
    counter += unsigned(blocks * width);
    return counter >= round_length ? counter - round_length : counter;
}

inline DescrambleCursor run_bytes(const uint8_t* pad, const uint8_t* source, uint8_t* destination,
                                  int n, DescrambleCursor at) {
    unsigned counter = at.counter;
    uint8_t chain = at.chain;
    for (int i = 0; i < n; ++i) {
        const uint8_t stored = source[i];
        destination[i] = uint8_t(stored ^ chain ^ pad[counter]);
        chain = stored;
        counter = counter + 1 == round_length ? 0 : counter + 1;
    }
    return {counter, chain};
}

// 8 bytes at a time on little-endian processors, where byte 7 of a word is
// its last byte, the chain of the next word.
inline DescrambleCursor run_words(const uint8_t* pad, const uint8_t* source, uint8_t* destination,
                                  int n, DescrambleCursor at) {
    if constexpr (std::endian::native != std::endian::little) {
        return run_bytes(pad, source, destination, n, at);
    }
    unsigned counter = at.counter;
    uint64_t last = uint64_t(at.chain) << 56;
    int i = 0;
    while (n - i >= 8) {
        const int left = (n - i) / 8;
        const int round = blocks_in_round(counter, 8);
        const int blocks = left < round ? left : round;
        const uint8_t* pads = pad + counter;
        for (int b = 0; b < blocks; ++b, i += 8, pads += 8) {
            uint64_t stored = 0;
            uint64_t p = 0;
            std::memcpy(&stored, source + i, 8);
            std::memcpy(&p, pads, 8);
            const uint64_t plain = stored ^ (stored << 8 | last >> 56) ^ p;
            std::memcpy(destination + i, &plain, 8);
            last = stored;
        }
        counter = counter_after(counter, blocks, 8);
    }
    return run_bytes(pad, source + i, destination + i, n - i, {counter, uint8_t(last >> 56)});
}

#if NX_DESCRAMBLE_SSE2
// 16 bytes at a time; byte 15 of a block is its last byte, the chain of the
// next block. In place, the byte before a block is gone once the block
// before it is stored, so it is shifted in from that block's stored bytes.
inline DescrambleCursor run_sse2_in_place(const uint8_t* pad, const uint8_t* source,
                                          uint8_t* destination, int n, DescrambleCursor at) {
    unsigned counter = at.counter;
    __m128i last = _mm_set1_epi8(char(at.chain));
    int i = 0;
    while (n - i >= 16) {
        const int left = (n - i) / 16;
        const int round = blocks_in_round(counter, 16);
        const int blocks = left < round ? left : round;
        const uint8_t* pads = pad + counter;
        for (int b = 0; b < blocks; ++b, i += 16, pads += 16) {
            const __m128i stored = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
            const __m128i before =
                _mm_or_si128(_mm_slli_si128(stored, 1), _mm_srli_si128(last, 15));
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pads));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + i),
                             _mm_xor_si128(_mm_xor_si128(stored, before), p));
            last = stored;
        }
        counter = counter_after(counter, blocks, 16);
    }
    const uint8_t chain = uint8_t(unsigned(_mm_extract_epi16(last, 7)) >> 8);
    return run_words(pad, source + i, destination + i, n - i, {counter, chain});
}

inline __m128i plain_block(const uint8_t* stored_bytes, const uint8_t* pads) {
    const __m128i stored = _mm_loadu_si128(reinterpret_cast<const __m128i*>(stored_bytes));
    const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(stored_bytes - 1));
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pads));
    return _mm_xor_si128(_mm_xor_si128(stored, before), p);
}

// Into a buffer apart from the source (n >= 16): the stored bytes stay, so
// every block after the first reads the bytes before it straight from the
// source, and the last bytes short of a block are done as one more block
// ending with them, over bytes already done, which it gives the same values.
inline DescrambleCursor run_sse2_apart(const uint8_t* pad, const uint8_t* source,
                                       uint8_t* destination, int n, DescrambleCursor at) {
    unsigned counter = at.counter;
    {
        const __m128i stored = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source));
        const __m128i before =
            _mm_or_si128(_mm_slli_si128(stored, 1), _mm_cvtsi32_si128(int(at.chain)));
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pad + counter));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destination),
                         _mm_xor_si128(_mm_xor_si128(stored, before), p));
        counter = counter_after(counter, 1, 16);
    }
    int i = 16;
    while (n - i >= 16) {
        const int left = (n - i) / 16;
        const int round = blocks_in_round(counter, 16);
        const int blocks = left < round ? left : round;
        const uint8_t* pads = pad + counter;
        for (int b = 0; b < blocks; ++b, i += 16, pads += 16) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + i),
                             plain_block(source + i, pads));
        }
        counter = counter_after(counter, blocks, 16);
    }
    if (i < n) {
        // The block ending at n starts 16 - (n - i) bytes back, its counter
        // as far back.
        const unsigned back = unsigned(16 - (n - i));
        const unsigned from = counter >= back ? counter - back : counter + round_length - back;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + n - 16),
                         plain_block(source + n - 16, pad + from));
        counter = counter_after(counter, 1, n - i);
    }
    return {counter, source[n - 1]};
}

inline DescrambleCursor run_sse2(const uint8_t* pad, const uint8_t* source, uint8_t* destination,
                                 int n, DescrambleCursor at) {
    const auto from = reinterpret_cast<uintptr_t>(source);
    const auto to = reinterpret_cast<uintptr_t>(destination);
    const bool apart = to + unsigned(n) <= from || from + unsigned(n) <= to;
    return apart && n >= 16 ? run_sse2_apart(pad, source, destination, n, at)
                            : run_sse2_in_place(pad, source, destination, n, at);
}
#endif

}  // namespace

void descramble_pass_bytes(const uint8_t* pad, const uint8_t* source, uint8_t* destination, int n,
                           DescrambleCursor* at) {
    *at = run_bytes(pad, source, destination, n, *at);
}

void descramble_pass_words(const uint8_t* pad, const uint8_t* source, uint8_t* destination, int n,
                           DescrambleCursor* at) {
    *at = run_words(pad, source, destination, n, *at);
}

#if NX_DESCRAMBLE_SSE2
void descramble_pass_sse2(const uint8_t* pad, const uint8_t* source, uint8_t* destination, int n,
                          DescrambleCursor* at) {
    *at = run_sse2(pad, source, destination, n, *at);
}
#endif

void descramble_bytes(const uint8_t* source, uint8_t* destination, int n) {
    if (n <= 0) {
        return;
    }
    ScrambleDirection& d = scramble_state.read;
    const DescrambleCursor from{scramble_start_counter(d), d.chain};
#if NX_DESCRAMBLE_SSE2
    const DescrambleCursor to = run_sse2(d.pad, source, destination, n, from);
#else
    const DescrambleCursor to = run_words(d.pad, source, destination, n, from);
#endif
    d.counter = scramble_end_counter(to.counter);
    d.chain = to.chain;
}
