// What a PC keyboard gives the BIOS for a key the browser reports: the
// KeyboardEvent's code (the key's place: "KeyA", "Numpad8", "ArrowUp") and
// key (what the user's layout makes of it: "a", "A", "!", "ArrowUp"), with
// the modifiers held, mapped as the window host maps its keys
// (window_host_keys.h). Free of the browser, so it is tested on its own.
#pragma once

#include <cstdint>
#include <string>

#include "hosts/window_host_keys.h"
#include "pc/machine.h"

namespace pc {

// The held keys from the BIOS keyboard flag byte the page keeps (bit 0 right
// Shift, 1 left Shift, 2 Ctrl, 3 Alt, 5 Num Lock, 6 Caps Lock).
HeldKeys held_from_flags(uint8_t flags);

// False for a key the BIOS queues nothing for (a modifier alone, Caps Lock,
// F11, a combination without a code), which the page then leaves to the
// browser.
//
// The keypad is told by its place (code), so Num Lock and Shift decide
// between digits and navigation as on a PC. Named keys come from key. A
// character comes from key when the layout gives a printable ASCII character,
// so the user's layout decides, as in the window: a letter is taken unshifted
// with Shift and Caps Lock applied as on a PC, any other character is
// delivered as the layout made it, with Shift in the flags. A key whose
// character is not ASCII falls back to the US key at its place.
bool browser_key(const std::string& code, const std::string& key, const HeldKeys& held, Key* out);

}  // namespace pc
