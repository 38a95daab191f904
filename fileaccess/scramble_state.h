// The scrambler's own state, shared by the scrambler, the slots that set the
// scrambled-file flag, and the tests.
#pragma once

#include <cstdint>

#include "fileaccess/scramble.h"

// The counter takes 254 values. A pass descrambles blocks of up to 16 bytes
// and reads the pads of a whole block in one load, so the pad table goes on
// past counter 253 with the values after the wrap.
enum : int { scramble_counter_values = 254, scramble_block = 16 };

struct ScrambleDirection {
    uint8_t key[scramble_key_size];
    uint8_t counter;  // 0 to 253, or 254 just before it starts again at 0
    uint8_t chain;    // the previous stored byte
    // pad[c] = c ^ key[c % 8] for each counter value c, then repeated from
    // counter 0 for one more block; worked out whenever the key is set.
    uint8_t pad[scramble_counter_values + scramble_block];
};

// The counter a call starts from: 254 (or any value past 253 restored from
// outside) is 0.
inline unsigned scramble_start_counter(const ScrambleDirection& d) {
    return d.counter >= scramble_counter_values ? 0u : d.counter;
}

// The counter a call of one byte or more leaves, given the counter of the
// next byte (0 to 253): one that ended a round is kept as 254, as the
// byte-by-byte rule leaves it, and becomes 0 before the next byte.
inline uint8_t scramble_end_counter(unsigned next) {
    return uint8_t(next == 0 ? unsigned(scramble_counter_values) : next);
}

struct ScrambleState {
    ScrambleDirection read;
    ScrambleDirection write;
    int file_flag;  // 1 while slot 0 holds a scrambled file
};

extern ScrambleState scramble_state;

// Drops the cached key so that the next scramble_key() reads the
// environment again.
void scramble_key_forget();

// ---- The descrambling passes ----------------------------------------------
// Each pass descrambles n bytes (source and destination the same buffer or
// apart) from the cursor's place and leaves the cursor at the next byte. The
// cursor's counter is 0 to 253 here; the pad table is a direction's pad.
// descramble_bytes uses the widest pass the processor has; the narrower ones
// stay for processors without it and are tested on every machine.
struct DescrambleCursor {
    unsigned counter;  // 0 to 253
    uint8_t chain;     // the stored byte before the next one
};

using DescramblePass = void (*)(const uint8_t* pad, const uint8_t* source, uint8_t* destination,
                                int n, DescrambleCursor* at);

// One byte at a time.
void descramble_pass_bytes(const uint8_t* pad, const uint8_t* source, uint8_t* destination, int n,
                           DescrambleCursor* at);
// 8 bytes at a time in 64-bit words (on little-endian processors; elsewhere
// one byte at a time).
void descramble_pass_words(const uint8_t* pad, const uint8_t* source, uint8_t* destination, int n,
                           DescrambleCursor* at);
#if defined(__SSE2__)
#define NX_DESCRAMBLE_SSE2 1
// 16 bytes at a time in SSE2 registers.
void descramble_pass_sse2(const uint8_t* pad, const uint8_t* source, uint8_t* destination, int n,
                          DescrambleCursor* at);
#endif
