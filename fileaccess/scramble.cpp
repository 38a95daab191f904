// The two directions of the scrambler and the viewer-wide scrambled-file flag.
#include "fileaccess/scramble.h"

#include <cstring>

#include "fileaccess/scramble_state.h"

ScrambleState scramble_state;

namespace {

// The counter takes the 254 values 0 to 253; a counter of 254 left over from
// the previous call starts again at 0 before the next byte.
constexpr uint8_t counter_limit = 253;

void set_key(ScrambleDirection* d, const uint8_t* key) {
    std::memcpy(d->key, key, scramble_key_size);
    d->counter = 0;
    d->chain = 0;
    for (int i = 0; i < int(sizeof d->pad); ++i) {
        const int c = i % scramble_counter_values;
        d->pad[i] = uint8_t(c ^ d->key[c % scramble_key_size]);
    }
}

// The counter a call starts from: 254 (or any value past 253 restored from
// outside) is 0.
unsigned start_counter(const ScrambleDirection& d) {
    return d.counter > counter_limit ? 0u : d.counter;
}

// The counter a call of n >= 1 bytes leaves: one that ended a round is kept
// as 254, as the byte-by-byte rule leaves it, and becomes 0 before the next
// byte.
uint8_t end_counter(unsigned next) {
    return uint8_t(next == 0 ? counter_limit + 1 : next);
}

#if NX_DESCRAMBLE_SSE2
constexpr DescramblePass widest_pass = descramble_pass_sse2;
#else
constexpr DescramblePass widest_pass = descramble_pass_words;
#endif

}  // namespace

void scramble_set_write_key(const uint8_t* key) {
    set_key(&scramble_state.write, key);
}

void scramble_set_read_key(const uint8_t* key) {
    set_key(&scramble_state.read, key);
}

void scramble_bytes(const uint8_t* source, uint8_t* destination, int n) {
    if (n <= 0) {
        return;
    }
    // Each stored byte is the chain of the next, so the writing direction
    // goes byte by byte, with its state in locals.
    ScrambleDirection& d = scramble_state.write;
    const uint8_t* pad = d.pad;
    unsigned counter = start_counter(d);
    uint8_t chain = d.chain;
    for (int i = 0; i < n; ++i) {
        chain = uint8_t(source[i] ^ pad[counter] ^ chain);
        destination[i] = chain;
        counter = counter == counter_limit ? 0 : counter + 1;
    }
    d.counter = end_counter(counter);
    d.chain = chain;
}

void descramble_bytes(const uint8_t* source, uint8_t* destination, int n) {
    if (n <= 0) {
        return;
    }
    ScrambleDirection& d = scramble_state.read;
    DescrambleCursor at{start_counter(d), d.chain};
    widest_pass(d.pad, source, destination, n, &at);
    d.counter = end_counter(at.counter);
    d.chain = at.chain;
}

void scramble_save_state(uint8_t* state) {
    state[0] = scramble_state.read.counter;
    state[1] = scramble_state.read.chain;
}

void scramble_restore_state(const uint8_t* state) {
    scramble_state.read.counter = state[0];
    scramble_state.read.chain = state[1];
}

int scramble_file_flag() {
    return scramble_state.file_flag;
}

void scramble_reset() {
    const uint8_t no_key[scramble_key_size] = {};
    set_key(&scramble_state.read, no_key);
    set_key(&scramble_state.write, no_key);
    scramble_state.file_flag = 0;
    scramble_key_forget();
}
