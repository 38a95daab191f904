// The keys the fast targets type, by the index an input gives: every key
// the page viewers act on, two they do not, and the digits typed with Shift.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "pc/machine.h"

namespace fuzz {

inline const char* const key_names[] = {
    "1",        "2",           "3",          "4",        "8",         "F1",   "F2",
    "F3",       "F4",          "F5",         "Home",     "Ctrl+Home", "Up",   "PgUp",
    "Left",     "Right",       "End",        "Ctrl+End", "Down",      "PgDn", "Shift+Down",
    "Shift+Up", "Shift+Right", "Shift+Left", "x",        "Return",    "Esc",
    // With Shift held the keypad's digits arrive as digits.
    "Shift+1", "Shift+2", "Shift+3", "Shift+4", "Shift+6", "Shift+7", "Shift+8", "Shift+9",
};
inline constexpr size_t key_name_count = sizeof key_names / sizeof key_names[0];

// What the viewers take a key for: a digit typed with Shift is the keypad's
// key under it, with Shift still held.
inline std::string key_meaning(const std::string& name) {
    static const char* const shifted[][2] = {
        {"Shift+1", "End"},        {"Shift+2", "Shift+Down"},  {"Shift+3", "PgDn"},
        {"Shift+4", "Shift+Left"}, {"Shift+6", "Shift+Right"}, {"Shift+7", "Home"},
        {"Shift+8", "Shift+Up"},   {"Shift+9", "PgUp"},
    };
    for (const auto& s : shifted) {
        if (name == s[0]) return s[1];
    }
    return name;
}

// A key script types "Shift+2" as the main keyboard's '@'; the viewers'
// digits with Shift come from the keypad, whose digits arrive as digits
// while Shift is held (Num Lock off). The key of the script for Shift and a
// digit of the main keyboard becomes that keypad key; every other key stays.
inline pc::Key keypad_digit_with_shift(const pc::Key& key) {
    static const struct {
        uint8_t main_scan;   // the digit row's key, 1 to 9
        uint8_t keypad_scan;
    } keypad[] = {{0x02, 0x4F}, {0x03, 0x50}, {0x04, 0x51}, {0x05, 0x4B},
                  {0x07, 0x4D}, {0x08, 0x47}, {0x09, 0x48}, {0x0A, 0x49}};
    if ((key.shift & 0x03) == 0) return key;
    for (const auto& k : keypad) {
        if (key.scan == k.main_scan) {
            return pc::Key{uint8_t('1' + (k.main_scan - 0x02)), k.keypad_scan, key.shift};
        }
    }
    return key;
}

// The index of a key name, for the seeds; key_name_count when it is none.
inline size_t key_index(const std::string& name) {
    for (size_t i = 0; i < key_name_count; ++i) {
        if (name == key_names[i]) return i;
    }
    return key_name_count;
}

}  // namespace fuzz
