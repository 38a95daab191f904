// The keys the fast targets type, by the index an input gives: every key
// the page viewers act on and two they do not.
#pragma once

#include <cstddef>
#include <string>

namespace fuzz {

inline const char* const key_names[] = {
    "1",        "2",           "3",          "4",        "8",         "F1",   "F2",
    "F3",       "F4",          "F5",         "Home",     "Ctrl+Home", "Up",   "PgUp",
    "Left",     "Right",       "End",        "Ctrl+End", "Down",      "PgDn", "Shift+Down",
    "Shift+Up", "Shift+Right", "Shift+Left", "x",        "Return",    "Esc",
};
inline constexpr size_t key_name_count = sizeof key_names / sizeof key_names[0];

// The index of a key name, for the seeds; key_name_count when it is none.
inline size_t key_index(const std::string& name) {
    for (size_t i = 0; i < key_name_count; ++i) {
        if (name == key_names[i]) return i;
    }
    return key_name_count;
}

}  // namespace fuzz
