/*
 * Checks the terminal key decoder on two levels. The first tests hand byte strings straight to
 * decode_terminal_key through the decode helper and look at the outcome, the key and the bytes
 * used. The later ones drive a TerminalInput as a host would: bytes are copied to space(), added()
 * counts them and stamps the time, then next_key() is called until it returns false. Times are
 * plain numbers passed in, so the escape wait is tested without sleeping.
 */
#include "hosts/terminal_host_keys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using pc::Decoded;
using pc::Key;

// One row of the table: a sequence and the Key fields expected of it. As bytes is a C string, a
// sequence holding a zero byte cannot be listed.
struct SeqCase {
    const char* bytes;
    uint8_t ch, scan, shift;
};

// The length comes from the string, so the terminating zero is not decoded as a key.
Decoded decode(const std::string& s, bool more, Key* key, size_t* used) {
    return pc::decode_terminal_key(reinterpret_cast<const uint8_t*>(s.data()), s.size(), more, key,
                                   used);
}

TEST(TerminalKeys, xterm_and_linux_console_sequences_give_pc_keys) {
    const SeqCase cases[] = {
        {"\r", 13, 0x1C, 0},          {"\x1b[A", 0, 0x48, 0}, // Up
        {"\x1bOB", 0, 0x50, 0},                               // Down in application mode
        {"\x1b[1;2A", 0, 0x48, 0x02},                         // Shift-Up
        {"\x1b[1;2B", 0, 0x50, 0x02},                         // Shift-Down
        {"\x1b[1;2D", 0, 0x4B, 0x02},                         // Shift-Left
        {"\x1b[1;2C", 0, 0x4D, 0x02},                         // Shift-Right
        {"\x1b[H", 0, 0x47, 0},                               // Home
        {"\x1b[1~", 0, 0x47, 0},                              // Home, Linux console
        {"\x1b[4~", 0, 0x4F, 0},                              // End, Linux console
        {"\x1b[F", 0, 0x4F, 0},                               // End
        {"\x1b[1;5H", 0, 0x77, 0x04},                         // Ctrl-Home
        {"\x1b[1;5F", 0, 0x75, 0x04},                         // Ctrl-End
        {"\x1b[5~", 0, 0x49, 0},                              // PgUp
        {"\x1b[6;2~", 0, 0x51, 0x02},                         // Shift-PgDn
        {"\x1b[6;5~", 0, 0x76, 0x04},                         // Ctrl-PgDn
        {"\x1bOP", 0, 0x3B, 0},                               // F1
        {"\x1b[[A", 0, 0x3B, 0},                              // F1, Linux console
        {"\x1b[[E", 0, 0x3F, 0},                              // F5, Linux console
        {"\x1b[15~", 0, 0x3F, 0},                             // F5
        {"\x1b[5$", 0, 0x49, 0x02},                           // rxvt Shift-PgUp
        {"\x1b[a", 0, 0x48, 0x02},                            // rxvt Shift-Up
        {"q", 'q', 0x10, 0},          {"Q", 'Q', 0x10, 0x02},     {" ", ' ', 0x39, 0},
        {"5", '5', 0x06, 0},          {"\x01", 0x01, 0x1E, 0x04}, // Ctrl-A
        {"\x7f", 8, 0x0E, 0},                                     // Backspace
        {"\x1bx", 0, 0x2D, 0x08},                                 // Alt-X
        {"\xc3\xa9", 0x82, 0, 0},                                 // é, code page 437 0x82
    };
    for (const SeqCase& c : cases) {
        Key k;
        size_t used = 0;
        std::string s = c.bytes;
        SCOPED_TRACE(testing::PrintToString(s));
        // Stops the test here, because the key's fields mean nothing unless a key was decoded.
        ASSERT_EQ(decode(s, false, &k, &used), Decoded::key);
        // A sequence used only in part would leave its tail to be decoded as typed characters.
        EXPECT_EQ(used, s.size());
        // For é the bytes C3 A9 give (3 << 6) | 0x29 = 0xE9, and the search of code page 437 finds
        // that character at 0x82.
        EXPECT_EQ(k.ch, c.ch);
        EXPECT_EQ(k.scan, c.scan);
        // In ESC [ 1;5H the modifier 5 less 1 is 4, the Ctrl bit, hence 0x04; a 2 leaves 1, Shift,
        // expected as 0x02.
        EXPECT_EQ(k.shift, c.shift);
    }
}

