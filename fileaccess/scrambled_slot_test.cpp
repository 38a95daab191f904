/*
 * Writes plain and scrambled files, opens them through the slots and compares what is read, after
 * seeks as well, with the plain bytes. Slot 0 finds out at open whether a file is scrambled, so
 * the key and the window have to be set before slot_open. Its reads then depend on the global read
 * counter and chain, and a seek must put these right for its target, with the help of the restart
 * points in seek_index. Helpers that descramble on their own change the same global state, so
 * their place among the slot calls matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "fileaccess/scramble.h"
#include "fileaccess/seek_index.h"
#include "fileaccess/seek_index_state.h"
#include "fileaccess/slot.h"
#include "fileaccess/slot_state.h"
#include "fileaccess/test_support.h"

namespace {

using ScrambledSlotTest = FileAccessTest;

// The size must be at least 6, since the opening is copied over the first bytes. The rest repeats
// only every 256 bytes, because 13 is odd, so data read from a slightly wrong place does not
// match.
std::vector<uint8_t> dcx_like(size_t n) {
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i) {
        bytes[i] = uint8_t((i * 13 + 5) & 0xFF);
    }
    // Both numbers are stored lowest byte first: 4100 is 0x1004, hence 0x04, 0x10.
    const uint8_t opening[] = {0xB1, 0x68, 0xDE, 0x3A, 0x04, 0x10};  // 987654321, 4100
    std::copy(opening, opening + 6, bytes.begin());
    return bytes;
}

// slot_seek takes the offset and gives back the position reached through the same variable. A
// whence of 0 counts from the start, 1 from the current position and 2 from the end.
int32_t seek(int slot, int whence, int32_t offset) {
    int32_t position = offset;
    slot_seek(slot, whence, &position);
    return position;
}

// Reads from the slot's current position, not from the start, until a read comes back short. A
// file of 8000 bytes read in pieces of 100 therefore takes one more read, which gives 0. The piece
// must be above 0, or no read would count as short and the loop would not end.
std::vector<uint8_t> read_all(int slot, int piece) {
    std::vector<uint8_t> out;
    std::vector<uint8_t> buf(static_cast<size_t>(piece));
    for (;;) {
        const int n = slot_read(slot, buf.data(), piece);
        out.insert(out.end(), buf.begin(), buf.begin() + n);
        if (n < piece) {
            return out;
        }
    }
}

TEST_F(ScrambledSlotTest, scrambled_files_are_recognised_at_open_and_read_back_plain) {
    for (const std::vector<uint8_t>& plain : {capture_like(20000), dcx_like(9000)}) {
        const std::string p = write_file("s.scr", scrambled(plain));
        const int slot = slot_open(p.c_str(), 0);
        ASSERT_EQ(slot, 0);
        // The slot's own field and the scrambler's flag are separate, so both are checked after
        // the open and again after the close.
        EXPECT_EQ(slot_table.slot[0].scrambled, 1);
        EXPECT_EQ(scramble_file_flag(), 1);
        // Pieces of 77 bytes fit evenly into neither a counter round nor the file, so reads start
        // at many different counters.
        EXPECT_EQ(read_all(slot, 77), plain);
        slot_close(slot);
        EXPECT_EQ(scramble_file_flag(), 0);
        EXPECT_EQ(slot_table.slot[0].scrambled, 0);
    }
}

TEST_F(ScrambledSlotTest, plain_capture_and_dcx_files_are_read_unchanged) {
    for (const std::vector<uint8_t>& plain : {capture_like(8000), dcx_like(8000)}) {
        const std::string p = write_file("plain.scr", plain);
        const int slot = slot_open(p.c_str(), 0);
        EXPECT_EQ(slot_table.slot[0].scrambled, 0);
        EXPECT_EQ(scramble_file_flag(), 0);
        EXPECT_EQ(read_all(slot, 100), plain);
        slot_close(slot);
    }
}

TEST_F(ScrambledSlotTest, only_slot_0_recognises_scrambled_files) {
    const std::vector<uint8_t> plain = capture_like(3000);
    const std::vector<uint8_t> stored = scrambled(plain);
    const std::string p = write_file("s.scr", stored);
    const std::string other = write_file("other.dat", numbered_bytes(10));
    // Takes up slot 0, so that the scrambled file lands in slot 1.
    ASSERT_EQ(slot_open(other.c_str(), 0), 0);
    ASSERT_EQ(slot_open(p.c_str(), 0), 1);
    EXPECT_EQ(slot_table.slot[1].scrambled, 0);
    // Slot 1 hands out the stored bytes as they are, without descrambling them.
    EXPECT_EQ(read_all(1, 100), stored);
}

TEST_F(ScrambledSlotTest, file_shorter_than_the_opening_is_plain) {
    const std::vector<uint8_t> stored = scrambled(capture_like(6));
    // Five correctly scrambled bytes are one too few: recognition needs all 6 bytes of the
    // opening.
    const std::string p = write_file("s.scr", {stored.begin(), stored.begin() + 5});
    const int slot = slot_open(p.c_str(), 0);
    EXPECT_EQ(slot_table.slot[0].scrambled, 0);
    EXPECT_EQ(read_all(slot, 10).size(), 5u);
}

TEST_F(ScrambledSlotTest, a_file_scrambled_with_another_key_is_not_recognised) {
    // Exactly 8 characters, as it must be: a value of another length would fall back to the
    // built-in key, and both sides would then use the same one.
    setenv("NXVIEW_SCRAMBLE_KEY", "Other K1", 1);
    scramble_reset();
    const std::vector<uint8_t> stored = scrambled(capture_like(500));
    unsetenv("NXVIEW_SCRAMBLE_KEY");
    // Unsetting the variable is not enough, since the cached key would stay in use for the open.
    scramble_reset();
    const std::string p = write_file("s.scr", stored);
    slot_open(p.c_str(), 0);
    EXPECT_EQ(slot_table.slot[0].scrambled, 0);
}

TEST_F(ScrambledSlotTest, the_key_setting_is_used_by_writer_and_reader_alike) {
    setenv("NXVIEW_SCRAMBLE_KEY", "Other K1", 1);
    scramble_reset();
    const std::vector<uint8_t> plain = capture_like(7000);
    const std::string p = write_file("s.scr", scrambled(plain));
    const int slot = slot_open(p.c_str(), 0);
    EXPECT_EQ(slot_table.slot[0].scrambled, 1);
    EXPECT_EQ(read_all(slot, 500), plain);
}

TEST_F(ScrambledSlotTest, scrambled_file_inside_a_window_is_scrambled_from_the_window_start) {
    const std::vector<uint8_t> plain = capture_like(10000);
    // The window has other bytes on both sides, 1500 before and 400 after, so reading beyond
    // either edge would show.
    std::vector<uint8_t> file = numbered_bytes(1500);
    const std::vector<uint8_t> stored = scrambled(plain);
    file.insert(file.end(), stored.begin(), stored.end());
    file.resize(file.size() + 400, 0x33);
    const std::string p = write_file("s.dat", file);
    const int32_t offset = 1500;
    const int32_t length = 10000;
    // Has to come before slot_open, which takes the window for the file it opens.
    slot_use_window(&offset, &length);
    const int slot = slot_open(p.c_str(), 0);
    EXPECT_EQ(slot_table.slot[0].scrambled, 1);
    // The first byte of the window has counter 0. Counted from the start of the file it would have
    // 230 (1500 - 5 * 254), and nothing would match. The read ends after 10000 bytes, before the
    // filler.
    EXPECT_EQ(read_all(slot, 333), plain);
    // Positions are counted from the window start, so this is byte 5821 of the file.
    EXPECT_EQ(seek(slot, 0, 4321), 4321);
    uint8_t buf[100];
    ASSERT_EQ(slot_read(slot, buf, 100), 100);
    EXPECT_TRUE(std::equal(buf, buf + 100, plain.begin() + 4321));
}

TEST_F(ScrambledSlotTest, seeking_back_after_reading_to_the_end_reads_the_same_bytes) {
    const std::vector<uint8_t> plain = capture_like(100000);
    const std::string p = write_file("s.scr", scrambled(plain));
    const int slot = slot_open(p.c_str(), 0);
    EXPECT_EQ(read_all(slot, 1000), plain);
    EXPECT_EQ(seek(slot, 0, 50000), 50000);
    std::vector<uint8_t> middle(3000);
    ASSERT_EQ(slot_read(slot, middle.data(), 3000), 3000);
    EXPECT_TRUE(std::equal(middle.begin(), middle.end(), plain.begin() + 50000));
    // The restart point was a recorded one, not the window start.
    const int32_t restart = index_restart(50000, 0);
    // The entries are 100000 / 199 = 502 bytes apart, but not each of them need have been
    // recorded, hence the wide margin. index_restart also loads the counter and chain of its entry
    // into the read direction, so the slot is not read any further after it.
    EXPECT_GT(restart, 40000);
    EXPECT_LE(restart, 50000);
}

TEST_F(ScrambledSlotTest, seek_back_to_0_restarts_from_the_window_start) {
    const std::vector<uint8_t> plain = capture_like(20000);
    const std::string p = write_file("s.scr", scrambled(plain));
    const int slot = slot_open(p.c_str(), 0);
    read_all(slot, 1000);
    EXPECT_EQ(seek(slot, 0, 0), 0);
    uint8_t buf[10];
    ASSERT_EQ(slot_read(slot, buf, 10), 10);
    EXPECT_TRUE(std::equal(buf, buf + 10, plain.begin()));
    // Entry 0 must still describe the window start after the whole file has been read, because
    // every search for a restart point ends there at the latest.
    EXPECT_EQ(seek_index.entry[0].position, 0);
    EXPECT_EQ(seek_index.entry[0].counter, 0);
    EXPECT_EQ(seek_index.entry[0].chain, 0);
}

TEST_F(ScrambledSlotTest, seek_beyond_the_end_reports_the_target_and_reads_nothing) {
    const std::vector<uint8_t> plain = capture_like(5000);
    const std::string p = write_file("s.scr", scrambled(plain));
    const int slot = slot_open(p.c_str(), 0);
    // The position may lie past the end; it is kept as asked and not cut to 5000. The seek back
    // below shows that the slot is still usable afterwards.
    EXPECT_EQ(seek(slot, 0, 9000), 9000);
    uint8_t buf[10];
    EXPECT_EQ(slot_read(slot, buf, 10), 0);
    EXPECT_EQ(seek(slot, 0, 4990), 4990);
    ASSERT_EQ(slot_read(slot, buf, 10), 10);
    EXPECT_TRUE(std::equal(buf, buf + 10, plain.begin() + 4990));
}

// The reading state that reading through from the window start leaves at a
// position (counter first, then chain), as the byte-by-byte descrambling
// gives it.
std::vector<uint8_t> state_read_through(const std::vector<uint8_t>& stored, size_t position) {
    std::vector<uint8_t> scratch(stored.begin(), stored.begin() + std::ptrdiff_t(position));
    // Starts the global read direction afresh, so a call while slot 0 is in use throws away that
    // slot's place in the stream. For position 0 the result is counter 0 and chain 0.
    scramble_set_read_key(scramble_key());
    for (uint8_t& b : scratch) {
        descramble_bytes(&b, &b, 1);
    }
    uint8_t state[2];
    scramble_save_state(state);
    return {state[0], state[1]};
}

// Gives the state as a vector so that gtest can compare it and print both bytes on a failure.
std::vector<uint8_t> reading_state() {
    uint8_t state[2];
    scramble_save_state(state);
    return {state[0], state[1]};
}

// A seek lands on its target with the reading state that reading through
// would have left there, wherever the slot stood before: just opened, at the
// end, just behind the target (the byte before it buffered) and just before
// it. Targets at the ends of counter rounds and of the slot's buffer, inside
// a window and without one.
TEST_F(ScrambledSlotTest, seeks_land_with_the_state_of_reading_through_from_any_place) {
    const int32_t size = 20000;
    const std::vector<uint8_t> plain = capture_like(size_t(size));
    const std::vector<uint8_t> stored = scrambled(plain);
    const int32_t targets[] = {0,    1,    2,    253,  254,   255,      508,      509,
                               6143, 6144, 6145, 6146, 12288, size - 1, size - 2, 9999};
    for (const int32_t window : {0, 777}) {
        std::vector<uint8_t> file(size_t(window), 0xA5);
        file.insert(file.end(), stored.begin(), stored.end());
        const std::string p = write_file("s.scr", file);
        // Offset 0 with length 0 stands for no window.
        const int32_t length = window != 0 ? size : 0;
        slot_use_window(&window, &length);
        for (const int32_t target : targets) {
            // Worked out before the slot is opened, because it overwrites the read state the slot
            // relies on.
            const std::vector<uint8_t> state = state_read_through(stored, size_t(target));
            // A value of 0 has no branch below: the seek then starts from the freshly opened slot.
            for (int from = 0; from < 4; ++from) {
                const int slot = slot_open(p.c_str(), 0);
                ASSERT_EQ(slot_table.slot[0].scrambled, 1);
                std::vector<uint8_t> buf(size_t(size) + 10);
                if (from == 1) {
                    read_all(slot, 4096);
                } else if (from == 2) {
                    // Leaves the slot one byte past the target. The limit matters for size - 1,
                    // where target + 1 is exactly the end.
                    seek(slot, 0, std::min(size, target + 1));
                } else if (from == 3) {
                    // Reading one byte from target - 1 ends on the target itself, so the seek
                    // below has no distance to cover. For target 0 there is no byte before, and
                    // the slot ends up at 1 instead.
                    seek(slot, 0, std::max(0, target - 1));
                    slot_read(slot, buf.data(), 1);
                }
                ASSERT_EQ(seek(slot, 0, target), target);
                // Compared before the read, which moves the counter and chain on.
                EXPECT_EQ(reading_state(), state)
                    << "target " << target << " from " << from << " window " << window;
                const int got = slot_read(slot, buf.data(), 300);
                // Near the end fewer than 300 bytes are left: size - 1 gives 1.
                ASSERT_EQ(got, std::min(300, size - target)) << "target " << target;
                EXPECT_TRUE(std::equal(buf.begin(), buf.begin() + got, plain.begin() + target))
                    << "target " << target << " from " << from << " window " << window;
                // Frees slot 0, the only one that recognises scrambled files, for the next open.
                slot_close(slot);
            }
        }
    }
}

// A far seek reads the file only where the target is: no restart point on
// the way is recorded, because nothing on the way is read.
TEST_F(ScrambledSlotTest, a_far_seek_reads_only_at_its_target) {
    const std::vector<uint8_t> plain = capture_like(400000);
    const std::string p = write_file("s.scr", scrambled(plain));
    const int slot = slot_open(p.c_str(), 0);
    EXPECT_EQ(seek(slot, 0, 399000), 399000);
    std::vector<uint8_t> buf(1000);
    ASSERT_EQ(slot_read(slot, buf.data(), 1000), 1000);
    EXPECT_TRUE(std::equal(buf.begin(), buf.end(), plain.begin() + 399000));
    // An entry that was not recorded keeps the window start it got from index_reset, which is 0
    // here. Entry 0 is left out because it stands for the window start anyway.
    for (int n = 1; n < index_entries; ++n) {
        EXPECT_EQ(seek_index.entry[n].position, 0) << "entry " << n;
    }
    // Back to the middle and on across a refill: the bytes are the plain
    // ones, and the refill records its restart point as before.
    EXPECT_EQ(seek(slot, 0, 200000), 200000);
    std::vector<uint8_t> middle(9000);
    ASSERT_EQ(slot_read(slot, middle.data(), 9000), 9000);
    EXPECT_TRUE(std::equal(middle.begin(), middle.end(), plain.begin() + 200000));
    const int32_t restart = index_restart(209000, 0);
    // With steps of 400000 / 199 = 2010 bytes, 209000 belongs to entry 104. The search goes down
    // from there past entries still at 0, so a result above 200000 must have been recorded during
    // the read of 9000 bytes.
    EXPECT_GT(restart, 200000);
    EXPECT_EQ(reading_state(), state_read_through(scrambled(plain), size_t(restart)));
}

// Random seeks and reads against the plain bytes, for file sizes around the
// boundaries that matter: below one buffer, extents whose last stretches
// share the last index entry, and files of many buffers. Window starts too.
struct PropertyCase {
    size_t size;
    // The number of filler bytes in front of the scrambled ones, and so also where the window
    // starts.
    int32_t window_offset;
};

// gtest finds this by its name and the argument's type, and prints a failing case readably instead
// of as raw bytes.
void PrintTo(const PropertyCase& c, std::ostream* os) {
    *os << "size " << c.size << ", window offset " << c.window_offset;
}

class ScrambledSeekProperty : public FileAccessTest,
                              public ::testing::WithParamInterface<PropertyCase> {};

TEST_P(ScrambledSeekProperty, random_seeks_and_reads_match_the_plain_bytes) {
    const PropertyCase c = GetParam();
    const std::vector<uint8_t> plain = capture_like(c.size);
    std::vector<uint8_t> file(size_t(c.window_offset), 0x5C);
    const std::vector<uint8_t> stored = scrambled(plain);
    file.insert(file.end(), stored.begin(), stored.end());
    const std::string p = write_file("s.scr", file);
    const int32_t length = int32_t(c.size);
    slot_use_window(&c.window_offset, &length);
    const int slot = slot_open(p.c_str(), 0);
    ASSERT_EQ(slot_table.slot[0].scrambled, 1);

    // Each case has its own sequence of steps, the same on every run, so a failing step number can
    // be reproduced.
    std::mt19937 random(uint32_t(c.size * 31 + size_t(c.window_offset)));
    const int32_t extent = int32_t(c.size);
    // The position the slot should have, kept by the test itself for seeks relative to the current
    // place.
    int32_t here = 0;
    std::vector<uint8_t> buf(9000);
    for (int step = 0; step < 400; ++step) {
        const int whence = int(random() % 3);
        // Now and then exactly a recorded restart point, where the first byte
        // delivered depends on the stored chain byte.
        const int32_t target =
            random() % 4 == 0
                ? seek_index.entry[random() % index_entries].position - c.window_offset
                : int32_t(random() % uint32_t(extent + 50));
        // The same target is expressed for each whence. With an extent of 1000, a current position
        // of 600 and a target of 1040 the offset is 1040, 440 or 40.
        int32_t offset = whence == 0 ? target : whence == 1 ? target - here : target - extent;
        slot_seek(slot, whence, &offset);
        ASSERT_EQ(offset, target) << "step " << step;
        // Mostly short reads, with about a third of up to 8999 bytes, which still fit the buffer.
        // A count of 0 can occur.
        const int n = int(random() % 3 == 0 ? random() % 9000 : random() % 300);
        const int got = slot_read(slot, buf.data(), n);
        // A target past the end makes the difference negative, and then nothing may be read.
        const int expected = std::max(0, std::min<int>(n, extent - target));
        ASSERT_EQ(got, expected) << "step " << step << " target " << target << " n " << n;
        ASSERT_TRUE(std::equal(buf.begin(), buf.begin() + got, plain.begin() + target))
            << "step " << step << " target " << target;
        // When nothing was read the position stays at the target, even past the end, and the next
        // relative seek counts from there.
        here = target + got;
        // Index positions are counted from the start of the file, so none may lie before the
        // window. The choice of target above subtracts the window offset and needs this to stay at
        // 0 or more.
        for (const IndexEntry& e : seek_index.entry) {
            ASSERT_GE(e.position, c.window_offset);
        }
    }
}

// 6144 has a step of 6144 / 199 = 30, so its last byte works out at entry 6143 / 30 + 1 = 205,
// which index_entry_for brings down to the last one. 39599 has a step of 198 and ends at entry
// 200. The last case puts the window start away from 0.
INSTANTIATE_TEST_SUITE_P(Sizes, ScrambledSeekProperty,
                         ::testing::Values(PropertyCase{1000, 0}, PropertyCase{6144, 0},
                                           PropertyCase{6145, 0}, PropertyCase{20000, 0},
                                           PropertyCase{39599, 0}, PropertyCase{120000, 0},
                                           PropertyCase{30000, 4000}));

}  // namespace
