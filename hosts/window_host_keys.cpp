#include "hosts/window_host_keys.h"

#include <cstring>
#include <string>

#include "hosts/keyscript.h"

namespace pc {

namespace {

struct PadEntry {
    const char* navigation; // the key it is without Num Lock, nullptr for none
    char digit;             // the character it gives as a digit key
    uint8_t scan;
};

// In the order of PadKey's digits and the period.
constexpr PadEntry pad_table[] = {
    {"Ins", '0', 0x52},  {"End", '1', 0x4F},   {"Down", '2', 0x50},  {"PgDn", '3', 0x51},
    {"Left", '4', 0x4B}, {nullptr, '5', 0x4C}, {"Right", '6', 0x4D}, {"Home", '7', 0x47},
    {"Up", '8', 0x48},   {"PgUp", '9', 0x49},  {"Del", '.', 0x53},
};

bool is_letter(char c) {
    return c >= 'a' && c <= 'z';
}

} // namespace

uint8_t bios_shift_flags(const HeldKeys& held) {
    uint8_t flags = 0;
    if (held.right_shift) flags |= 0x01;
    if (held.left_shift) flags |= 0x02;
    if (held.ctrl) flags |= 0x04;
    if (held.alt) flags |= 0x08;
    if (held.num_lock) flags |= 0x20;
    if (held.caps_lock) flags |= 0x40;
    return flags;
}

bool main_key(const char* name, const HeldKeys& held, Key* out) {
    bool shift = held.left_shift || held.right_shift;
    bool letter = std::strlen(name) == 1 && is_letter(name[0]);
    if (letter && held.caps_lock) shift = !shift;
    // At most "Alt+Ctrl+Shift+Backspace": the name is built in place.
    char full[40];
    full[0] = 0;
    if (held.alt) std::strcat(full, "Alt+");
    if (held.ctrl) std::strcat(full, "Ctrl+");
    if (shift) std::strcat(full, "Shift+");
    if (std::strlen(name) + std::strlen(full) >= sizeof full) return false;
    std::strcat(full, name);
    Key key;
    if (!key_from_name(full, &key)) return false;
    key.shift = bios_shift_flags(held);
    *out = key;
    return true;
}

bool keypad_key(PadKey key, const HeldKeys& held, Key* out) {
    uint8_t flags = bios_shift_flags(held);
    switch (key) {
    case PadKey::plus:
        *out = Key{'+', 0x4E, flags};
        return true;
    case PadKey::minus:
        *out = Key{'-', 0x4A, flags};
        return true;
    case PadKey::star:
        *out = Key{'*', 0x37, flags};
        return true;
    case PadKey::slash:
        *out = Key{'/', 0x35, flags};
        return true;
    case PadKey::enter:
        return main_key("Return", held, out);
    default:
        break;
    }
    const PadEntry& e = pad_table[unsigned(key)];
    bool shift = held.left_shift || held.right_shift;
    if (held.alt) return false;
    if (!held.ctrl && shift != held.num_lock) {
        *out = Key{uint8_t(e.digit), e.scan, flags};
        return true;
    }
    if (e.navigation == nullptr) return false;
    // The navigation key is the same with or without Shift; Shift stays in the flags.
    HeldKeys plain = held;
    plain.left_shift = plain.right_shift = false;
    if (!main_key(e.navigation, plain, out)) return false;
    out->shift = flags;
    return true;
}

} // namespace pc
