/*
 * Exercises the two file slots through their public calls: open, read in pieces, seek, close, and
 * the read window of slot 0. Each test writes a file with known bytes, reads it through a slot and
 * compares what arrives with the original. Some also look into slot_table to check the flags and
 * buffer bounds that callers cannot see. Slots are handed out lowest number first, so a test that
 * opens files in a loop closes each one before the next round to get slot 0 again.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fileaccess/slot.h"
#include "fileaccess/slot_state.h"
#include "fileaccess/test_support.h"

namespace {

using SlotTest = FileAccessTest;

// Reads until a call delivers less than was asked for, which slot_read does only when the data
// ends or a read fails. When the length is a multiple of piece, one more call returning 0 ends the
// loop. piece must be above 0: with 0 no count is ever smaller, and the loop would not end.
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

// slot_seek returns 1 even for a refused seek, so only the position passed back tells the two
// apart. That position is what the tests compare.
int32_t seek(int slot, int whence, int32_t offset) {
    int32_t position = offset;
    EXPECT_EQ(slot_seek(slot, whence, &position), 1);
    return position;
}

TEST_F(SlotTest, empty_file_opens_and_first_read_clears_more_data) {
    const std::string p = write_file("empty.dat", {});
    const int slot = slot_open(p.c_str(), 0);
    ASSERT_EQ(slot, 0);
    // The open found no bytes but leaves the flag set; it is the first read that meets the end
    // with nothing delivered and clears it.
    EXPECT_EQ(slot_table.slot[0].more_data, 1);
    uint8_t byte = 0;
    EXPECT_EQ(slot_read(slot, &byte, 1), 0);
    EXPECT_EQ(slot_table.slot[0].more_data, 0);
    EXPECT_EQ(seek(slot, 2, 0), 0);
}

TEST_F(SlotTest, read_crossing_the_buffer_end_refills_and_continues_in_the_same_call) {
    const std::vector<uint8_t> bytes = numbered_bytes(20000);
    const std::string p = write_file("big.dat", bytes);
    // Slot 0 with its 6144-byte buffer, slot 1 with its 512-byte one.
    const int first = slot_open(p.c_str(), 0);
    const int second = slot_open(p.c_str(), 0);
    ASSERT_EQ(first, 0);
    ASSERT_EQ(second, 1);
    for (const auto& [slot, before] : {std::pair{first, 6000}, std::pair{second, 500}}) {
        std::vector<uint8_t> head(static_cast<size_t>(before));
        ASSERT_EQ(slot_read(slot, head.data(), before), before);
        // For slot 0, 144 bytes are still buffered, so 7000 takes those, a full block of 6144 and
        // 712 of the next. For slot 1, 12 are left, followed by 13 full blocks of 512 and 332
        // bytes of a fourteenth.
        std::vector<uint8_t> across(7000);
        ASSERT_EQ(slot_read(slot, across.data(), 7000), 7000) << "slot " << slot;
        EXPECT_TRUE(std::equal(across.begin(), across.end(), bytes.begin() + before))
            << "slot " << slot;
    }
}

TEST_F(SlotTest, whole_file_reads_back_in_any_piece_size) {
    const std::vector<uint8_t> bytes = numbered_bytes(13000);
    const std::string p = write_file("f.dat", bytes);
    // The sizes lie around the buffer limits: 512 divides a block evenly, 6144 is exactly one
    // block, 6145 crosses into the next on the first call, and 20000 asks for more than the file
    // holds.
    for (int piece : {1, 80, 512, 6144, 6145, 20000}) {
        const int slot = slot_open(p.c_str(), 0);
        ASSERT_EQ(slot, 0);
        EXPECT_EQ(read_all(slot, piece), bytes) << "piece " << piece;
        slot_close(slot);
    }
}

TEST_F(SlotTest, end_of_file_keeps_more_data_after_a_partial_read_and_clears_it_on_the_next) {
    const std::string p = write_file("short.dat", numbered_bytes(100));
    const int slot = slot_open(p.c_str(), 0);
    uint8_t buf[150];
    EXPECT_EQ(slot_read(slot, buf, 150), 100);
    EXPECT_EQ(slot_table.slot[0].more_data, 1);
    EXPECT_EQ(slot_read(slot, buf, 150), 0);
    EXPECT_EQ(slot_table.slot[0].more_data, 0);
    // Every later read delivers nothing until a seek sets the flag again.
    EXPECT_EQ(slot_read(slot, buf, 1), 0);
    // The refill that found the end emptied the buffer, so this seek goes back to the file, and
    // the next read gets the 60 bytes from 40 to 99.
    EXPECT_EQ(seek(slot, 0, 40), 40);
    EXPECT_EQ(slot_table.slot[0].more_data, 1);
    EXPECT_EQ(slot_read(slot, buf, 150), 60);
}

TEST_F(SlotTest, window_offset_1000_length_300_delivers_exactly_the_window) {
    const std::vector<uint8_t> bytes = numbered_bytes(9000);
    const std::string p = write_file("window.dat", bytes);
    const int32_t offset = 1000;
    const int32_t length = 300;
    // The slot table keeps these two addresses and slot_open reads through them, so both variables
    // must still exist when the file is opened.
    slot_use_window(&offset, &length);
    const int slot = slot_open(p.c_str(), 0);
    ASSERT_EQ(slot, 0);
    // 300 bytes asked of the file: a 6144-byte read would have buffered more.
    EXPECT_EQ(slot_table.slot[0].read_size, 300);
    EXPECT_EQ(slot_table.slot[0].end, 300);
    // The target is absolute 1000 + 300 = 1300, reported less the window offset as 300.
    EXPECT_EQ(seek(slot, 2, 0), 300);

    EXPECT_EQ(seek(slot, 0, 0), 0);
    const std::vector<uint8_t> all = read_all(slot, 64);
    ASSERT_EQ(all.size(), 300u);
    EXPECT_TRUE(std::equal(all.begin(), all.end(), bytes.begin() + 1000));

    // Position 0 is absolute 1000; reads near the end stop at 1300.
    uint8_t buf[200];
    EXPECT_EQ(seek(slot, 0, 0), 0);
    ASSERT_EQ(slot_read(slot, buf, 1), 1);
    EXPECT_EQ(buf[0], bytes[1000]);
    EXPECT_EQ(seek(slot, 0, 250), 250);
    EXPECT_EQ(slot_read(slot, buf, 200), 50);
    EXPECT_EQ(slot_read(slot, buf, 200), 0);
    // A seek past the window end finds nothing there either.
    EXPECT_EQ(seek(slot, 0, 400), 400);
    EXPECT_EQ(slot_read(slot, buf, 200), 0);
    // The refill at absolute 1290 still asks for 300 bytes but keeps only the 10 before the window
    // end.
    EXPECT_EQ(seek(slot, 2, -10), 290);
    EXPECT_EQ(slot_read(slot, buf, 200), 10);
    EXPECT_EQ(buf[9], bytes[1299]);
}

TEST_F(SlotTest, window_longer_than_a_buffer_stops_at_its_end_across_refills) {
    const std::vector<uint8_t> bytes = numbered_bytes(30000);
    const std::string p = write_file("window.dat", bytes);
    const int32_t offset = 777;
    const int32_t length = 15000;
    slot_use_window(&offset, &length);
    const int slot = slot_open(p.c_str(), 0);
    EXPECT_EQ(slot_table.slot[0].read_size, 6144);
    // Two refills bring 12288 bytes and reach absolute 13065. The third block is cut to the 2712
    // bytes left before the window end at 15777.
    const std::vector<uint8_t> all = read_all(slot, 1000);
    ASSERT_EQ(all.size(), 15000u);
    EXPECT_TRUE(std::equal(all.begin(), all.end(), bytes.begin() + 777));
}

TEST_F(SlotTest, window_length_without_offset_is_ignored) {
    const std::vector<uint8_t> bytes = numbered_bytes(2000);
    const std::string p = write_file("f.dat", bytes);
    const int32_t offset = 0;
    const int32_t length = 500;
    slot_use_window(&offset, &length);
    const int slot = slot_open(p.c_str(), 0);
    // An offset of 0 means no window, so the length is dropped at allocation and all 2000 bytes
    // arrive, not 500.
    EXPECT_EQ(read_all(slot, 100), bytes);
    EXPECT_EQ(seek(slot, 2, 0), 2000);
}

TEST_F(SlotTest, window_offset_without_length_reaches_to_the_end_of_the_file) {
    const std::vector<uint8_t> bytes = numbered_bytes(5000);
    const std::string p = write_file("f.dat", bytes);
    const int32_t offset = 1200;
    for (int32_t length : {0, -7}) {
        // Each round has its own length variable, so its address must be handed over again. The -7
        // is turned into 0 at open; left negative, it would put the window end at 1193, before the
        // start, and refills would deliver nothing.
        slot_use_window(&offset, &length);
        const int slot = slot_open(p.c_str(), 0);
        // The extent is what lies between the window start and the end.
        EXPECT_EQ(seek(slot, 2, 0), 3800) << "length " << length;
        EXPECT_EQ(seek(slot, 0, 0), 0);
        const std::vector<uint8_t> all = read_all(slot, 700);
        EXPECT_TRUE(all.size() == 3800 && std::equal(all.begin(), all.end(), bytes.begin() + 1200))
            << "length " << length;
        slot_close(slot);
    }
}

TEST_F(SlotTest, window_starting_past_the_end_of_the_file_delivers_nothing) {
    const std::string p = write_file("f.dat", numbered_bytes(100));
    const int32_t offset = 5000;
    const int32_t length = 0;
    slot_use_window(&offset, &length);
    const int slot = slot_open(p.c_str(), 0);
    // Seeking past the end of the file is not an error, so the open succeeds with no bytes
    // buffered and an extent of 0 rather than 100 - 5000.
    ASSERT_EQ(slot, 0);
    uint8_t buf[10];
    EXPECT_EQ(slot_read(slot, buf, 10), 0);
    EXPECT_EQ(seek(slot, 2, 0), 0);
}

TEST_F(SlotTest, slot_1_never_takes_the_window) {
    const std::vector<uint8_t> bytes = numbered_bytes(3000);
    const std::string p = write_file("f.dat", bytes);
    const int32_t offset = 1000;
    const int32_t length = 300;
    slot_use_window(&offset, &length);
    // Slot 0 has to be taken first, since only then does the second open get slot 1.
    ASSERT_EQ(slot_open(p.c_str(), 0), 0);
    ASSERT_EQ(slot_open(p.c_str(), 0), 1);
    EXPECT_EQ(read_all(1, 100), bytes);
    EXPECT_EQ(seek(1, 2, 0), 3000);
}

TEST_F(SlotTest, the_settings_are_read_at_each_allocation_of_slot_0) {
    const std::vector<uint8_t> bytes = numbered_bytes(3000);
    const std::string p = write_file("f.dat", bytes);
    int32_t offset = 1000;
    int32_t length = 300;
    slot_use_window(&offset, &length);
    int slot = slot_open(p.c_str(), 0);
    EXPECT_EQ(seek(slot, 2, 0), 300);
    slot_close(slot);
    // As after a plain copy has been made: the window is cleared, the next
    // open sees the whole file.
    offset = 0;
    length = 0;
    slot = slot_open(p.c_str(), 0);
    EXPECT_EQ(seek(slot, 2, 0), 3000);
}

TEST_F(SlotTest, third_simultaneous_open_prints_the_message_and_fails) {
    const std::string p = write_file("f.dat", numbered_bytes(10));
    ASSERT_EQ(slot_open(p.c_str(), 0), 0);
    ASSERT_EQ(slot_open(p.c_str(), 0), 1);
    ::testing::internal::CaptureStdout();
    const int third = slot_open(p.c_str(), 0);
    std::string out = ::testing::internal::GetCapturedStdout();
    // Carriage returns are removed so that the comparison does not depend on how the console ends
    // its lines.
    std::erase(out, '\r');
    EXPECT_EQ(third, -1);
    EXPECT_EQ(out, "ERROR - no more file handles available\n");
    // Closing one frees it for the next open.
    slot_close(0);
    EXPECT_EQ(slot_open(p.c_str(), 0), 0);
}

TEST_F(SlotTest, failed_open_leaves_the_slot_free) {
    // A slot counts as taken only once its handle is set, which happens after the file has opened,
    // so neither failure here uses one up.
    EXPECT_EQ(slot_open(path("missing.dat").c_str(), 0), -1);
    EXPECT_EQ(slot_open(nullptr, 0), -1);
    EXPECT_EQ(slot_table.slot[0].handle, -1);
    const std::string p = write_file("f.dat", numbered_bytes(10));
    EXPECT_EQ(slot_open(p.c_str(), 0), 0);
}

TEST_F(SlotTest, seek_within_the_buffer_reads_the_same_bytes_without_touching_the_file) {
    const std::vector<uint8_t> bytes = numbered_bytes(10000);
    const std::string p = write_file("f.dat", bytes);
    const int slot = slot_open(p.c_str(), 0);
    uint8_t first[100];
    ASSERT_EQ(slot_read(slot, first, 100), 100);
    // Change the file under the slot: what is buffered must still come from
    // the buffer, what is not must come from the file.
    write_file("f.dat", std::vector<uint8_t>(10000, 0xEE));
    uint8_t again[50];
    EXPECT_EQ(seek(slot, 0, 10), 10);
    ASSERT_EQ(slot_read(slot, again, 50), 50);
    EXPECT_TRUE(std::equal(again, again + 50, first + 10));
    // The first block covers positions 0 to 6143, so 8000 needs a refill and shows the new
    // content.
    EXPECT_EQ(seek(slot, 0, 8000), 8000);
    ASSERT_EQ(slot_read(slot, again, 1), 1);
    EXPECT_EQ(again[0], 0xEE);
}

TEST_F(SlotTest, seeks_report_positions_from_start_current_and_end) {
    const std::vector<uint8_t> bytes = numbered_bytes(7000);
    const std::string p = write_file("f.dat", bytes);
    const int slot = slot_open(p.c_str(), 0);
    uint8_t buf[123];
    slot_read(slot, buf, 123);
    EXPECT_EQ(seek(slot, 1, 0), 123);
    EXPECT_EQ(seek(slot, 1, -23), 100);
    EXPECT_EQ(seek(slot, 2, 0), 7000);
    // The seek to the end emptied the buffer, so even one byte back goes to the file again.
    EXPECT_EQ(seek(slot, 2, -1), 6999);
    ASSERT_EQ(slot_read(slot, buf, 10), 1);
    EXPECT_EQ(buf[0], bytes[6999]);
    EXPECT_EQ(seek(slot, 0, 6500), 6500);
    ASSERT_EQ(slot_read(slot, buf, 1), 1);
    EXPECT_EQ(buf[0], bytes[6500]);
}

TEST_F(SlotTest, seek_before_the_window_start_or_beyond_32_bits_is_refused) {
    const std::vector<uint8_t> bytes = numbered_bytes(3000);
    const std::string p = write_file("f.dat", bytes);
    const int32_t offset = 1000;
    const int32_t length = 1000;
    slot_use_window(&offset, &length);
    const int slot = slot_open(p.c_str(), 0);
    uint8_t buf[10];
    struct Case {
        int whence;
        int32_t offset;
    };
    // In order: absolute 999 from the start, 995 from the current position, 2000 - 1001 = 999 from
    // the end, a sum above INT32_MAX, and an unknown whence.
    for (const Case c : {Case{0, -1}, Case{1, -5}, Case{2, -1001}, Case{1, INT32_MAX}, Case{7, 0}}) {
        EXPECT_EQ(seek(slot, c.whence, c.offset), -1 - 1000) << c.whence << " " << c.offset;
        EXPECT_EQ(slot_read(slot, buf, 10), 0);
        // This shows that a refused seek can be recovered from, and puts the slot back at the
        // window start, from which the cases with whence 1 count.
        EXPECT_EQ(seek(slot, 0, 0), 0);
    }
    ASSERT_EQ(slot_read(slot, buf, 1), 1);
    EXPECT_EQ(buf[0], bytes[1000]);
}

TEST_F(SlotTest, bad_slot_numbers_counts_and_buffers_do_nothing) {
    const std::string p = write_file("f.dat", numbered_bytes(100));
    uint8_t buf[10] = {};
    EXPECT_EQ(slot_read(-1, buf, 10), 0);
    EXPECT_EQ(slot_read(2, buf, 10), 0);
    EXPECT_EQ(slot_read(0, buf, 10), 0);   // free slot
    slot_close(-1);
    slot_close(5);
    slot_close(0);
    // Without a slot there is no window offset to subtract, so the position is plain -1.
    EXPECT_EQ(seek(-1, 0, 0), -1);
    EXPECT_EQ(seek(3, 0, 0), -1);
    EXPECT_EQ(slot_seek(0, 0, nullptr), 1);
    const int slot = slot_open(p.c_str(), 0);
    EXPECT_EQ(slot_read(slot, buf, -3), 0);
    EXPECT_EQ(slot_read(slot, buf, 0), 0);
    EXPECT_EQ(slot_read(slot, nullptr, 10), 0);
    EXPECT_EQ(slot_read(slot, buf, 10), 10);   // nothing was consumed before
    EXPECT_EQ(seek(slot, 1, 0), 10);
}

TEST_F(SlotTest, close_frees_the_slot_and_forgets_the_file) {
    const std::string p = write_file("f.dat", numbered_bytes(100));
    const int slot = slot_open(p.c_str(), 0);
    slot_close(slot);
    const FileSlot& s = slot_table.slot[0];
    EXPECT_EQ(s.handle, -1);
    EXPECT_EQ(s.more_data, 0);
    EXPECT_EQ(s.extent, 0);
    EXPECT_EQ(s.read, 0);
    EXPECT_EQ(s.end, 0);
    uint8_t buf[4];
    EXPECT_EQ(slot_read(slot, buf, 4), 0);
}

TEST_F(SlotTest, file_exists_tells_whether_a_file_can_be_opened) {
    const std::string p = write_file("here.dat", numbered_bytes(3));
    // file_exists opens and closes a handle of its own and never allocates a slot, so both slots
    // are still free for the opens below.
    EXPECT_EQ(file_exists(p.c_str()), 1);
    EXPECT_EQ(file_exists(path("gone.dat").c_str()), 0);
    EXPECT_EQ(file_exists(nullptr), 0);
    // It leaves no slot taken.
    EXPECT_EQ(slot_open(p.c_str(), 0), 0);
    EXPECT_EQ(slot_open(p.c_str(), 0), 1);
}

}  // namespace
