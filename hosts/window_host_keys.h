// What a PC keyboard gives the BIOS for a key a host sees: the character, the
// scan code and the shift flags held at that moment. Free of SDL, so the
// table is tested on its own; the window host names the keys it gets from
// SDL, the terminal host those it decodes from escape sequences.
#pragma once

#include <cstdint>

#include "pc/machine.h"

namespace pc {

// The modifier keys held and the lock states when a key is typed.
struct HeldKeys {
    bool right_shift = false;
    bool left_shift = false;
    bool ctrl = false;
    bool alt = false;
    bool num_lock = false;
    bool caps_lock = false;
};

// The BIOS keyboard flag byte for them: bit 0 right Shift, 1 left Shift,
// 2 Ctrl, 3 Alt, 5 Num Lock, 6 Caps Lock.
uint8_t bios_shift_flags(const HeldKeys& held);

// The keys of the numeric keypad.
enum class PadKey : uint8_t {
    d0,
    d1,
    d2,
    d3,
    d4,
    d5,
    d6,
    d7,
    d8,
    d9,
    period,
    plus,
    minus,
    star,
    slash,
    enter
};

// A keypad key. The digit keys give digits when Num Lock is on or Shift is
// held, but not both; otherwise they are the navigation keys they are marked
// with (8 Up, 7 Home, ...). Ctrl makes them the Ctrl navigation keys. False
// for a combination the BIOS queues nothing for (the 5 key as a navigation
// key, Alt with a digit, which composes a character code on its own).
bool keypad_key(PadKey key, const HeldKeys& held, Key* out);

// A key of the main keyboard, named as in key scripts ("Up", "F1", "Esc") or
// by its unshifted character ('a', '1', ';'), with the held modifiers applied
// and Caps Lock turning letters to capitals. False for a key or combination
// the BIOS queues nothing for.
bool main_key(const char* name, const HeldKeys& held, Key* out);

} // namespace pc
