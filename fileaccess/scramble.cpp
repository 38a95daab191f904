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
    unsigned counter = scramble_start_counter(d);
    uint8_t chain = d.chain;
    for (int i = 0; i < n; ++i) {
        chain = uint8_t(source[i] ^ pad[counter] ^ chain);
        destination[i] = chain;
        counter = counter == counter_limit ? 0 : counter + 1;
    }
    d.counter = scramble_end_counter(counter);
    d.chain = chain;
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
