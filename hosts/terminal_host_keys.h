// The terminal host's keyboard: the bytes a terminal sends for its keys
// (xterm's and the Linux console's escape sequences, control characters,
// UTF-8 text) turned into the keys a PC keyboard gives the BIOS.
#pragma once

#include <cstddef>
#include <cstdint>

#include "hosts/terminal_answers.h"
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

// How long the rest of an escape sequence may take to arrive after its start
// was read, in milliseconds: a lone Esc is the Esc key once this has passed.
// As in terminal programs, ESCDELAY (milliseconds) sets it, within
// [1, escape_wait_longest_ms]; unset or not a number, the default.
constexpr long escape_wait_default_ms = 100;
constexpr long escape_wait_longest_ms = 10000;
long escape_wait_from(const char* escdelay);

// The bytes read from the terminal and not yet decoded. Every key a read
// completes is taken out at once, however many came in one read; a sequence
// whose start ends a read waits for the next read to complete it, until the
// escape wait has passed since the last read.
class TerminalInput {
  public:
    static constexpr size_t capacity = 256;

    explicit TerminalInput(long escape_wait_ms = escape_wait_default_ms)
        : escape_wait_ms_(escape_wait_ms) {}

    void clear() { length_ = 0; }
    // Where the next read goes, and how much it may bring.
    uint8_t* space() { return bytes_ + length_; }
    size_t space_left() const { return capacity - length_; }
    // count bytes were read into space() at now_ms.
    void added(size_t count, long now_ms);
    // The terminal was not read at now_ms for want of space: what it holds
    // may complete a sequence begun, so the escape wait starts again.
    void not_read(long now_ms) { last_read_ms_ = now_ms; }
    // The next whole key, if there is one; false when what is left (if
    // anything) may still become a key. With answers, the terminal's answers
    // met on the way are taken out and recorded there.
    bool next_key(long now_ms, Key* key, TerminalAnswers* answers = nullptr);
    // Takes every whole answer of the terminal's out of the bytes, the keys
    // staying in order; the start of one at the end stays when more may come.
    void take_answers(bool more_may_come, TerminalAnswers* answers);
    // Milliseconds until a sequence still incomplete is decided (0 when it
    // is due), or -1 when no byte is pending.
    long wait_left(long now_ms) const;

  private:
    long escape_wait_ms_;
    uint8_t bytes_[capacity] = {};
    size_t length_ = 0;
    long last_read_ms_ = 0;
};

} // namespace pc
