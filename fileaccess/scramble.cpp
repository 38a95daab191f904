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
}

}  // namespace

void scramble_set_write_key(const uint8_t* key) { set_key(&scramble_state.write, key); }

void scramble_set_read_key(const uint8_t* key) { set_key(&scramble_state.read, key); }

void scramble_bytes(const uint8_t* source, uint8_t* destination, int n) {
    ScrambleDirection& d = scramble_state.write;
    for (int i = 0; i < n; ++i) {
        if (d.counter > counter_limit) {
            d.counter = 0;
        }
        const uint8_t stored =
            uint8_t(source[i] ^ d.counter ^ d.key[d.counter % scramble_key_size] ^ d.chain);
        destination[i] = stored;
        d.chain = stored;
        ++d.counter;
    }
}

void descramble_bytes(const uint8_t* source, uint8_t* destination, int n) {
    ScrambleDirection& d = scramble_state.read;
    for (int i = 0; i < n; ++i) {
        if (d.counter > counter_limit) {
            d.counter = 0;
        }
        // The chain is the byte as stored, so it is taken before the
        // destination (which may be the source) is overwritten.
        const uint8_t stored = source[i];
        destination[i] =
            uint8_t(stored ^ d.chain ^ d.counter ^ d.key[d.counter % scramble_key_size]);
        d.chain = stored;
        ++d.counter;
    }
}

void scramble_save_state(uint8_t* state) {
    state[0] = scramble_state.read.counter;
    state[1] = scramble_state.read.chain;
}

void scramble_restore_state(const uint8_t* state) {
    scramble_state.read.counter = state[0];
    scramble_state.read.chain = state[1];
}

int scramble_file_flag() { return scramble_state.file_flag; }

void scramble_reset() {
    std::memset(&scramble_state.read, 0, sizeof scramble_state.read);
    std::memset(&scramble_state.write, 0, sizeof scramble_state.write);
    scramble_state.file_flag = 0;
    scramble_key_forget();
}
