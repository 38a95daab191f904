/*
 * Checks the formatter at three levels: unbounded text into a buffer, text cut to a given size,
 * and text written to the console. Table cases run through formatted(), which hands back the
 * finished text as a string. The console tests go through a fixture that installs a recording
 * host, so they compare the characters that reach standard output, after cutting and line-feed
 * expansion.
 */
#include "screen/format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "pc/host.h"
#include "pc/machine.h"

namespace {

// The buffer starts full of 'Z', so a text left without its NUL cannot pass by luck on zeroed
// memory. format_string has no bound, so the expected text must stay under 256 characters.
template <class... Args> std::string formatted(const char* format, const Args&... args) {
    char buffer[256];
    std::memset(buffer, 'Z', sizeof buffer);
    format_string(buffer, format, args...);
    return buffer;
}

struct Case {
    const char* name;
    std::string actual;
    const char* expected;
};

TEST(format_string, converts_as_the_table_of_cases_says) {
    const char x = 'Q';
    // The texts are all formatted while the table is built; the loop then only compares, and a
    // mismatch does not stop later cases. In "[%l-8d]", -70000 is 0xFFFEEE90 and travels as the
    // words 0xEE90 and 0xFFFE. Rejoined, it has its sign bit set, prints as six characters and
    // gets two blanks after it to reach width 8.
    const Case cases[] = {
        {"d right-justified", formatted("[%5d]", -5), "[   -5]"},
        {"d left-justified", formatted("[%-5d]", -5), "[-5   ]"},
        {"leading zero is no zero fill", formatted("[%05d]", 42), "[   42]"},
        {"x upper-case", formatted("%x", 255), "FF"},
        {"x of the word 0xFFFF", formatted("%x", 0xFFFF), "FFFF"},
        {"d of the word 0xFFFF", formatted("%d", 0xFFFF), "-1"},
        {"d most negative", formatted("%d", -32768), "-32768"},
        {"d truncates to a word", formatted("%d", 65536 + 7), "7"},
        {"d zero", formatted("%d", 0), "0"},
        {"ld all digits", formatted("%ld", format_long(1234567890)), "1234567890"},
        {"ld negative", formatted("%ld", format_long(-100000)), "-100000"},
        {"ld most negative", formatted("%ld", format_long(INT32_MIN)), "-2147483648"},
        {"ld low word first", formatted("%ld", 0x5678, 0x1234), "305419896"},
        {"lx", formatted("%lx", format_long(0x12AB34CD)), "12AB34CD"},
        {"lu of -1", formatted("%lu", format_long(-1)), "4294967295"},
        {"u of a negative word", formatted("%u", -1), "65535"},
        {"o", formatted("%o", 8), "10"},
        {"lo all digits", formatted("%lo", format_long(-1)), "37777777777"},
        {"s width cuts", formatted("[%3s]", "abcdef"), "[abc]"},
        {"s width never pads", formatted("[%10s]", "ab"), "[ab]"},
        {"s left flag never pads", formatted("[%-10s]", "ab"), "[ab]"},
        {"c takes a reference", formatted("<%c>", &x), "<Q>"},
        {"c ignores width", formatted("<%5c>", &x), "<Q>"},
        {"doubled percent takes no argument", formatted("%%%d", 7), "%7"},
        {"unknown conversion takes one word", formatted("%q%d", 1, 2), "2"},
        {"unknown long conversion takes two", formatted("%lq%d", 1, 2, 3), "3"},
        {"flags in any order", formatted("[%l-8d]", format_long(-70000)), "[-70000  ]"},
        {"later width replaces earlier", formatted("[%3-6d]", 1), "[1     ]"},
        {"repeated flags", formatted("[%--ll4x]", format_long(0xAB)), "[AB  ]"},
        {"width smaller than number", formatted("[%2d]", 12345), "[12345]"},
        {"program format", formatted("%stmp%d.dat", "c:\\tmp\\", 1), "c:\\tmp\\tmp1.dat"},
        {"no conversions", formatted("plain text"), "plain text"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.actual, c.expected) << c.name;
    }
}

TEST(format_string, missing_arguments_read_as_zero_and_empty) {
    // With no arguments the word count is 0, so each conversion reads an empty word: numbers print
    // 0, references print nothing.
    EXPECT_EQ(formatted("[%d|%s|%c|%ld]"), "[0|||0]");
    // The 6 is only the low word of the long number; the absent high word reads as 0, which leaves
    // 6.
    EXPECT_EQ(formatted("%d %ld", 5, 6), "5 6");
    // A number where a reference belongs gives nothing, and the reverse 0.
    EXPECT_EQ(formatted("[%s|%d]", 65, "text"), "[|0]");
}

TEST(format_string, a_format_ending_inside_a_conversion_outputs_the_text_before_it) {
    EXPECT_EQ(formatted("abc%", 1), "abc");
    // The flag, width and 'l' are consumed before the end is met, yet none of them leaves a trace
    // in the output.
    EXPECT_EQ(formatted("abc%-5l", 1), "abc");
    EXPECT_EQ(formatted("%d%", 1), "1");
}

TEST(format_string_n, cuts_the_text_to_the_buffer_and_terminates_it) {
    char buffer[8];
    std::memset(buffer, 'Z', sizeof buffer);
    // Size 6 leaves room for five characters, so "abcd-123" loses its digits and the NUL lands at
    // index 5. Index 6 must keep its 'Z'.
    format_string_n(buffer, 6, "%s-%d", "abcd", 123);
    EXPECT_STREQ(buffer, "abcd-");
    EXPECT_EQ(buffer[6], 'Z');

    // Fill blanks count against the bound like other characters: the bracket and two blanks use up
    // the three places, and the digit is dropped.
    format_string_n(buffer, 4, "[%20d]", 1);
    EXPECT_STREQ(buffer, "[  ");

    buffer[0] = 'Z';
    // Size 0 leaves no room even for the NUL, so the first byte must stay as it was.
    format_string_n(buffer, 0, "abc");
    EXPECT_EQ(buffer[0], 'Z');
}

// Records what the program writes to standard output.
class ConsoleCapture : public pc::Host {
public:
    void wait_for_key() override {}
    // Characters arrive one at a time and accumulate, so a test that prints twice has to clear the
    // text in between.
    void console(char ch) override { text.push_back(ch); }
    std::string text;
};

class ConsolePrint : public ::testing::Test {
protected:
    void SetUp() override {
        pc::machine_reset();
        pc::set_host(&capture);
    }
    // The host is a member of the fixture, so it is unhooked here, before the fixture is destroyed
    // and the pointer would dangle.
    void TearDown() override { pc::set_host(nullptr); }
    ConsoleCapture capture;
};

TEST_F(ConsolePrint, puts_a_carriage_return_before_every_line_feed) {
    console_print("bad text record ret:%d len:%d\n", -1, 12);
    EXPECT_EQ(capture.text, "bad text record ret:-1 len:12\r\n");
    capture.text.clear();
    console_print("a\nb\n");
    EXPECT_EQ(capture.text, "a\r\nb\r\n");
}

TEST_F(ConsolePrint, writes_at_most_119_characters) {
    const std::string long_text(200, 'x');
    console_print("%s\n", long_text.c_str());
    // The 200 letters fill the buffer by themselves, so the line feed is cut as well and no
    // carriage return appears.
    EXPECT_EQ(capture.text, std::string(119, 'x'));
}

TEST_F(ConsolePrint, stops_at_a_trailing_single_percent) {
    console_print("100%");
    EXPECT_EQ(capture.text, "100");
}

}  // namespace
