// The terminal host's keyboard: the bytes a terminal sends for its keys
// (xterm's and the Linux console's escape sequences, control characters,
// UTF-8 text) turned into the keys a PC keyboard gives the BIOS.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pc/machine.h"

namespace pc {

enum class Decoded {
    key,        // *key holds a key; *used bytes make it
    incomplete, // the bytes begin a sequence that may still go on
    skipped,    // *used bytes are no key (an unknown sequence, a stray byte)
};

// Decodes the first key of bytes[0..count). With more_may_come false, no more
// bytes follow soon, so a lone Esc is the Esc key and a cut sequence is dropped.
Decoded decode_terminal_key(const uint8_t* bytes, size_t count, bool more_may_come, Key* key,
                            size_t* used);

} // namespace pc
