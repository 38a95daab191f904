/*
 * Checks the reading of terminal answers and the choices made from them without a terminal. Byte
 * strings go through scan() as if they stood at the front of the input, and the result, the length
 * used and the recorded fields are compared. The questions go the other way, from an environment
 * into a StringOutput, and the last test turns recorded answers into a kind of picture.
 */
#include "hosts/terminal_answers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using pc::AnswerScan;
using pc::TerminalAnswers;

// Gathers the questions in memory, so their order is compared as well as their bytes.
struct StringOutput : pc::TermOutput {
    void put_bytes(const char* bytes, size_t count) override { text.append(bytes, count); }
    std::string text;
};

AnswerScan scan(const std::string& bytes, TerminalAnswers* a, size_t* used) {
    return pc::scan_terminal_answer(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), a,
                                    used);
}

TEST(TerminalAnswers, answers_are_read_and_what_they_say_recorded) {
    struct Case {
        std::string bytes;
        size_t used;
        TerminalAnswers said;
    };
    // Starts from the defaults, so a field a row does not change must still be untouched after the
    // scan.
    auto with = [](auto change) {
        TerminalAnswers a;
        change(a);
        return a;
    };
    const Case cases[] = {
        {"\x1b_Gi=31;OK\x1b\\x", 12, with([](TerminalAnswers& a) { a.kitty = true; })},
        {"\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\", 26,
         with([](TerminalAnswers& a) { a.kitty_refused = true; })},
        {"\x1b_Gi=7;OK\x1b\\", 11, TerminalAnswers{}},  // another program's image
        {"\x1b[?62;4;22c", 11, with([](TerminalAnswers& a) {
             // The 4 counts only as a whole number between semicolons; the 44 in the next row must
             // not set sixel.
             a.attributes_seen = 1;
             a.sixel = true;
         })},
        {"\x1b[?62;22;44c", 12, with([](TerminalAnswers& a) { a.attributes_seen = 1; })},
        {"\x1b[?1;2c", 7, with([](TerminalAnswers& a) { a.attributes_seen = 1; })},
        {"\x1b[4;800;1280t", 13, with([](TerminalAnswers& a) {
             // This answer tells the height before the width.
             a.area_height = 800;
             a.area_width = 1280;
         })},
        {"\x1b[?1;0;1024S", 12, with([](TerminalAnswers& a) { a.registers = 1024; })},
        {"\x1b[?2;0;1000;1000S", 17, with([](TerminalAnswers& a) {
             a.largest_width = 1000;
             a.largest_height = 1000;
         })},
        {"\x1b[?1;3;0S", 9, TerminalAnswers{}},  // XTSMGRAPHICS failed
        {"\x1b[?2004$y", 9, TerminalAnswers{}},  // a mode report: dropped whole
        {"\x1b]11;rgb:0000/0000/0000\x07", 24, TerminalAnswers{}},
        {"\x1bP1$r0m\x1b\\", 9, TerminalAnswers{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.substr(1));
        TerminalAnswers a;
        size_t used = 0;
        // Ends the whole test at the first row that is no answer, so later rows are not run.
        ASSERT_EQ(scan(c.bytes, &a, &used), AnswerScan::answer);
        EXPECT_EQ(used, c.used);
        EXPECT_EQ(a.kitty, c.said.kitty);
        EXPECT_EQ(a.kitty_refused, c.said.kitty_refused);
        EXPECT_EQ(a.attributes_seen, c.said.attributes_seen);
        EXPECT_EQ(a.sixel, c.said.sixel);
        EXPECT_EQ(a.area_width, c.said.area_width);
        EXPECT_EQ(a.area_height, c.said.area_height);
        EXPECT_EQ(a.registers, c.said.registers);
        EXPECT_EQ(a.largest_width, c.said.largest_width);
        EXPECT_EQ(a.largest_height, c.said.largest_height);
    }
}

// After ESC [ only a ? or a 4 keeps an unfinished sequence open, so ESC [ alone is none while ESC
// [ 4;80 is incomplete. ESC [ 4 ~ is settled by its final byte, which is not t.
TEST(TerminalAnswers, keys_are_no_answers_and_the_start_of_an_answer_waits_for_the_rest) {
    const struct {
        const char* bytes;
        AnswerScan scan;
    } cases[] = {
        {"\x1b[A", AnswerScan::none},
        {"\x1b[4~", AnswerScan::none},
        {"\x1b[1;5H", AnswerScan::none},
        {"\x1b[15;2~", AnswerScan::none},
        {"\x1bOP", AnswerScan::none},
        {"a", AnswerScan::none},
        {"\x1b", AnswerScan::incomplete},
        {"\x1b[", AnswerScan::none},
        {"\x1b[?62;4", AnswerScan::incomplete},
        {"\x1b[4;80", AnswerScan::incomplete},
        {"\x1b_Gi=31;O", AnswerScan::incomplete},
        {"\x1b_Gi=31;OK\x1b", AnswerScan::incomplete},
        // Alt with P, then an arrow: no control string after all.
        {"\x1bP\x1b[A", AnswerScan::none},
    };
    for (const auto& c : cases) {
        // Skips the first byte; for the rows of one byte this leaves an empty string.
        SCOPED_TRACE(c.bytes + 1);
        TerminalAnswers a;
        size_t used = 0;
        EXPECT_EQ(scan(c.bytes, &a, &used), c.scan);
    }
}

// The bound is applied after each digit: 999999 and another 9 make 9999999, cut to 1000000, and
// the next step reaches 10000009 at most before it is cut again, so the number cannot overflow.
// The 3 shows that the next number starts afresh.
TEST(TerminalAnswers, numbers_too_large_are_held_at_a_bound) {
    TerminalAnswers a;
    size_t used = 0;
    ASSERT_EQ(scan("\x1b[4;99999999999999;3t", &a, &used), AnswerScan::answer);
    EXPECT_EQ(a.area_height, 1000000u);
    EXPECT_EQ(a.area_width, 3u);
}

// An empty TMUX counts as not set, so in the xterm row it is STY that rules kitty's query out. The
// linux row has no pixel size, yet the area is not asked either.
TEST(TerminalAnswers, the_environment_chooses_the_questions_and_attributes_come_last) {
    struct Case {
        pc::TerminalEnvironment environment;
        const char* questions;
    };
    const Case cases[] = {
        {{"xterm-256color", nullptr, nullptr, true},
         "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[c"},
        {{"xterm-kitty", nullptr, nullptr, false},
         "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[14t\x1b[c"},
        {{"tmux-256color", "/tmp/tmux-0/default,1,0", nullptr, true}, "\x1b[c"},
        {{"xterm", "", "123.pts-0", false}, "\x1b[14t\x1b[c"},
        {{"screen", nullptr, nullptr, true}, "\x1b[c"},
        {{"linux", nullptr, nullptr, false}, ""},
        {{"dumb", nullptr, nullptr, false}, ""},
        {{nullptr, nullptr, nullptr, true}, "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.environment.term ? c.environment.term : "(no TERM)");
        StringOutput out;
        pc::put_graphics_questions(out, pc::graphics_questions_for(c.environment));
        EXPECT_EQ(out.text, c.questions);
    }
}

TEST(TerminalAnswers, kitty_is_chosen_before_sixel_before_half_blocks) {
    TerminalAnswers a;
    EXPECT_EQ(pc::graphics_from_answers(a), pc::TermGraphics::blocks);
    a.sixel = true;
    EXPECT_EQ(pc::graphics_from_answers(a), pc::TermGraphics::sixel);
    a.kitty = true;
    EXPECT_EQ(pc::graphics_from_answers(a), pc::TermGraphics::kitty);
    // A refusal decides nothing by itself: sixel is still set from above and is chosen once kitty
    // is false.
    a.kitty = false;
    a.kitty_refused = true;
    EXPECT_EQ(pc::graphics_from_answers(a), pc::TermGraphics::sixel);
}

}  // namespace
