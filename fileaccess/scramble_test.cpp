/*
 * Checks scrambling, descrambling and the choice of key. A stored byte is the plain byte ^ the
 * previous stored byte ^ a counter ^ the key byte that counter picks, and descramble_by_the_rule
 * undoes this one byte at a time as the reference for the faster passes. Each direction has its
 * own counter and chain in global state, and setting a direction's key starts it again at 0 and 0.
 * run_pass brings descramble_bytes, which uses that state, and the passes, which take a cursor, to
 * one comparable form. The key tests drop the cached key before asking for it again.
 */
#include <errno.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "fileaccess/scramble.h"
#include "fileaccess/scramble_state.h"
#include "fileaccess/test_support.h"

namespace {

// All eight bytes differ, so picking the wrong key byte shows up in the result.
const uint8_t test_key[8] = {'A', 'b', 'C', 'd', '1', '2', '3', '4'};

using ScrambleTest = FileAccessTest;

// 600 bytes make two whole rounds of 254 and 92 bytes of a third, so the wrap is crossed twice.
TEST_F(ScrambleTest, counter_takes_254_values_then_starts_again_at_0) {
    // Zero plain bytes make each stored byte counter ^ key ^ chain, so the
    // counter of every byte can be read back from the stored stream.
    std::vector<uint8_t> plain(600, 0);
    std::vector<uint8_t> stored(plain.size());
    scramble_set_write_key(test_key);
    scramble_bytes(plain.data(), stored.data(), int(plain.size()));
    for (size_t i = 0; i < stored.size(); ++i) {
        // The chain of the first byte is 0, the value that setting the key leaves.
        const uint8_t chain = i == 0 ? 0 : stored[i - 1];
        // The key byte follows the counter and not the position in the stream. 254 is not a
        // multiple of 8, so the two part at the wrap: byte 254 takes key byte 0, where 254 % 8
        // would give 6.
        const uint8_t counter = uint8_t(stored[i] ^ chain ^ test_key[(i % 254) % 8]);
        ASSERT_EQ(counter, i % 254) << "byte " << i;
    }
    // Byte 254 uses counter 0 and key byte 0, byte 256 counter 2 and key byte 2.
    EXPECT_EQ(stored[254], uint8_t(0 ^ test_key[0] ^ stored[253]));
    EXPECT_EQ(stored[256], uint8_t(2 ^ test_key[2] ^ stored[255]));
}

// The counter is put back to 0 when the next byte comes, not when the round ends, so the saved
// state shows 254 in between. Code that compares or stores states depends on this form.
TEST_F(ScrambleTest, counter_left_at_254_between_calls_restarts_at_0) {
    std::vector<uint8_t> plain(254, 0x5A);
    std::vector<uint8_t> stored(plain.size());
    scramble_set_read_key(test_key);
    descramble_bytes(plain.data(), stored.data(), 254);
    uint8_t state[2];
    scramble_save_state(state);
    EXPECT_EQ(state[0], 254);
    EXPECT_EQ(state[1], 0x5A);
    uint8_t one = 0x11;
    uint8_t out = 0;
    descramble_bytes(&one, &out, 1);
    // The chain is still the last stored byte of the first call: 0x11 ^ 0x5A ^ 0 ^ 0x41 = 0x0A.
    EXPECT_EQ(out, uint8_t(0x11 ^ 0x5A ^ 0 ^ test_key[0]));
    scramble_save_state(state);
    EXPECT_EQ(state[0], 1);
}

TEST_F(ScrambleTest, descrambling_in_two_calls_equals_one_call) {
    const std::vector<uint8_t> plain = numbered_bytes(1000);
    std::vector<uint8_t> stored(plain.size());
    scramble_set_write_key(test_key);
    scramble_bytes(plain.data(), stored.data(), int(plain.size()));

    std::vector<uint8_t> once(stored.size());
    scramble_set_read_key(test_key);
    descramble_bytes(stored.data(), once.data(), int(stored.size()));

    std::vector<uint8_t> twice = stored;  // in place, as the slots do it
    // Setting the key again takes the reader back to counter 0 and chain 0. Without it this pass
    // would go on from where the first one stopped, at counter 238 after 1000 bytes.
    scramble_set_read_key(test_key);
    descramble_bytes(twice.data(), twice.data(), 10);
    // Starts at counter 10 with stored byte 9 as its chain. That byte has already been overwritten
    // in the buffer, so it can only come from the state the first call kept.
    descramble_bytes(twice.data() + 10, twice.data() + 10, int(twice.size()) - 10);

    EXPECT_EQ(once, twice);
    EXPECT_EQ(once, plain);
}

TEST_F(ScrambleTest, scrambling_the_capture_opening_and_descrambling_gives_it_back) {
    const uint8_t opening[6] = {0x00, 0x00, 0x52, 0x00, 0x88, 0x19};
    uint8_t stored[6];
    uint8_t back[6];
    scramble_set_write_key(scramble_key());
    scramble_bytes(opening, stored, 6);
    // Two calls that merely copied their input would pass the round trip below; this rules them
    // out.
    EXPECT_NE(std::memcmp(stored, opening, 6), 0);
    scramble_set_read_key(scramble_key());
    descramble_bytes(stored, back, 6);
    EXPECT_EQ(std::memcmp(back, opening, 6), 0);
}

TEST_F(ScrambleTest, directions_keep_separate_states) {
    const std::vector<uint8_t> plain = numbered_bytes(300);
    std::vector<uint8_t> stored(plain.size());
    std::vector<uint8_t> back(plain.size());
    scramble_set_write_key(test_key);
    scramble_set_read_key(test_key);
    // Interleaved calls: each direction runs on its own counter and chain.
    for (size_t i = 0; i < plain.size(); i += 30) {
        scramble_bytes(&plain[i], &stored[i], 30);
        descramble_bytes(&stored[i], &back[i], 30);
    }
    EXPECT_EQ(back, plain);
}

TEST_F(ScrambleTest, save_and_restore_state_resume_descrambling) {
    const std::vector<uint8_t> plain = numbered_bytes(400);
    const std::vector<uint8_t> stored = scrambled(plain);
    std::vector<uint8_t> back(plain.size());
    scramble_set_read_key(scramble_key());
    descramble_bytes(stored.data(), back.data(), 300);
    uint8_t state[2];
    scramble_save_state(state);
    // Moves the reader on to byte 400, so the restore below has something to undo: it must bring
    // back counter 46 (300 - 254) and stored byte 299 as the chain.
    descramble_bytes(stored.data() + 300, back.data() + 300, 100);
    std::vector<uint8_t> again(100);
    scramble_restore_state(state);
    descramble_bytes(stored.data() + 300, again.data(), 100);
    EXPECT_TRUE(std::equal(again.begin(), again.end(), plain.begin() + 300));
}

// A negative count must be turned away before it is used as a size, and it must leave the counter
// alone as well as the buffer.
TEST_F(ScrambleTest, negative_count_does_nothing) {
    uint8_t byte = 0x77;
    scramble_set_write_key(test_key);
    scramble_bytes(&byte, &byte, -5);
    descramble_bytes(&byte, &byte, -5);
    EXPECT_EQ(byte, 0x77);
    EXPECT_EQ(scramble_state.write.counter, 0);
}

// ---- The descrambling passes against the byte-by-byte rule ----------------

// The rule as it stands, one byte at a time with the state carried from call
// to call: the reference every pass must equal.
struct RuleState {
    // May hold any byte value; whatever lies above 253 counts as 0 once a byte is processed.
    uint8_t counter;
    uint8_t chain;
};

void descramble_by_the_rule(const uint8_t* key, RuleState* d, const uint8_t* source,
                            uint8_t* destination, int n) {
    for (int i = 0; i < n; ++i) {
        // Checked before the byte and not after it, so a call ending on a full round leaves 254,
        // and a call with n of 0 leaves even 255 as it was.
        if (d->counter > 253) {
            d->counter = 0;
        }
        // Taken out before the write, because source and destination may be the same buffer and
        // the chain needs the stored byte, not the plain one.
        const uint8_t stored = source[i];
        destination[i] = uint8_t(stored ^ d->chain ^ d->counter ^ key[d->counter % 8]);
        d->chain = stored;
        ++d->counter;
    }
}

struct PassCase {
    const char* name;
    DescramblePass pass;  // nullptr: descramble_bytes itself
};

// The name only serves the failure messages. The last entry is there only in builds with SSE2.
const PassCase pass_cases[] = {
    {"descramble_bytes", nullptr},
    {"bytes", descramble_pass_bytes},
    {"words", descramble_pass_words},
#if NX_DESCRAMBLE_SSE2
    {"sse2", descramble_pass_sse2},
#endif
};

// Runs one pass (or descramble_bytes) from a rule state and gives the state
// it leaves in the rule's form.
RuleState run_pass(const PassCase& c, RuleState from, const uint8_t* source, uint8_t* destination,
                   int n) {
    const uint8_t state[2] = {from.counter, from.chain};
    // This sets the counter and chain but not the key: the caller must have set the read key
    // before, since the passes below take their pad table from the read direction.
    scramble_restore_state(state);
    if (c.pass == nullptr) {
        descramble_bytes(source, destination, n);
        uint8_t now[2];
        scramble_save_state(now);
        return {now[0], now[1]};
    }
    // A cursor has to start within 0 to 253, so 254 and 255 become 0 here.
    DescrambleCursor at{from.counter > 253 ? 0u : from.counter, from.chain};
    // When n is 0 the counter handed back is the one that came in, for example 255, and not the
    // cursor's 0, because the rule changes nothing without a byte.
    c.pass(scramble_state.read.pad, source, destination, n, &at);
    // The passes keep the counter within 0 to 253; after a whole round the
    // rule leaves 254, which is the same place.
    return {uint8_t(n > 0 && at.counter == 0 ? 254 : n > 0 ? at.counter : from.counter), at.chain};
}

TEST_F(ScrambleTest, every_pass_equals_the_rule_at_every_alignment_counter_and_length) {
    std::mt19937 random(254);
    // Room for the longest length, 2048, at the highest offset, 15, with the byte behind it and
    // some to spare.
    std::vector<uint8_t> stored(2048 + 64);
    for (uint8_t& b : stored) {
        b = uint8_t(random());
    }
    scramble_set_read_key(test_key);
    // Lengths just below, at and above blocks of 8 and 16 bytes and rounds of 254; 509 is two
    // rounds and one byte.
    const int lengths[] = {0,  1,  7,  8,   9,   15,  16,  17,  18,  31,
                           32, 33, 47, 100, 253, 254, 255, 270, 509, 2048};
    for (const PassCase& c : pass_cases) {
        for (int align = 0; align < 16; ++align) {
            // Goes on to 255 to cover the two start values that stand for 0.
            for (int counter = 0; counter <= 255; ++counter) {
                for (bool in_place : {false, true}) {
                    // One length is drawn for each combination instead of trying them all, which
                    // keeps the loops short. The fixed seed draws the same ones on every run.
                    const int n = lengths[random() % (sizeof lengths / sizeof lengths[0])];
                    const RuleState from{uint8_t(counter), uint8_t(random())};
                    const uint8_t* source = stored.data() + align;
                    // The extra element keeps the vector from being empty when n is 0.
                    std::vector<uint8_t> expected(size_t(n) + 1);
                    RuleState rule = from;
                    descramble_by_the_rule(test_key, &rule, source, expected.data(), n);
                    // The destination at its own alignment, or the source
                    // itself; one byte behind it must stay untouched.
                    std::vector<uint8_t> out(stored);
                    // Apart from the source, the offset runs through all 16 values, since 7 and 16
                    // share no factor: 0 gives 3, 1 gives 10. It never equals align, so source and
                    // destination are always offset differently.
                    uint8_t* destination = out.data() + (in_place ? align : (align * 7 + 3) % 16);
                    const std::vector<uint8_t> input(source, source + n);
                    if (in_place) {
                        std::copy(input.begin(), input.end(), destination);
                    }
                    const uint8_t behind = destination[n];
                    const RuleState left =
                        run_pass(c, from, in_place ? destination : source, destination, n);
                    ASSERT_TRUE(std::equal(destination, destination + n, expected.begin()))
                        << c.name << " align " << align << " counter " << counter << " n " << n
                        << (in_place ? " in place" : "");
                    ASSERT_EQ(destination[n], behind) << c.name << " wrote past its bytes";
                    ASSERT_EQ(left.counter, rule.counter) << c.name << " counter " << counter;
                    ASSERT_EQ(left.chain, rule.chain) << c.name << " counter " << counter;
                }
            }
        }
    }
}

TEST_F(ScrambleTest, descrambling_split_at_every_position_equals_one_call) {
    std::mt19937 random(6144);
    std::vector<uint8_t> stored(700);
    for (uint8_t& b : stored) {
        b = uint8_t(random());
    }
    scramble_set_read_key(test_key);
    std::vector<uint8_t> once(stored.size());
    descramble_bytes(stored.data(), once.data(), int(stored.size()));
    // Both ends are included, so the first or the second call may have no bytes; such a call must
    // leave the state ready for the other.
    for (int k = 0; k <= int(stored.size()); ++k) {
        std::vector<uint8_t> twice = stored;  // in place, as the slots do it
        scramble_set_read_key(test_key);
        descramble_bytes(twice.data(), twice.data(), k);
        descramble_bytes(twice.data() + k, twice.data() + k, int(twice.size()) - k);
        ASSERT_EQ(twice, once) << "split at " << k;
    }
}

TEST_F(ScrambleTest, scrambling_equals_the_rule_and_round_trips_from_every_counter) {
    std::mt19937 random(99);
    std::vector<uint8_t> plain(1000);
    for (uint8_t& b : plain) {
        b = uint8_t(random());
    }
    for (int counter = 0; counter <= 255; counter += 5) {
        const uint8_t state[2] = {uint8_t(counter), uint8_t(counter * 3)};
        scramble_set_write_key(test_key);
        // Written after the key is set, because setting the key would put the counter back to 0.
        // The steps of 5 end at 255, a start value that counts as 0.
        scramble_state.write.counter = state[0];
        scramble_state.write.chain = state[1];
        std::vector<uint8_t> stored(plain.size());
        scramble_bytes(plain.data(), stored.data(), int(plain.size()));
        // stored ^ chain ^ counter ^ key is the plain byte again, by the rule.
        std::vector<uint8_t> back(plain.size());
        RuleState rule{state[0], state[1]};
        descramble_by_the_rule(test_key, &rule, stored.data(), back.data(), int(stored.size()));
        ASSERT_EQ(back, plain) << "counter " << counter;
        // The end states must agree too, or a following call would go wrong although these bytes
        // are right. From counter 0, 1000 bytes leave 238.
        EXPECT_EQ(scramble_state.write.counter, rule.counter);
        EXPECT_EQ(scramble_state.write.chain, rule.chain);
    }
}

// ---- The key setting ---------------------------------------------------------

struct KeyCase {
    const char* value;     // nullptr: the variable is unset
    const char* expected;  // the 8 key characters
    // True where the variable is set but its value is refused; an unset variable gives the
    // built-in key silently.
    bool warns;
};

class ScrambleKeyTest : public FileAccessTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(ScrambleKeyTest, key_comes_from_the_environment_or_the_built_in_value) {
    const KeyCase& c = GetParam();
    if (c.value != nullptr) {
        setenv("NXVIEW_SCRAMBLE_KEY", c.value, 1);
    }
    // A key loaded earlier in the process would otherwise be returned again without a look at the
    // variable.
    scramble_reset();
    ::testing::internal::CaptureStderr();
    const uint8_t* key = scramble_key();
    const std::string err = ::testing::internal::GetCapturedStderr();
    // The key has no terminating zero, so its length is given.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(key), 8), c.expected);
    if (c.warns) {
        // Under the name of the program running, this test's own here.
        EXPECT_EQ(err, std::string(program_invocation_short_name) +
                           ": NXVIEW_SCRAMBLE_KEY must be exactly 8 printable characters; "
                           "using the built-in key\n");
    } else {
        EXPECT_EQ(err, "");
    }
    // The value is kept for the run: a later change of the variable and a
    // second call neither change the key nor warn again.
    setenv("NXVIEW_SCRAMBLE_KEY", "zzzzzzzz", 1);
    ::testing::internal::CaptureStderr();
    // The new value is itself an acceptable key, so it would show here if the environment were
    // read a second time.
    EXPECT_EQ(std::memcmp(scramble_key(), c.expected, 8), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// The tab case and the last one are both exactly 8 bytes long, so only the range check can refuse
// them: a tab is below 0x20 and the UTF-8 bytes are above 0x7E. The accepted value shows that
// spaces are allowed.
INSTANTIATE_TEST_SUITE_P(
    Values, ScrambleKeyTest,
    ::testing::Values(KeyCase{nullptr, "Tq4#vR8m", false}, KeyCase{"My key 8", "My key 8", false},
                      KeyCase{"", "Tq4#vR8m", true}, KeyCase{"short", "Tq4#vR8m", true},
                      KeyCase{"nine char", "Tq4#vR8m", true},
                      KeyCase{"tab\there", "Tq4#vR8m", true},
                      KeyCase{"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", "Tq4#vR8m", true}));

}  // namespace
