// The scrambler's own state, shared by the scrambler, the slots that set the
// scrambled-file flag, and the tests.
#pragma once

#include <cstdint>

#include "fileaccess/scramble.h"

struct ScrambleDirection {
    uint8_t key[scramble_key_size];
    uint8_t counter;   // 0 to 253, or 254 just before it starts again at 0
    uint8_t chain;     // the previous stored byte
};

struct ScrambleState {
    ScrambleDirection read;
    ScrambleDirection write;
    int file_flag;     // 1 while slot 0 holds a scrambled file
};

extern ScrambleState scramble_state;

// Drops the cached key so that the next scramble_key() reads the
// environment again.
void scramble_key_forget();
