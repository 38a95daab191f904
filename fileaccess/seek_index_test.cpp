/*
 * Checks how absolute file positions map to entries of the seek index, and how recorded points
 * come back with their reading states. The tests write a window straight into slot 0, without
 * opening a file, then call the index functions and compare the results or look into seek_index
 * itself. Where points are recorded, the read key is set before the index is reset, because the
 * reset copies the current reading state into every entry.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "fileaccess/scramble.h"
#include "fileaccess/seek_index.h"
#include "fileaccess/seek_index_state.h"
#include "fileaccess/slot_state.h"
#include "fileaccess/test_support.h"

namespace {

class SeekIndexTest : public FileAccessTest {
protected:
    void window(int32_t offset, int32_t extent) {
        slot_table.slot[0].window_offset = offset;
        slot_table.slot[0].extent = extent;
    }
};

TEST_F(SeekIndexTest, entries_stay_within_the_table_for_every_extent_and_position) {
    // The step is extent / 199, so 198 would give 0 without the minimum of 1, while 199 gives 1
    // and 398 gives 2.
    const int32_t extents[] = {INT32_MIN, -1, 0, 1, 198, 199, 200, 300, 398, 9999,
                               39599, 39600, 39800, 100000, INT32_MAX};
    const int32_t offsets[] = {0, 1000, INT32_MAX - 10};
    for (int32_t offset : offsets) {
        for (int32_t extent : extents) {
            window(offset, extent);
            // The sums are 64-bit because an offset near INT32_MAX plus an extent does not fit in
            // 32 bits; those that cannot be passed as a position are skipped below.
            const int64_t probes[] = {INT32_MIN, -1, 0, 1, int64_t(offset) - 1, offset,
                                      int64_t(offset) + 1, int64_t(offset) + extent / 2,
                                      int64_t(offset) + extent - 1, int64_t(offset) + extent,
                                      INT32_MAX};
            for (int64_t probe : probes) {
                if (probe < INT32_MIN || probe > INT32_MAX) {
                    continue;
                }
                const int n = index_entry_for(int32_t(probe), 0);
                ASSERT_GE(n, 0) << offset << " " << extent << " " << probe;
                ASSERT_LE(n, 200) << offset << " " << extent << " " << probe;
            }
        }
    }
}

TEST_F(SeekIndexTest, entry_numbers_follow_the_stretches_of_the_extent) {
    struct Case {
        int32_t extent;
        int32_t relative;
        int entry;
    };
    // step = extent / 199, at least 1; entry = relative / step + 1.
    const Case cases[] = {
        {199000, 0, 0},     {199000, 1, 1},      {199000, 999, 1},   {199000, 1000, 2},
        {199000, 198999, 199}, {199000, 199000, 200}, {199000, 500000, 200},
        {300, 150, 151},    {300, 299, 200},     {100, 99, 100},     {0, 5000, 0},
    };
    // With extent 300 the step is 1: relative 150 gives entry 151, while 299 would give 300 and is
    // held at 200.
    for (const Case& c : cases) {
        window(2000, c.extent);
        EXPECT_EQ(index_entry_for(2000 + c.relative, 0), c.entry)
            << c.extent << " " << c.relative;
    }
    window(2000, 199000);
    EXPECT_EQ(index_entry_for(1500, 0), 0);   // before the window start
}

TEST_F(SeekIndexTest, reset_sets_every_entry_to_the_window_start) {
    window(1234, 50000);
    scramble_set_read_key(scramble_key());
    index_reset(0);
    for (const IndexEntry& e : seek_index.entry) {
        EXPECT_EQ(e.position, 1234);
        EXPECT_EQ(e.counter, 0);
        EXPECT_EQ(e.chain, 0);
    }
}

TEST_F(SeekIndexTest, restart_takes_the_nearest_recorded_point_at_or_before_the_target) {
    window(0, 199000);   // stretches of 1000 bytes
    scramble_set_read_key(scramble_key());
    index_reset(0);
    const uint8_t states[3][2] = {{10, 20}, {30, 40}, {50, 60}};
    const int32_t positions[3] = {5200, 5900, 8100};
    for (int i = 0; i < 3; ++i) {
        // index_record stores the reading state current at the call, so each point first gets a
        // state of its own.
        scramble_restore_state(states[i]);
        index_record(positions[i], 0);
    }
    // 5200 and 5900 share a stretch: the newer one replaced the older.
    EXPECT_EQ(seek_index.entry[6].position, 5900);
    uint8_t state[2];
    EXPECT_EQ(index_restart(8500, 0), 8100);
    scramble_save_state(state);
    EXPECT_EQ(state[0], 50);
    EXPECT_EQ(state[1], 60);
    // 7000 maps to entry 8, where nothing was recorded, so the search goes back to entry 6.
    EXPECT_EQ(index_restart(7000, 0), 5900);
    // The entry of 5500 holds a later point, so it goes back further: to
    // the window start.
    EXPECT_EQ(index_restart(5500, 0), 0);
    scramble_save_state(state);
    EXPECT_EQ(state[0], 0);
    EXPECT_EQ(state[1], 0);
}

TEST_F(SeekIndexTest, with_extent_0_entry_0_stays_the_window_start) {
    window(700, 0);
    scramble_set_read_key(scramble_key());
    index_reset(0);
    // With extent 0, position 9000 maps to entry 0; were it recorded there, this state would come
    // back below instead of (0, 0).
    const uint8_t state[2] = {99, 98};
    scramble_restore_state(state);
    index_record(9000, 0);
    EXPECT_EQ(seek_index.entry[0].position, 700);
    EXPECT_EQ(index_restart(5000, 0), 700);
    uint8_t now[2];
    scramble_save_state(now);
    EXPECT_EQ(now[0], 0);
    EXPECT_EQ(now[1], 0);
}

TEST_F(SeekIndexTest, out_of_range_slot_numbers_map_to_entry_0) {
    EXPECT_EQ(index_entry_for(5000, -1), 0);
    EXPECT_EQ(index_entry_for(5000, 9), 0);
}

}  // namespace
