/*
 * Checks that key scripts become the characters, scan codes and shift flags a PC keyboard would
 * give, and that malformed scripts are refused with a useful message. The tests enter through
 * pc::parse_key_script, which splits the text at commas and blanks, takes the ! mark and *N count
 * off each token, and looks up what is left as a key. One table drives the single-key cases; the
 * other tests cover separators, repeats, empty scripts and limits.
 */
#include "hosts/keyscript.h"

#include <gtest/gtest.h>

namespace {

// One token and the single key it must produce.
struct NamedCase {
    const char* token;
    // The shift flags add up: 0x02 is Shift, 0x04 Ctrl and 0x08 Alt, so Ctrl+Shift+Down expects
    // 0x06. Its scan code is still the Ctrl one, 0x91, because Ctrl wins over Shift when the code
    // is picked.
    uint8_t ch, scan, shift;
};

// What a PC keyboard hands the BIOS for each kind of token.
const NamedCase named_cases[] = {
    {"Esc", 27, 0x01, 0},
    {"esc", 27, 0x01, 0},
    {"Return", 13, 0x1C, 0},
    {"Space", 32, 0x39, 0},
    {"Tab", 9, 0x0F, 0},
    {"Backspace", 8, 0x0E, 0},
    {"Up", 0, 0x48, 0},
    {"Down", 0, 0x50, 0},
    {"Left", 0, 0x4B, 0},
    {"Right", 0, 0x4D, 0},
    {"Home", 0, 0x47, 0},
    {"End", 0, 0x4F, 0},
    {"PgUp", 0, 0x49, 0},
    {"PgDn", 0, 0x51, 0},
    {"Ins", 0, 0x52, 0},
    {"Del", 0, 0x53, 0},
    {"F1", 0, 0x3B, 0},
    {"F10", 0, 0x44, 0},
    {"Comma", ',', 0x33, 0},
    {"Shift+F1", 0, 0x54, 0x02},
    {"Shift+Down", 0, 0x50, 0x02},
    {"Shift+Tab", 0, 0x0F, 0x02},
    {"Ctrl+End", 0, 0x75, 0x04},
    {"Ctrl+Home", 0, 0x77, 0x04},
    {"Ctrl+PgDn", 0, 0x76, 0x04},
    {"Ctrl+Left", 0, 0x73, 0x04},
    {"Ctrl+F10", 0, 0x67, 0x04},
    {"Ctrl+Return", 10, 0x1C, 0x04},
    {"Alt+F1", 0, 0x68, 0x08},
    {"Ctrl+Shift+Down", 0, 0x91, 0x06},
    {"a", 'a', 0x1E, 0},
    {"z", 'z', 0x2C, 0},
    {"A", 'A', 0x1E, 0x02},
    {"1", '1', 0x02, 0},
    {"9", '9', 0x0A, 0},
    {"0", '0', 0x0B, 0},
    {"*", '*', 0x37, 0},
    {"+", '+', 0x4E, 0},
    {"-", '-', 0x0C, 0},
    {"/", '/', 0x35, 0},
    {"?", '?', 0x35, 0x02},
    {"Shift+a", 'A', 0x1E, 0x02},
    {"Shift+1", '!', 0x02, 0x02},
    {"Shift+/", '?', 0x35, 0x02},
    {"Shift++", '+', 0x4E, 0x02},
    {"Ctrl+a", 1, 0x1E, 0x04},
    {"Ctrl+C", 3, 0x2E, 0x04},
    {"Alt+x", 0, 0x2D, 0x08},
    {"Alt+1", 0, 0x78, 0x08},
};

// A bare "A" must carry the Shift flag although no prefix was written, while "Ctrl+C" carries Ctrl
// alone: its code comes from the unshifted c, and 'c' & 0x1F is 3.
TEST(KeyScript, each_token_gives_the_keyboard_code_of_its_key) {
    for (const NamedCase& c : named_cases) {
        pc::KeyScript script;
        std::string error;
        ASSERT_TRUE(pc::parse_key_script(c.token, &script, &error)) << c.token << ": " << error;
        ASSERT_EQ(script.size(), 1u) << c.token;
        EXPECT_EQ(script[0].key.ch, c.ch) << c.token;
        EXPECT_EQ(script[0].key.scan, c.scan) << c.token;
        EXPECT_EQ(script[0].key.shift, c.shift) << c.token;
        EXPECT_FALSE(script[0].ahead) << c.token;
    }
}

TEST(KeyScript, commas_and_blanks_separate_tokens_and_repeats_and_typed_ahead_marks_apply) {
    pc::KeyScript script;
    std::string error;
    ASSERT_TRUE(pc::parse_key_script("Down*3, !Up  ,,x !!*2 **2", &script, &error)) << error;
    // Three Down, one Up, one x, two ! and two * make nine. The empty stretches between separators
    // add nothing.
    ASSERT_EQ(script.size(), 9u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(script[i].key.scan, 0x50);
        EXPECT_FALSE(script[i].ahead);
    }
    EXPECT_EQ(script[3].key.scan, 0x48);
    EXPECT_TRUE(script[3].ahead);
    EXPECT_EQ(script[4].key.ch, 'x');
    EXPECT_FALSE(script[4].ahead);
    // "!!*2": the character ! typed ahead twice.
    for (int i = 5; i < 7; ++i) {
        EXPECT_EQ(script[i].key.ch, '!');
        EXPECT_TRUE(script[i].ahead);
    }
    // "**2": the character * twice.
    EXPECT_EQ(script[7].key.ch, '*');
    EXPECT_EQ(script[8].key.ch, '*');
    // A lone ! is the character, not a mark.
    ASSERT_TRUE(pc::parse_key_script("!", &script, &error));
    // The parser clears the script first, so the nine keys from before are gone.
    ASSERT_EQ(script.size(), 1u);
    EXPECT_EQ(script[0].key.ch, '!');
    EXPECT_FALSE(script[0].ahead);
}

// Separators alone are a valid script, not an error.
TEST(KeyScript, an_empty_script_has_no_keys) {
    pc::KeyScript script;
    std::string error;
    ASSERT_TRUE(pc::parse_key_script(" , ", &script, &error));
    EXPECT_TRUE(script.empty());
}

TEST(KeyScript, bad_tokens_are_refused_with_the_token_named) {
    const char* bad[] = {
        "Foo",        // no such key
        "F11",        // beyond the ten function keys
        "Shift+",     // a modifier with no key
        "Hyper+a",    // no such modifier
        "Ctrl+1",     // a combination the keyboard does not give
        "Down*0",     // nothing to repeat
        "Down*10001", // beyond the repeat limit
        "Down*99999999999999999999",
        "a*",         // a star with no count is not a single character
        "*3",         // a count with nothing to repeat
        "ab",
        "\xE9",       // not printable ASCII
    };
    for (const char* token : bad) {
        pc::KeyScript script;
        std::string error;
        // The good Esc in front shows that a bad token is refused wherever it stands. The count of
        // twenty digits is too large for a 64-bit number; the parser rejects counts of more than
        // six digits before converting them, so no exception is thrown.
        EXPECT_FALSE(pc::parse_key_script(std::string("Esc,") + token, &script, &error)) << token;
        // The message must quote the token as written, with its *N suffix.
        EXPECT_NE(error.find(token), std::string::npos) << token << ": " << error;
    }
}

TEST(KeyScript, a_script_longer_than_the_limit_is_refused) {
    std::string text;
    // Because n runs up to and including the limit, this makes 101 tokens of 10000 keys. The first
    // hundred fill the script to exactly 1000000, which is allowed, and the last one is refused.
    // Each count is itself within the repeat limit, so the total length is what fails.
    for (size_t n = 0; n <= pc::key_script_limit; n += pc::key_repeat_limit) text += "a*10000,";
    pc::KeyScript script;
    std::string error;
    EXPECT_FALSE(pc::parse_key_script(text, &script, &error));
    EXPECT_NE(error.find("longer"), std::string::npos) << error;
}

}  // namespace
