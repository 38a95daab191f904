/*
 * Turns one browser key event into the BIOS key a PC keyboard would give, trying four routes in a
 * fixed order: keypad place, named key, printable ASCII character, US key at the same place. The
 * first route that matches gives the answer, even when that answer is false. The keypad has to
 * come first, because its Enter also reports the key "Enter" and would otherwise match as the main
 * one. The tables only pick a name or PadKey; main_key and keypad_key find the codes and may
 * refuse the combination.
 */
#include "hosts/web_host_keys.h"

#include <cstring>

namespace pc {

namespace {

struct Named {
    const char* browser;  // KeyboardEvent.key
    const char* pc;       // the key-script name
};

// A key missing here, such as F11, matches no later route either, so browser_key returns false for
// it.
constexpr Named named_keys[] = {
    {"Enter", "Return"},
    {"Escape", "Esc"},
    {" ", "Space"},
    {"Tab", "Tab"},
    {"Backspace", "Backspace"},
    {"ArrowUp", "Up"},
    {"ArrowDown", "Down"},
    {"ArrowLeft", "Left"},
    {"ArrowRight", "Right"},
    {"Home", "Home"},
    {"End", "End"},
    {"PageUp", "PgUp"},
    {"PageDown", "PgDn"},
    {"Insert", "Ins"},
    {"Delete", "Del"},
    {"F1", "F1"},
    {"F2", "F2"},
    {"F3", "F3"},
    {"F4", "F4"},
    {"F5", "F5"},
    {"F6", "F6"},
    {"F7", "F7"},
    {"F8", "F8"},
    {"F9", "F9"},
    {"F10", "F10"},
};

struct Pad {
    const char* code;
    PadKey key;
};

constexpr Pad pad_keys[] = {
    {"Numpad0", PadKey::d0},           {"Numpad1", PadKey::d1},
    {"Numpad2", PadKey::d2},           {"Numpad3", PadKey::d3},
    {"Numpad4", PadKey::d4},           {"Numpad5", PadKey::d5},
    {"Numpad6", PadKey::d6},           {"Numpad7", PadKey::d7},
    {"Numpad8", PadKey::d8},           {"Numpad9", PadKey::d9},
    {"NumpadDecimal", PadKey::period}, {"NumpadAdd", PadKey::plus},
    {"NumpadSubtract", PadKey::minus}, {"NumpadMultiply", PadKey::star},
    {"NumpadDivide", PadKey::slash},   {"NumpadEnter", PadKey::enter},
};

// The unshifted character of the US key at each place of the main keyboard.
struct Place {
    const char* code;
    char ch;
};

constexpr Place places[] = {
    {"Backquote", '`'},    {"Minus", '-'},      {"Equal", '='},          {"BracketLeft", '['},
    {"BracketRight", ']'}, {"Backslash", '\\'}, {"IntlBackslash", '\\'}, {"Semicolon", ';'},
    {"Quote", '\''},       {"Comma", ','},      {"Period", '.'},         {"Slash", '/'},
};

bool us_character(const std::string& code, char* out) {
    // The length is tested first, so code[3] exists and longer codes that begin with "Key" do not
    // match.
    if (code.size() == 4 && code.compare(0, 3, "Key") == 0 && code[3] >= 'A' && code[3] <= 'Z') {
        *out = char(code[3] - 'A' + 'a');
        return true;
    }
    if (code.size() == 6 && code.compare(0, 5, "Digit") == 0 && code[5] >= '0' && code[5] <= '9') {
        *out = code[5];
        return true;
    }
    for (const Place& p : places) {
        if (code == p.code) {
            *out = p.ch;
            return true;
        }
    }
    return false;
}

bool character_key(char c, const HeldKeys& held, Key* out) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (c >= 'a' && c <= 'z') return main_key(std::string(1, c).c_str(), held, out);
    // The layout has applied Shift already: the character goes as it is, and
    // Shift shows in the flags only.
    HeldKeys unshifted = held;
    // Ctrl and Alt stay set, so main_key can still refuse a combination such as Ctrl with '!'.
    unshifted.left_shift = unshifted.right_shift = false;
    if (!main_key(std::string(1, c).c_str(), unshifted, out)) return false;
    // main_key was told of no Shift, so the flags are rebuilt from the real state: '!' with left
    // Shift ends with 0x02.
    out->shift = bios_shift_flags(held);
    return true;
}

}  // namespace

// Bits 4 and 7 are ignored; 0x42 gives left Shift and Caps Lock.
HeldKeys held_from_flags(uint8_t flags) {
    HeldKeys h;
    h.right_shift = (flags & 0x01) != 0;
    h.left_shift = (flags & 0x02) != 0;
    h.ctrl = (flags & 0x04) != 0;
    h.alt = (flags & 0x08) != 0;
    h.num_lock = (flags & 0x20) != 0;
    h.caps_lock = (flags & 0x40) != 0;
    return h;
}

bool browser_key(const std::string& code, const std::string& key, const HeldKeys& held, Key* out) {
    for (const Pad& p : pad_keys) {
        if (code == p.code) return keypad_key(p.key, held, out);
    }
    for (const Named& n : named_keys) {
        if (key == n.browser) return main_key(n.pc, held, out);
    }
    // The size counts bytes, so an accented letter, two bytes in UTF-8, goes on to the US key
    // below.
    if (key.size() == 1 && key[0] > 0x20 && key[0] < 0x7F) return character_key(key[0], held, out);
    char c;
    // Shift and Caps Lock apply here as on a US keyboard. c is set only when us_character returns
    // true.
    if (us_character(code, &c)) return main_key(std::string(1, c).c_str(), held, out);
    return false;
}

}  // namespace pc