TEST(TerminalKeys, a_lone_esc_waits_for_more_and_is_the_esc_key_once_none_comes) {
    Key k;
    size_t used = 0;
    EXPECT_EQ(decode("\x1b", true, &k, &used), Decoded::incomplete);
    ASSERT_EQ(decode("\x1b", false, &k, &used), Decoded::key);
    EXPECT_EQ(k.ch, 27);
    EXPECT_EQ(k.scan, 0x01);
    EXPECT_EQ(decode("\x1b[1;", true, &k, &used), Decoded::incomplete);
    // C3 announces a two-byte character, so a single byte of it has to wait just as a cut escape
    // sequence does.
    EXPECT_EQ(decode("\xc3", true, &k, &used), Decoded::incomplete);
}

TEST(TerminalKeys, two_keys_in_one_read_come_one_after_the_other) {
    std::string s = "\x1b[B\x1b[B\r";
    const uint8_t scans[] = {0x50, 0x50, 0x1C};
    size_t pos = 0;
    for (uint8_t scan : scans) {
        Key k;
        size_t used = 0;
        ASSERT_EQ(pc::decode_terminal_key(reinterpret_cast<const uint8_t*>(s.data()) + pos,
                                          s.size() - pos, false, &k, &used),
                  Decoded::key);
        EXPECT_EQ(k.scan, scan);
        // used carries the position from key to key: 0, 3, 6, then 7, the end of the string.
        pos += used;
    }
    EXPECT_EQ(pos, s.size());
}

TEST(TerminalKeys, unknown_sequences_and_stray_bytes_are_skipped_whole) {
    // The ? and digits in the second case keep its final c from being taken for rxvt's
    // Shift-Right, which is a bare ESC [ c. The last case is a three-byte character cut after two,
    // dropped because no more bytes are coming.
    const char* cases[] = {"\x1b[200~", "\x1b[?1;2c", "\x1b[99~", "\xff", "\x1bO~", "\xe2\x82"};
    for (const char* c : cases) {
        Key k;
        size_t used = 0;
        std::string s = c;
        SCOPED_TRACE(testing::PrintToString(s));
        EXPECT_EQ(decode(s, false, &k, &used), Decoded::skipped);
        EXPECT_GE(used, 1u);
        // next_key() subtracts the bytes used from an unsigned length, so a count past the end
        // would wrap around.
        EXPECT_LE(used, s.size());
    }
}

// ---- The bytes between reads -------------------------------------------------------

struct Read {
    long at_ms;
    const char* bytes;
};

// The keys that come out of the reads, each looked for at the moment given.
std::vector<uint8_t> scans_from(const std::vector<Read>& reads, long look_at_ms) {
    pc::TerminalInput input(100);
    std::vector<uint8_t> scans;
    Key k;
    for (const Read& r : reads) {
        size_t n = std::strlen(r.bytes);
        std::memcpy(input.space(), r.bytes, n);
        input.added(n, r.at_ms);
        // next_key() gives one key a call, so it is called until it returns false; what remains is
        // an unfinished sequence or nothing.
        while (input.next_key(r.at_ms, &k))
            scans.push_back(k.scan);
    }
    // A last look without a new read: a leftover sequence is decided here if look_at_ms is at
    // least 100 ms after the last read.
    while (input.next_key(look_at_ms, &k))
        scans.push_back(k.scan);
    return scans;
}

