// The BIOS keyboard queue. Each key keeps the shift flags of the moment it
// was typed, so a program that reads the shift state just before reading a
// key sees the flags of that key, however far ahead keys were typed.
//
// Every key is traced twice, whichever host typed it: as it enters the queue
// and as the program takes it, so a burst of keys read at once shows whole.
#include "pc/machine_state.h"

namespace pc {

namespace {

void trace_key(const char* what, const Key& key) {
    trace("%s ch=0x%02X scan=0x%02X shift=0x%02X", what, key.ch, key.scan, key.shift);
}

}  // namespace

void keyboard_reset() {
    Keyboard& k = machine().keys;
    for (Key& key : k.queue) key = Key{};
    k.head = 0;
    k.count = 0;
    k.live_shift = 0;
}

// A full queue drops the new key, as the BIOS does (it beeps instead).
void key_push(const Key& key) {
    Keyboard& k = machine().keys;
    if (k.count == key_queue_size) {
        trace_key("key dropped (queue full)", key);
        return;
    }
    k.queue[(k.head + k.count) % key_queue_size] = key;
    ++k.count;
    trace_key("key typed", key);
}

bool key_queue_full() { return machine().keys.count == key_queue_size; }

bool key_available() { return machine().keys.count != 0; }

Key key_peek() {
    const Keyboard& k = machine().keys;
    return k.count != 0 ? k.queue[k.head] : Key{};
}

Key key_pop() {
    Keyboard& k = machine().keys;
    if (k.count == 0) return Key{};
    Key key = k.queue[k.head];
    k.head = (k.head + 1) % key_queue_size;
    --k.count;
    trace_key("key delivered", key);
    // A key read answers the notice shown before it.
    machine().notice.standing = false;
    return key;
}

uint8_t key_shift_state() {
    const Keyboard& k = machine().keys;
    return k.count != 0 ? k.queue[k.head].shift : k.live_shift;
}

void key_set_live_shift(uint8_t flags) {
    machine().keys.live_shift = flags;
    bda_set_byte(0x17, flags);
}

}  // namespace pc
