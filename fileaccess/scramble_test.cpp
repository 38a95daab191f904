#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fileaccess/scramble.h"
#include "fileaccess/scramble_state.h"
#include "fileaccess/test_support.h"

namespace {

const uint8_t test_key[8] = {'A', 'b', 'C', 'd', '1', '2', '3', '4'};

using ScrambleTest = FileAccessTest;

TEST_F(ScrambleTest, counter_takes_254_values_then_starts_again_at_0) {
    // Zero plain bytes make each stored byte counter ^ key ^ chain, so the
    // counter of every byte can be read back from the stored stream.
    std::vector<uint8_t> plain(600, 0);
    std::vector<uint8_t> stored(plain.size());
    scramble_set_write_key(test_key);
    scramble_bytes(plain.data(), stored.data(), int(plain.size()));
    for (size_t i = 0; i < stored.size(); ++i) {
        const uint8_t chain = i == 0 ? 0 : stored[i - 1];
        const uint8_t counter = uint8_t(stored[i] ^ chain ^ test_key[(i % 254) % 8]);
        ASSERT_EQ(counter, i % 254) << "byte " << i;
    }
    // Byte 254 uses counter 0 and key byte 0, byte 256 counter 2 and key byte 2.
    EXPECT_EQ(stored[254], uint8_t(0 ^ test_key[0] ^ stored[253]));
    EXPECT_EQ(stored[256], uint8_t(2 ^ test_key[2] ^ stored[255]));
}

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

    std::vector<uint8_t> twice = stored;   // in place, as the slots do it
    scramble_set_read_key(test_key);
    descramble_bytes(twice.data(), twice.data(), 10);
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
    descramble_bytes(stored.data() + 300, back.data() + 300, 100);
    std::vector<uint8_t> again(100);
    scramble_restore_state(state);
    descramble_bytes(stored.data() + 300, again.data(), 100);
    EXPECT_TRUE(std::equal(again.begin(), again.end(), plain.begin() + 300));
}

TEST_F(ScrambleTest, negative_count_does_nothing) {
    uint8_t byte = 0x77;
    scramble_set_write_key(test_key);
    scramble_bytes(&byte, &byte, -5);
    descramble_bytes(&byte, &byte, -5);
    EXPECT_EQ(byte, 0x77);
    EXPECT_EQ(scramble_state.write.counter, 0);
}

// ---- The key setting ---------------------------------------------------------

struct KeyCase {
    const char* value;      // nullptr: the variable is unset
    const char* expected;   // the 8 key characters
    bool warns;
};

class ScrambleKeyTest : public FileAccessTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(ScrambleKeyTest, key_comes_from_the_environment_or_the_built_in_value) {
    const KeyCase& c = GetParam();
    if (c.value != nullptr) {
        setenv("NXVIEW_SCRAMBLE_KEY", c.value, 1);
    }
    scramble_reset();
    ::testing::internal::CaptureStderr();
    const uint8_t* key = scramble_key();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(key), 8), c.expected);
    if (c.warns) {
        EXPECT_EQ(err, "nxview: NXVIEW_SCRAMBLE_KEY must be exactly 8 printable characters; "
                       "using the built-in key\n");
    } else {
        EXPECT_EQ(err, "");
    }
    // The value is kept for the run: a later change of the variable and a
    // second call neither change the key nor warn again.
    setenv("NXVIEW_SCRAMBLE_KEY", "zzzzzzzz", 1);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(std::memcmp(scramble_key(), c.expected, 8), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Values, ScrambleKeyTest,
    ::testing::Values(KeyCase{nullptr, "Tq4#vR8m", false},
                      KeyCase{"My key 8", "My key 8", false},
                      KeyCase{"", "Tq4#vR8m", true},
                      KeyCase{"short", "Tq4#vR8m", true},
                      KeyCase{"nine char", "Tq4#vR8m", true},
                      KeyCase{"tab\there", "Tq4#vR8m", true},
                      KeyCase{"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", "Tq4#vR8m", true}));

}  // namespace