TEST(TerminalInput, a_burst_of_keys_in_one_read_gives_every_key_at_once) {
    EXPECT_EQ(scans_from({{0, "\x1b[B\x1b[B\r"}}, 0), (std::vector<uint8_t>{0x50, 0x50, 0x1C}));
    EXPECT_EQ(scans_from({{0, "\x1b[6~\x1b[6~"}}, 0), (std::vector<uint8_t>{0x51, 0x51}));
}

TEST(TerminalInput, a_sequence_split_across_reads_is_completed_by_the_next_read) {
    const std::vector<Read> cases[] = {
        {{0, "\x1b"}, {60, "[B"}},           // the Esc alone, then the rest
        {{0, "\x1b["}, {99, "B"}},           // just within the wait
        {{0, "\x1b[6"}, {50, "~"}},          // PgDn
        {{0, "\x1b[B\x1b[1;"}, {30, "2B"}},  // a key, then half of Shift-Down
    };
    for (const auto& reads : cases) {
        SCOPED_TRACE(testing::PrintToString(reads.back().bytes));
        std::vector<uint8_t> scans = scans_from(reads, reads.back().at_ms);
        ASSERT_FALSE(scans.empty());
        EXPECT_EQ(scans.back(), reads.back().bytes[0] == '~' ? 0x51 : 0x50);
        // Only the last case has a first read longer than 3 bytes: its 7 bytes hold a whole Down
        // before the cut sequence, so two keys come out.
        EXPECT_EQ(scans.size(), std::strlen(reads.front().bytes) > 3 ? 2u : 1u);
    }
}

TEST(TerminalInput, a_lone_esc_is_the_esc_key_once_the_wait_has_passed) {
    pc::TerminalInput input(100);
    Key k;
    input.space()[0] = 0x1B;
    input.added(1, 1000);
    EXPECT_FALSE(input.next_key(1050, &k));
    EXPECT_EQ(input.wait_left(1050), 50);
    // 200 ms have gone by, and 100 - 200 is raised to 0, since a negative result is kept for an
    // empty buffer.
    EXPECT_EQ(input.wait_left(1200), 0);
    // Exactly 100 ms after the read the wait counts as passed, because more bytes are expected
    // only while the time gone is less than the wait.
    ASSERT_TRUE(input.next_key(1100, &k));
    EXPECT_EQ(k.ch, 27);
    EXPECT_EQ(k.scan, 0x01);
    EXPECT_EQ(input.wait_left(1100), -1);
    // Bytes of a sequence that came too late are keys of their own.
    std::memcpy(input.space(), "[B", 2);
    input.added(2, 1300);
    ASSERT_TRUE(input.next_key(1300, &k));
    EXPECT_EQ(k.ch, '[');
}

TEST(TerminalInput, escdelay_sets_the_wait_within_bounds) {
    EXPECT_EQ(pc::escape_wait_from(nullptr), pc::escape_wait_default_ms);
    EXPECT_EQ(pc::escape_wait_from(""), pc::escape_wait_default_ms);
    EXPECT_EQ(pc::escape_wait_from("25"), 25);
    EXPECT_EQ(pc::escape_wait_from("0"), 1);
    // The value is capped after each digit, so a long number stops at the limit instead of
    // overflowing.
    EXPECT_EQ(pc::escape_wait_from("99999999999999999999"), pc::escape_wait_longest_ms);
    EXPECT_EQ(pc::escape_wait_from("-5"), pc::escape_wait_default_ms);
    // One character that is no digit rejects the whole value; the 1 before it is not used.
    EXPECT_EQ(pc::escape_wait_from("1s"), pc::escape_wait_default_ms);
}

