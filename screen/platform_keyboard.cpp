// Keyboard services over the BIOS keyboard queue of the machine.
#include "pc/machine.h"
#include "screen/platform.h"

// Waits for a key and removes it. A key with a character gives that
// character; one without (the BIOS reports character 0) gives 0x100 plus its
// scan code, so F1 is 0x13B.
uint16_t read_key() {
    while (!pc::key_available()) {
        pc::wait_for_key();
    }
    const pc::Key key = pc::key_pop();
    if (key.ch != 0) {
        return uint16_t(key.ch);
    }
    return uint16_t(0x100 + key.scan);
}

// All bits set when a key waits; the key stays queued for read_key. The
// host is asked first so that keys typed meanwhile are seen.
int16_t key_waiting() {
    pc::poll_keys();
    return pc::key_available() ? int16_t(-1) : int16_t(0);
}

// The flag byte of the key at the head of the queue while one waits, so a
// Shift-arrow typed ahead is still read as a Shift-arrow.
uint8_t shift_state() { return pc::key_shift_state(); }

// The host blocks in wait_for_key; nothing here spins.
void wait_key_ready() {
    while (!pc::key_available()) {
        pc::wait_for_key();
    }
}
