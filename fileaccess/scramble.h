// The scrambler of scrambled capture and DCX files.
//
// Every stored byte is the plain byte XOR a running counter XOR a key byte
// XOR the previous stored byte:
//     stored = plain ^ counter ^ key[counter % 8] ^ chain;  chain = stored
// The counter runs 0, 1, ..., 253 and then starts again at 0 (254 values, not
// 256); both the counter and the chain start at 0 at the file's first byte
// (the window start). Both directions chain on the stored bytes, so a plain
// byte depends only on its own stored byte, the stored byte before it and
// its distance from the window start: descrambling may start anywhere, and
// it goes a block of bytes at a time.
//
// There are two independent directions, each with its own key copy and its
// own state: the writing direction (used by the programs that write
// scrambled files) and the reading direction (used by file slot 0, which
// recognises a scrambled file at open and descrambles as it delivers).
//
// A writer produces a scrambled file like this:
//     scramble_set_write_key(scramble_key());
//     scramble_bytes(plain, stored, n);   // as often as needed, in order
//     ... write stored ...
//
// The key. Whatever writes scrambled files and the viewer must use the same
// 8 bytes, so both take them from scramble_key(). It is the value of the
// environment variable NXVIEW_SCRAMBLE_KEY when that holds exactly 8
// printable ASCII characters (0x20 to 0x7E); otherwise the built-in default
// "Tq4#vR8m" is used. A variable that is set but does not hold exactly 8
// printable characters is not cut or padded (that would silently give a key
// the user did not mean): the default is used and one line
//     nxview: NXVIEW_SCRAMBLE_KEY must be exactly 8 printable characters; using the built-in key
// goes to standard error, once per run. An unset variable gives the default
// without a warning.
#pragma once

#include <cstdint>

enum : int { scramble_key_size = 8 };

// The 8 key bytes (see above). The value is read from the environment at the
// first call and kept for the rest of the run.
const uint8_t* scramble_key();

// Copy the 8 key bytes into one direction and reset its counter and chain to 0.
void scramble_set_write_key(const uint8_t* key);
void scramble_set_read_key(const uint8_t* key);

// Scramble (writing direction) or descramble (reading direction) n bytes.
// source and destination may be the same buffer; n <= 0 does nothing.
void scramble_bytes(const uint8_t* source, uint8_t* destination, int n);
void descramble_bytes(const uint8_t* source, uint8_t* destination, int n);

// Copy the reading direction's state out or in: counter first, then chain.
void scramble_save_state(uint8_t* state);
void scramble_restore_state(const uint8_t* state);

// The viewer-wide scrambled-file flag: 1 while slot 0 holds a scrambled file.
int scramble_file_flag();

// Resets both directions, the scrambled-file flag and the cached key (so the
// environment is read again). For test fixtures.
void scramble_reset();