TEST(TerminalInput, a_full_buffer_of_one_unfinished_sequence_is_no_key) {
    pc::TerminalInput input(100);
    // ESC [ and 254 digits make exactly 256 bytes with no final byte, so the buffer is full and no
    // read could ever complete the sequence.
    std::string s = "\x1b[" + std::string(pc::TerminalInput::capacity - 2, '1');
    std::memcpy(input.space(), s.data(), s.size());
    input.added(s.size(), 0);
    EXPECT_EQ(input.space_left(), 0u);
    Key k;
    EXPECT_FALSE(input.next_key(0, &k));
    EXPECT_EQ(input.space_left(), 1u);  // the Esc dropped; room to read on
}

// The terminal's answers among the keys: taken out, recorded, the keys
// around them kept; one cut between reads is completed by the next.
TEST(TerminalInput, answers_of_the_terminal_among_the_keys_are_taken_out_and_recorded) {
    pc::TerminalInput input(100);
    pc::TerminalAnswers answers;
    std::vector<uint8_t> scans;
    Key k;
    auto read = [&](const std::string& bytes, long at_ms) {
        std::memcpy(input.space(), bytes.data(), bytes.size());
        input.added(bytes.size(), at_ms);
        while (input.next_key(at_ms, &k, &answers))
            scans.push_back(k.scan);
    };
    // Ends inside an answer. As no time has passed since the read, next_key() keeps that start in
    // the buffer rather than decoding it as Alt with a character.
    read("\x1b[B\x1b[4;800;1280t\x1b[A\x1b_Gi=31;O", 0);
    EXPECT_EQ(scans, (std::vector<uint8_t>{0x50, 0x48}));
    EXPECT_EQ(answers.area_width, 1280u);
    EXPECT_FALSE(answers.kitty);
    read("K\x1b\\\x1b[?62;4c\x1b[6~", 30);
    EXPECT_EQ(scans, (std::vector<uint8_t>{0x50, 0x48, 0x51}));
    EXPECT_TRUE(answers.kitty);
    EXPECT_TRUE(answers.sixel);
    EXPECT_EQ(input.wait_left(30), -1); // nothing left over
}

TEST(TerminalInput, alt_with_a_letter_that_starts_a_control_string_is_still_that_key) {
    pc::TerminalInput input(100);
    pc::TerminalAnswers answers;
    std::memcpy(input.space(), "\x1bP", 2); // Alt+Shift+P
    input.added(2, 0);
    Key k;
    // The wait applies here only because answers are looked for: without them, Esc and P would
    // decode to Alt-P at once.
    EXPECT_FALSE(input.next_key(50, &k, &answers)); // it may yet be a string
    ASSERT_TRUE(input.next_key(150, &k, &answers));
    EXPECT_EQ(k.ch, 0);
    EXPECT_EQ(k.scan, 0x19); // P, with Alt
}

TEST(TerminalInput, taking_the_answers_leaves_the_keys_in_order) {
    pc::TerminalInput input(100);
    pc::TerminalAnswers answers;
    // Three typed letters with two whole answers between them, and the first four bytes of a third
    // at the end.
    std::string bytes = "a\x1b[?62;22cb\x1b_Gi=31;OK\x1b\\c\x1b[?1";
    std::memcpy(input.space(), bytes.data(), bytes.size());
    input.added(bytes.size(), 0);
    input.take_answers(true, &answers);
    EXPECT_EQ(answers.attributes_seen, 1u);
    EXPECT_TRUE(answers.kitty);
    EXPECT_EQ(input.space_left(), pc::TerminalInput::capacity - 3 - 4); // "abc" and "\x1b[?1"
    std::string rest = ";0;256S";
    std::memcpy(input.space(), rest.data(), rest.size());
    input.added(rest.size(), 10);
    // No more bytes are expected now, but the third answer is whole, so it is still recognised; a
    // cut one would be left among the keys.
    input.take_answers(false, &answers);
    EXPECT_EQ(answers.registers, 256u);
    Key k;
    std::string typed;
    while (input.next_key(500, &k, &answers))
        typed += char(k.ch);
    EXPECT_EQ(typed, "abc");
}

} // namespace
