/*
 * Table-driven checks of how key names, keypad keys and held modifiers become a character, scan
 * code and flag byte. Each row goes through main_key or keypad_key, and the resulting Key is
 * compared field by field. The flag byte is pinned separately at the end, because the keypad test
 * takes its expected flags from bios_shift_flags itself.
 */
#include "hosts/window_host_keys.h"

#include <gtest/gtest.h>

namespace {

using pc::HeldKeys;
using pc::Key;
using pc::PadKey;

// Sets left Shift, Ctrl and Num Lock, in that order; rows needing right Shift, Alt or Caps Lock
// build their HeldKeys by hand.
HeldKeys held(bool left_shift, bool ctrl = false, bool num_lock = false) {
    HeldKeys h;
    h.left_shift = left_shift;
    h.ctrl = ctrl;
    h.num_lock = num_lock;
    return h;
}

struct MainCase {
    const char* name;
    HeldKeys held;
    uint8_t ch, scan, shift;
};

TEST(WindowKeys, main_keys_give_the_bios_character_scan_code_and_held_flags) {
    HeldKeys caps;
    caps.caps_lock = true;
    HeldKeys right;
    right.right_shift = true;
    HeldKeys alt;
    alt.alt = true;
    // The Caps Lock row expects 'A' with flags 0x40, not 0x42: main_key flips Shift only to choose
    // the character and takes the flags from the keys really held.
    const MainCase cases[] = {
        {"Return", HeldKeys{}, 13, 0x1C, 0x00},
        {"Esc", HeldKeys{}, 27, 0x01, 0x00},
        {"F1", HeldKeys{}, 0, 0x3B, 0x00},
        {"F5", HeldKeys{}, 0, 0x3F, 0x00},
        {"Up", HeldKeys{}, 0, 0x48, 0x00},
        {"Up", held(true), 0, 0x48, 0x02}, // Shift-Up: same key, Shift in the flags
        {"Down", right, 0, 0x50, 0x01},
        {"Home", held(false, true), 0, 0x77, 0x04}, // Ctrl-Home 0x177
        {"End", held(false, true), 0, 0x75, 0x04},  // Ctrl-End 0x175
        {"PgUp", HeldKeys{}, 0, 0x49, 0x00},
        {"PgDn", HeldKeys{}, 0, 0x51, 0x00},
        {"Space", HeldKeys{}, ' ', 0x39, 0x00},
        {"a", HeldKeys{}, 'a', 0x1E, 0x00},
        {"a", held(true), 'A', 0x1E, 0x02},
        {"a", caps, 'A', 0x1E, 0x40},
        {"a", alt, 0, 0x1E, 0x08},
        {"3", HeldKeys{}, '3', 0x04, 0x00},
        {"3", held(true), '#', 0x04, 0x02},
    };
    for (const MainCase& c : cases) {
        Key k;
        // A failed lookup leaves k unset, so the test stops here instead of comparing it.
        ASSERT_TRUE(pc::main_key(c.name, c.held, &k)) << c.name;
        EXPECT_EQ(k.ch, c.ch) << c.name;
        EXPECT_EQ(k.scan, c.scan) << c.name;
        EXPECT_EQ(k.shift, c.shift) << c.name;
    }
}

struct PadCase {
    PadKey key;
    HeldKeys held;
    // When false, ch and scan are placeholders that the loop skips.
    bool typed;
    uint8_t ch, scan;
};

TEST(WindowKeys, keypad_digits_come_with_num_lock_or_shift_and_navigation_keys_otherwise) {
    const PadCase cases[] = {
        {PadKey::d8, held(false), true, 0, 0x48},                // Up
        {PadKey::d8, held(true), true, '8', 0x48},               // Shift: the digit, Shift flagged
        {PadKey::d8, held(false, false, true), true, '8', 0x48}, // Num Lock: the digit
        {PadKey::d8, held(true, false, true), true, 0, 0x48},    // both: Up again
        {PadKey::d2, held(true), true, '2', 0x50},
        {PadKey::d3, held(true), true, '3', 0x51},
        {PadKey::d7, held(false, true), true, 0, 0x77}, // Ctrl-Home
        {PadKey::d1, held(false, true), true, 0, 0x75}, // Ctrl-End
        {PadKey::d5, held(false), false, 0, 0},         // nothing queued
        {PadKey::d5, held(true), true, '5', 0x4C},
        {PadKey::period, held(false), true, 0, 0x53}, // Del
        {PadKey::enter, held(false), true, 13, 0x1C},
        {PadKey::star, held(false), true, '*', 0x37},
    };
    for (const PadCase& c : cases) {
        Key k;
        // Names the failing row by its PadKey number, such as 8 for d8 or 10 for period.
        SCOPED_TRACE(int(c.key));
        ASSERT_EQ(pc::keypad_key(c.key, c.held, &k), c.typed);
        if (!c.typed) continue;
        EXPECT_EQ(k.ch, c.ch);
        EXPECT_EQ(k.scan, c.scan);
        // Navigation keys are looked up with Shift removed, so this catches a Shift bit that is
        // not put back: Shift with Num Lock on d8 must still give 0x22.
        EXPECT_EQ(k.shift, pc::bios_shift_flags(c.held));
    }
}

TEST(WindowKeys, the_flag_byte_has_each_held_key_in_its_bit) {
    // Filled in declaration order; the six bits sum to 0x6F, leaving bit 4 clear.
    HeldKeys all{true, true, true, true, true, true};
    EXPECT_EQ(pc::bios_shift_flags(all), 0x6F);
    EXPECT_EQ(pc::bios_shift_flags(HeldKeys{}), 0x00);
}

} // namespace
