#include "hosts/web_host_keys.h"

#include <gtest/gtest.h>

namespace {

using pc::HeldKeys;
using pc::Key;

constexpr uint8_t right_shift = 0x01, left_shift = 0x02, ctrl = 0x04, alt = 0x08, num_lock = 0x20,
                  caps_lock = 0x40;

struct Case {
    const char* code;
    const char* key;
    uint8_t held;  // the page's flag byte
    uint8_t ch, scan, shift;
};

TEST(WebKeys, browser_keys_give_what_a_pc_keyboard_gives_the_bios) {
    const Case cases[] = {
        {"Enter", "Enter", 0, 13, 0x1C, 0},
        {"Escape", "Escape", 0, 27, 0x01, 0},
        {"Space", " ", 0, ' ', 0x39, 0},
        {"F1", "F1", 0, 0, 0x3B, 0},
        {"F4", "F4", 0, 0, 0x3E, 0},
        {"PageDown", "PageDown", 0, 0, 0x51, 0},
        {"ArrowDown", "ArrowDown", left_shift, 0, 0x50,
         left_shift},  // Shift-Down: Shift in the flags
        {"ArrowUp", "ArrowUp", right_shift, 0, 0x48, right_shift},
        {"Home", "Home", ctrl, 0, 0x77, ctrl},  // Ctrl-Home
        {"End", "End", ctrl, 0, 0x75, ctrl},
        {"Digit3", "3", 0, '3', 0x04, 0},
        {"Digit8", "8", 0, '8', 0x09, 0},
        {"KeyA", "a", 0, 'a', 0x1E, 0},
        {"KeyA", "A", left_shift, 'A', 0x1E, left_shift},
        {"KeyA", "A", caps_lock, 'A', 0x1E, caps_lock},
        {"KeyA", "a", ctrl, 1, 0x1E, ctrl},
        {"KeyA", "a", alt, 0, 0x1E, alt},
        // The layout's shifted character as it is, Shift in the flags.
        {"Digit1", "!", left_shift, '!', 0x02, left_shift},
        // A layout whose unshifted key gives ':' and shifted '/': the '/' is
        // delivered, not the US key's shifted '?'.
        {"Period", "/", left_shift, '/', 0x35, left_shift},
        {"Comma", ",", 0, ',', 0x33, 0},
        // A layout letter that is not ASCII: the US key at its place.
        {"KeyQ", "\xc3\xa9", 0, 'q', 0x10, 0},
        // The keypad: digits with Num Lock, navigation without.
        {"Numpad8", "8", num_lock, '8', 0x48, num_lock},
        {"Numpad8", "ArrowUp", 0, 0, 0x48, 0},
        {"Numpad3", "PageDown", 0, 0, 0x51, 0},
        {"NumpadEnter", "Enter", 0, 13, 0x1C, 0},
        {"NumpadAdd", "+", 0, '+', 0x4E, 0},
    };
    for (const Case& c : cases) {
        Key k;
        ASSERT_TRUE(pc::browser_key(c.code, c.key, pc::held_from_flags(c.held), &k))
            << c.code << " " << c.key;
        EXPECT_EQ(k.ch, c.ch) << c.code << " " << c.key;
        EXPECT_EQ(k.scan, c.scan) << c.code << " " << c.key;
        EXPECT_EQ(k.shift, c.shift) << c.code << " " << c.key;
    }
}

TEST(WebKeys, keys_the_bios_queues_nothing_for_are_left_to_the_browser) {
    const Case cases[] = {
        {"ShiftLeft", "Shift", left_shift, 0, 0, 0},
        {"ControlLeft", "Control", ctrl, 0, 0, 0},
        {"CapsLock", "CapsLock", caps_lock, 0, 0, 0},
        {"F11", "F11", 0, 0, 0, 0},
        {"Numpad5", "Clear", 0, 0, 0, 0},  // the 5 as a navigation key
        {"Digit1", "!", ctrl | left_shift, 0, 0, 0},
        {"", "Unidentified", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Key k;
        EXPECT_FALSE(pc::browser_key(c.code, c.key, pc::held_from_flags(c.held), &k))
            << c.code << " " << c.key;
    }
}

TEST(WebKeys, the_flag_byte_gives_back_the_held_keys) {
    for (unsigned flags = 0; flags < 0x80; ++flags) {
        if (flags & 0x10) continue;  // Scroll Lock is not kept
        EXPECT_EQ(pc::bios_shift_flags(pc::held_from_flags(uint8_t(flags))), flags);
    }
}

}  // namespace
