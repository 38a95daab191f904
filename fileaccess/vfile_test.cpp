/*
 * Runs the virtual file functions against an emulated machine whose free memory is set to the
 * byte, so a test can predict whether a file lands in the memory block or stays on disk. Most
 * tests fix the memory first, call vfile_begin to claim the block, then open, create, read, write
 * and close by handle. They check the returned bytes and also the entry's state in vfile_table,
 * since data alone cannot tell a memory copy from a disk read. Deleting the disk file before a
 * reopen proves that the bytes came from memory. Messages and key waits are caught by hooks that
 * write to the shared variable shown.
 */
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fileaccess/slot_state.h"
#include "fileaccess/test_support.h"
#include "fileaccess/vfile.h"
#include "fileaccess/vfile_table_state.h"
#include "pc/host.h"
#include "pc/machine.h"
#include "screen/message.h"
#include "screen/platform.h"
#include "screen/window.h"

namespace {

// What the message line showed (text in the message attribute), and how
// often the program waited for a key.
struct Shown {
    std::string message;
    int waits = 0;
};
Shown shown;

// Keeps the last text written at row 24, column 0 in the message attribute; other screen output is
// ignored. The text is taken by its length, so blanks at its end are kept.
void record_text(const char* text, int row, int col, int length, uint8_t attribute) {
    if (row == 24 && col == 0 && attribute == message_attr) {
        shown.message.assign(text, size_t(length));
    }
}

// Stands in for the user. Each wait is counted and answered at once with a key, so code that shows
// a message and waits can go on without anyone at the keyboard.
struct KeyHost : pc::Host {
    void wait_for_key() override {
        ++shown.waits;
        pc::key_push(pc::Key{27, 0x01, 0});
    }
};

// The blank at the end counts: the tests compare the whole string with what was written to the
// message line.
const char run_out[] = "virtual file control has run out of file handles ";

// Gives each test an empty table, cleared message records and the two hooks. It does not call
// vfile_begin, because the size of the block depends on the memory a test sets up first.
class VirtualFiles : public FileAccessTest {
  protected:
    void SetUp() override {
        FileAccessTest::SetUp();
        shown = Shown{};
        set_text_writer(record_text);
        pc::set_host(&host_);
        vfile_reset();
    }

    // The table is ended while the machine and the test folder still exist. The host is then
    // detached because host_ is a member of the fixture and its address is dead once the fixture
    // is destroyed.
    void TearDown() override {
        vfile_end();
        set_text_writer(nullptr);
        pc::set_host(nullptr);
        FileAccessTest::TearDown();
    }

    // A fresh machine whose largest free block is exactly bytes long (a
    // multiple of 16): 1 KB of free memory, less a block that is kept.
    void free_memory_of(uint32_t bytes) {
        pc::MachineConfig config;
        config.memory_kb = 1;
        pc::machine_reset(config);
        // Counts in paragraphs of 16 bytes, 64 to the kilobyte. For 800 bytes, 800 / 16 = 50 stay
        // free and 14 are kept. A request above 1024 would make the difference negative and wrap
        // it to a huge count.
        const uint16_t keep = uint16_t(64 - bytes / 16);
        uint16_t segment = 0;
        if (keep > 0) {
            ASSERT_TRUE(pc::dos_alloc(keep, &segment));
        }
        ASSERT_EQ(pc::dos_largest_free(), bytes / 16);
    }

    // Leaves nothing to allocate, which drives vfile_begin into its result 0 and the table into
    // working from disk.
    void no_free_memory() {
        pc::MachineConfig config;
        config.memory_kb = 0;
        pc::machine_reset(config);
    }

    // Reads from the current position, not from the start, until a read gives nothing or fails.
    // The default piece of 37 does not divide the usual lengths, so the last read comes back
    // short: 500 bytes are 13 pieces and 19 bytes. A piece must not exceed the 100 bytes of the
    // buffer.
    std::vector<uint8_t> read_all(int handle, int piece = 37) {
        std::vector<uint8_t> bytes;
        uint8_t buffer[100];
        for (;;) {
            const int got = vfile_read(handle, buffer, piece);
            if (got <= 0) {
                break;
            }
            bytes.insert(bytes.end(), buffer, buffer + got);
        }
        return bytes;
    }

    // Two patterns with different salts differ at each position they share, so bytes from the
    // wrong file or an outdated copy show up at once.
    static std::vector<uint8_t> pattern(size_t n, uint8_t salt) {
        std::vector<uint8_t> bytes = numbered_bytes(n);
        for (uint8_t& b : bytes) {
            b = uint8_t(b ^ salt);
        }
        return bytes;
    }

    // Each piece must be reported as taken in full, so this helper suits writes that are expected
    // to succeed. A failed assertion leaves the helper but not the test that called it.
    void write_in_pieces(int handle, const std::vector<uint8_t>& bytes, size_t piece = 64) {
        for (size_t at = 0; at < bytes.size(); at += piece) {
            const int n = int(std::min(piece, bytes.size() - at));
            ASSERT_EQ(vfile_write(handle, bytes.data() + at, n), n);
        }
    }

    static bool slots_free() { return slot_in_use(0) == nullptr && slot_in_use(1) == nullptr; }

    // Refers to the live table, so a later call on the handle shows up in the next look at the
    // entry. The index is not checked; tests assert the handle before they use it here.
    const VfileEntry& entry(int handle) const { return vfile_table.entry[handle]; }

    KeyHost host_;
};

TEST_F(VirtualFiles, an_800_byte_block_holds_a_500_byte_file_and_reads_a_300_byte_one_from_disk) {
    free_memory_of(800);
    const std::vector<uint8_t> a = pattern(500, 0x11);
    const std::vector<uint8_t> b = pattern(300, 0x22);
    const std::string pa = write_file("a.dat", a);
    const std::string pb = write_file("b.dat", b);
    int32_t available = -1;
    ASSERT_EQ(vfile_begin(&available), 1);
    EXPECT_EQ(available, 800);

    const int ha = vfile_open(pa.c_str(), 2);
    ASSERT_EQ(ha, 0);
    EXPECT_EQ(entry(ha).state, vfile_in_memory);
    // A file held in memory owns no slot, which the entry shows as -1. On disk the same field
    // holds the slot number, as the check on b below relies on.
    EXPECT_EQ(entry(ha).file, -1);
    EXPECT_EQ(entry(ha).address, vfile_table.block_start);
    EXPECT_TRUE(slots_free()) << "the loaded file's slot is closed again";

    // 300 is not less than the 300 bytes left, so b stays on disk.
    const int hb = vfile_open(pb.c_str(), 2);
    ASSERT_EQ(hb, 1);
    EXPECT_EQ(entry(hb).state, vfile_on_disk);
    EXPECT_NE(slot_in_use(entry(hb).file), nullptr);

    EXPECT_EQ(read_all(ha), a);
    EXPECT_EQ(read_all(hb), b);
    vfile_close(hb);
    EXPECT_TRUE(slots_free());
    EXPECT_EQ(entry(hb).state, vfile_free);
}

TEST_F(VirtualFiles, a_file_closed_in_memory_is_reopened_by_name_without_touching_the_disk) {
    free_memory_of(800);
    const std::vector<uint8_t> a = pattern(500, 0x33);
    const std::string pa = write_file("a.dat", a);
    ASSERT_EQ(vfile_begin(nullptr), 1);
    const int ha = vfile_open(pa.c_str(), 0);
    ASSERT_EQ(ha, 0);
    uint8_t some[40];
    // Moves the position away from 0, so the check after the reopen proves that the position is
    // set back and not just left alone.
    ASSERT_EQ(vfile_read(ha, some, 40), 40);
    vfile_close(ha);
    EXPECT_EQ(entry(ha).state, vfile_kept);

    // The disk copy changes, then goes: what comes back is the copy in memory.
    write_file("a.dat", pattern(500, 0x44));
    std::filesystem::remove(pa);
    ASSERT_FALSE(std::filesystem::exists(pa));

    EXPECT_EQ(vfile_open(pa.c_str(), 0), ha);
    EXPECT_EQ(entry(ha).state, vfile_in_memory);
    EXPECT_EQ(entry(ha).position, 0);
    EXPECT_TRUE(slots_free());
    EXPECT_EQ(read_all(ha), a);
}

// The length declared to vfile_create decides the placement before a byte is written. The first
// case exceeds the 800-byte block by one; the other two exceed by one the 300 bytes left beside a
// kept file of 500. Placement 1 asks for memory alone and still falls back to disk.
TEST_F(VirtualFiles, a_file_that_does_not_fit_is_created_on_disk_only) {
    struct Case {
        int32_t kept;     // length of a file kept in memory first (0: none)
        int32_t expected; // declared to vfile_create
        int placement;
    };
    const Case cases[] = {
        {0, 801, 1},   // larger than the whole block
        {500, 301, 1}, // larger than what the kept file leaves
        {500, 301, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kept << " " << c.expected << " " << c.placement);
        // Replaces the machine, and with it the block of the previous round, so the slots, the
        // write stream and the table are reset before vfile_begin claims a new one.
        free_memory_of(800);
        slots_reset();
        wfile_reset();
        vfile_reset();
        int32_t available = 0;
        ASSERT_EQ(vfile_begin(&available), 1);
        if (c.kept > 0) {
            const std::string pk = write_file("kept.dat", pattern(size_t(c.kept), 0x01));
            const int hk = vfile_open(pk.c_str(), 0);
            ASSERT_EQ(hk, 0);
            vfile_close(hk);
            ASSERT_EQ(entry(hk).state, vfile_kept);
        }
        const std::string pw = path("w.dat");
        const int hw = vfile_create(pw.c_str(), 0, c.expected, c.placement);
        // The kept file occupies entry 0, so the new file gets handle 1; with nothing kept it gets
        // 0.
        ASSERT_EQ(hw, c.kept > 0 ? 1 : 0);
        EXPECT_EQ(entry(hw).state, vfile_on_disk);
        const std::vector<uint8_t> w = pattern(size_t(c.expected), 0x55);
        write_in_pieces(hw, w);
        vfile_close_written(hw);
        // With no copy in memory there is nothing to keep, so the entry becomes free and not kept.
        EXPECT_EQ(entry(hw).state, vfile_free);
        EXPECT_EQ(read_host_file(pw), w);
        if (c.kept > 0) {
            EXPECT_EQ(entry(0).state, vfile_kept) << "the kept copy is not given up";
        }
        vfile_end();
    }
}

// Placement 3 sets both state bits, and each write goes to both places. Closing ends the disk side
// and leaves the memory copy as kept, which the reopen after the deletion depends on.
TEST_F(VirtualFiles, placement_3_completes_the_disk_file_and_keeps_the_copy_in_memory) {
    free_memory_of(800);
    ASSERT_EQ(vfile_begin(nullptr), 1);
    const std::string pw = path("w.dat");
    const std::vector<uint8_t> w = pattern(600, 0x66);
    const int hw = vfile_create(pw.c_str(), 0, 600, 3);
    ASSERT_EQ(hw, 0);
    EXPECT_EQ(entry(hw).state, vfile_in_memory | vfile_on_disk);
    write_in_pieces(hw, w, 50);
    vfile_close_written(hw);
    EXPECT_EQ(entry(hw).state, vfile_kept);
    EXPECT_EQ(read_host_file(pw), w);

    std::filesystem::remove(pw);
    EXPECT_EQ(vfile_open(pw.c_str(), 0), hw);
    EXPECT_TRUE(slots_free());
    EXPECT_EQ(read_all(hw), w);
}

TEST_F(VirtualFiles, a_file_created_in_memory_only_reads_back_from_memory) {
    free_memory_of(800);
    ASSERT_EQ(vfile_begin(nullptr), 1);
    const std::string pw = path("m.dat");
    const std::vector<uint8_t> w = pattern(200, 0x77);
    const int hw = vfile_create(pw.c_str(), 0, 200, 1);
    ASSERT_EQ(hw, 0);
    write_in_pieces(hw, w, 30);
    vfile_close_written(hw);
    // Placement 1 with enough room makes no disk file at all, even after the close. The name then
    // serves just to find the copy again.
    EXPECT_FALSE(std::filesystem::exists(pw));
    EXPECT_EQ(vfile_open(pw.c_str(), 0), hw);
    EXPECT_EQ(read_all(hw), w);
}

// Fills both entries in different ways: a fits in memory, while b with 900 bytes exceeds the block
// and holds slot 0. The refused calls must then leave both files readable from where they stood.
TEST_F(VirtualFiles,
       a_third_open_or_create_shows_the_message_and_fails_without_touching_the_table) {
    free_memory_of(800);
    ASSERT_EQ(vfile_begin(nullptr), 1);
    const std::string pa = write_file("a.dat", pattern(100, 1));
    const std::string pb = write_file("b.dat", pattern(900, 2));
    const std::string pcf = write_file("c.dat", pattern(50, 3));
    ASSERT_EQ(vfile_open(pa.c_str(), 0), 0);
    ASSERT_EQ(vfile_open(pb.c_str(), 0), 1);
    // A copy by value, taken before the refused calls, to compare with the live table afterwards.
    const VfileTable before = vfile_table;

    EXPECT_EQ(vfile_open(pcf.c_str(), 0), -1);
    EXPECT_EQ(shown.message, run_out);
    EXPECT_EQ(shown.waits, 1);
    EXPECT_NE(slot_in_use(0), nullptr) << "b is read through slot 0";
    EXPECT_EQ(slot_in_use(1), nullptr) << "the third file's slot is closed again";

    shown = Shown{};
    const std::string pd = path("d.dat");
    EXPECT_EQ(vfile_create(pd.c_str(), 0, 10, 3), -1);
    EXPECT_EQ(shown.message, run_out);
    EXPECT_FALSE(std::filesystem::exists(pd)) << "no disk copy is made for a refused create";

    shown = Shown{};
    // Starts at a value the call would not produce, so the 0 found later must have been written by
    // the failing call.
    int32_t available = 123;
    EXPECT_EQ(vfile_take_entry(&available), -1);
    EXPECT_EQ(available, 0);
    EXPECT_EQ(shown.message, run_out);

    for (int h = 0; h < vfile_count; ++h) {
        EXPECT_EQ(entry(h).state, before.entry[h].state);
        EXPECT_EQ(entry(h).file, before.entry[h].file);
        EXPECT_STREQ(entry(h).name, before.entry[h].name);
    }
    EXPECT_EQ(read_all(0), pattern(100, 1));
    EXPECT_EQ(read_all(1), pattern(900, 2));
}

TEST_F(VirtualFiles, bad_handles_do_nothing) {
    free_memory_of(800);
    ASSERT_EQ(vfile_begin(nullptr), 1);
    const std::string pa = write_file("a.dat", pattern(100, 1));
    ASSERT_EQ(vfile_open(pa.c_str(), 0), 0);
    const VfileTable before = vfile_table;
    // Covers both sides of the valid range 0 to 1: the nearest values outside it, -1 and 2, and
    // two far ones that would reach well beyond the table if used as an index.
    for (int handle : {-1, 2, 1000, -1000}) {
        SCOPED_TRACE(handle);
        uint8_t buffer[10] = {};
        EXPECT_EQ(vfile_read(handle, buffer, 10), 0);
        // A seek to offset 0 would report 0 on success; 77 staying in place shows that a bad
        // handle leaves the caller's variable unwritten.
        int32_t position = 77;
        vfile_seek(handle, 0, &position);
        EXPECT_EQ(position, 77);
        EXPECT_EQ(vfile_write(handle, buffer, 10), 0);
        vfile_close(handle);
        vfile_close_written(handle);
    }
    EXPECT_EQ(entry(0).state, before.entry[0].state);
    EXPECT_EQ(entry(1).state, vfile_free);
    EXPECT_EQ(read_all(0), pattern(100, 1));
}

// Kept copies are given up only when a new file needs an entry. Opening c drops a, and b must
// survive with its bytes intact.
TEST_F(VirtualFiles, when_both_entries_are_kept_a_new_open_gives_up_entry_0_first) {
    free_memory_of(800);
    ASSERT_EQ(vfile_begin(nullptr), 1);
    const std::string pa = write_file("a.dat", pattern(100, 1));
    const std::string pb = write_file("b.dat", pattern(200, 2));
    const std::string pcf = write_file("c.dat", pattern(300, 3));
    ASSERT_EQ(vfile_open(pa.c_str(), 0), 0);
    ASSERT_EQ(vfile_open(pb.c_str(), 0), 1);
    vfile_close(0);
    vfile_close(1);
    ASSERT_EQ(entry(0).state, vfile_kept);
    ASSERT_EQ(entry(1).state, vfile_kept);

    // 300 < 800 - 200: c takes entry 0's place in memory.
    EXPECT_EQ(vfile_open(pcf.c_str(), 0), 0);
    EXPECT_EQ(entry(0).state, vfile_in_memory);
    EXPECT_EQ(vfile_find(pa.c_str()), -1);
    EXPECT_EQ(vfile_find(pb.c_str()), 1);
    EXPECT_EQ(shown.waits, 0);

    // Without the disk file, b can be read back only if its kept copy was neither dropped nor
    // overwritten by c's 300 bytes.
    std::filesystem::remove(pb);
    EXPECT_EQ(vfile_open(pb.c_str(), 0), 1);
    EXPECT_EQ(read_all(1), pattern(200, 2));
    EXPECT_EQ(read_all(0), pattern(300, 3));
}

// The position argument goes both ways: it carries the offset in and brings the resulting absolute
// position out. That is why it is set again before each seek. The second argument picks the base:
// 0 the start, 1 the current position, 2 the end.
TEST_F(VirtualFiles, seeks_in_memory_from_the_start_the_current_position_and_the_end) {
    free_memory_of(800);
    ASSERT_EQ(vfile_begin(nullptr), 1);
    const std::vector<uint8_t> a = pattern(500, 9);
    const int h = vfile_open(write_file("a.dat", a).c_str(), 0);
    ASSERT_EQ(entry(h).state, vfile_in_memory);

    int32_t position = 0;
    vfile_seek(h, 2, &position);
    EXPECT_EQ(position, 500);
    uint8_t byte = 0;
    EXPECT_EQ(vfile_read(h, &byte, 1), 0) << "nothing past the end";

    position = -20;
    vfile_seek(h, 2, &position);
    EXPECT_EQ(position, 480);
    uint8_t tail[50];
    // From 480 in a file of 500 bytes, a request for 50 is cut to the 20 that remain.
    EXPECT_EQ(vfile_read(h, tail, 50), 20);
    EXPECT_EQ(tail[0], a[480]);

    position = 100;
    vfile_seek(h, 0, &position);
    position = 13;
    vfile_seek(h, 1, &position);
    EXPECT_EQ(position, 113);
    ASSERT_EQ(vfile_read(h, &byte, 1), 1);
    EXPECT_EQ(byte, a[113]);

    // A position before the start is accepted and reported as it is; the read that follows is what
    // guards against it, by returning nothing.
    position = -5;
    vfile_seek(h, 0, &position);
    EXPECT_EQ(position, -5);
    EXPECT_EQ(vfile_read(h, tail, 10), 0) << "nothing before the start";
}

TEST_F(VirtualFiles, without_a_block_files_are_read_and_written_on_disk_under_entry_handles) {
    no_free_memory();
    int32_t available = -1;
    EXPECT_EQ(vfile_begin(&available), 0);
    EXPECT_EQ(available, 0);

    // A slot already in use shows that the handle is the entry, not the slot.
    const std::string other = write_file("other.dat", pattern(10, 0));
    ASSERT_EQ(slot_open(other.c_str(), 0), 0);

    const std::vector<uint8_t> a = pattern(500, 5);
    const std::string pa = write_file("a.dat", a);
    const int ha = vfile_open(pa.c_str(), 2);
    ASSERT_EQ(ha, 0);
    EXPECT_EQ(entry(ha).state, vfile_on_disk);
    // Slot 0 is taken by the other file, so entry 0 works through slot 1. The two numbers differ,
    // and code that passed the handle on as a slot would read the wrong file.
    EXPECT_EQ(entry(ha).file, 1);
    int32_t position = 0;
    vfile_seek(ha, 2, &position);
    EXPECT_EQ(position, 500);
    // The seek to the end left nothing to read, so the position must go back to 0 before the whole
    // file can be compared.
    position = 0;
    vfile_seek(ha, 0, &position);
    EXPECT_EQ(read_all(ha), a);
    vfile_close(ha);
    EXPECT_EQ(entry(ha).state, vfile_free);
    EXPECT_EQ(slot_in_use(1), nullptr);
    slot_close(0);

    // Memory was asked for, but there is none: the file is written to disk.
    const std::string pw = path("w.dat");
    const std::vector<uint8_t> w = pattern(300, 6);
    const int hw = vfile_create(pw.c_str(), 0, 300, 1);
    ASSERT_EQ(hw, 0);
    EXPECT_EQ(entry(hw).state, vfile_on_disk);
    write_in_pieces(hw, w);
    vfile_close_written(hw);
    EXPECT_EQ(entry(hw).state, vfile_free);
    EXPECT_EQ(read_host_file(pw), w);

    const int hr = vfile_open(pw.c_str(), 0);
    ASSERT_EQ(hr, 0);
    EXPECT_EQ(read_all(hr), w);
}

// Two copies share the block with one unused byte between them, so a write running past its
// reservation would soon damage the neighbour.
TEST_F(VirtualFiles, an_in_memory_copy_never_grows_past_its_reserved_length) {
    free_memory_of(800);
    ASSERT_EQ(vfile_begin(nullptr), 1);
    // Entry 0 reserves 100 bytes at the block start; entry 1 holds a file of
    // 699 bytes that ends at the block end, one byte after entry 0's place.
    const std::string pm = path("m.dat");
    const int hm = vfile_create(pm.c_str(), 0, 100, 1);
    ASSERT_EQ(hm, 0);
    // 699 is the longest file that still fits: 800 - 100 leaves 700, and a file is loaded only
    // when it is shorter than the room left. Its copy starts at 800 - 699 = 101.
    const std::vector<uint8_t> y = pattern(699, 0x5A);
    const int hy = vfile_open(write_file("y.dat", y).c_str(), 0);
    ASSERT_EQ(hy, 1);
    ASSERT_EQ(entry(hy).state, vfile_in_memory);
    ASSERT_EQ(entry(hy).address, vfile_table.block_start + 101);

    const std::vector<uint8_t> m = pattern(200, 0xA5);
    // The copy takes bytes 0 to 99 and refuses the other 50. Once it is full, the next write takes
    // nothing, and the close still keeps the 100 bytes as a readable copy.
    EXPECT_EQ(vfile_write(hm, m.data(), 150), 100) << "only what fits is reported as written";
    EXPECT_EQ(vfile_write(hm, m.data() + 150, 50), 0);
    vfile_close_written(hm);
    EXPECT_EQ(read_all(hy), y) << "the other entry's copy is untouched";
    EXPECT_EQ(vfile_open(pm.c_str(), 0), hm);
    EXPECT_EQ(read_all(hm), std::vector<uint8_t>(m.begin(), m.begin() + 100));
}

TEST_F(VirtualFiles, a_copy_also_written_to_disk_is_given_up_when_it_overflows) {
    free_memory_of(800);
    ASSERT_EQ(vfile_begin(nullptr), 1);
    const std::string pw = path("w.dat");
    const int hw = vfile_create(pw.c_str(), 0, 100, 3);
    ASSERT_EQ(hw, 0);
    const std::vector<uint8_t> y = pattern(699, 0x5A);
    const int hy = vfile_open(write_file("y.dat", y).c_str(), 0);
    ASSERT_EQ(entry(hy).state, vfile_in_memory);

    const std::vector<uint8_t> w = pattern(250, 0x3C);
    // In pieces of 60 the second one would bring the copy to 120 bytes, past its 100. From there
    // the memory bit is dropped while the disk side goes on, so each piece is still reported as
    // taken in full.
    write_in_pieces(hw, w, 60);
    EXPECT_EQ(entry(hw).state, vfile_on_disk);
    vfile_close_written(hw);
    EXPECT_EQ(entry(hw).state, vfile_free) << "no incomplete copy is kept";
    EXPECT_EQ(read_host_file(pw), w);
    EXPECT_EQ(read_all(hy), y);

    vfile_close(hy);
    const int hr = vfile_open(pw.c_str(), 0);
    ASSERT_GE(hr, 0);
    EXPECT_EQ(read_all(hr), w) << "reopened whole, from disk";
}

// At 900 bytes the file cannot be loaded, so its entry has a name but no copy in memory. A search
// by name must not hand that entry out again, or the two readers would share one position.
TEST_F(VirtualFiles, reopening_an_entry_open_on_disk_does_not_take_it_for_a_copy_in_memory) {
    free_memory_of(800);
    ASSERT_EQ(vfile_begin(nullptr), 1);
    const std::vector<uint8_t> big = pattern(900, 0x12);
    const std::string pbig = write_file("big.dat", big);
    const int first = vfile_open(pbig.c_str(), 0);
    ASSERT_EQ(first, 0);
    ASSERT_EQ(entry(first).state, vfile_on_disk);
    uint8_t some[300];
    ASSERT_EQ(vfile_read(first, some, 300), 300);

    const int second = vfile_open(pbig.c_str(), 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(entry(first).state, vfile_on_disk);
    EXPECT_EQ(entry(second).state, vfile_on_disk);
    EXPECT_EQ(read_all(second), big);
    // The first reader goes on at byte 300, where it stopped, although the second has read the
    // file to its end in between.
    EXPECT_EQ(read_all(first), std::vector<uint8_t>(big.begin() + 300, big.end()));
    vfile_close(first);
    vfile_close(second);
    EXPECT_TRUE(slots_free());
}

// Opens the file when half of its 200 bytes are written. The half-filled memory copy must not be
// given to the reader, nor may the writer's position or state change.
TEST_F(VirtualFiles, reopening_a_file_being_written_to_memory_and_disk_leaves_the_writer_alone) {
    free_memory_of(800);
    ASSERT_EQ(vfile_begin(nullptr), 1);
    const std::string pw = path("w.dat");
    const int hw = vfile_create(pw.c_str(), 0, 200, 3);
    ASSERT_EQ(hw, 0);
    const std::vector<uint8_t> w = pattern(200, 0x21);
    write_in_pieces(hw, std::vector<uint8_t>(w.begin(), w.begin() + 100));

    const int reader = vfile_open(pw.c_str(), 0);
    ASSERT_EQ(reader, 1);
    EXPECT_EQ(entry(reader).state, vfile_on_disk) << "beside the writer, read from disk only";
    EXPECT_EQ(entry(hw).state, vfile_in_memory | vfile_on_disk);
    EXPECT_EQ(entry(hw).position, 100);
    vfile_close(reader);
    EXPECT_EQ(entry(reader).state, vfile_free);
    write_in_pieces(hw, std::vector<uint8_t>(w.begin() + 100, w.end()));
    vfile_close_written(hw);
    EXPECT_EQ(read_host_file(pw), w);
    // After the writer closes, its copy is complete and the same open now returns the writer's
    // entry.
    EXPECT_EQ(vfile_open(pw.c_str(), 0), hw);
    EXPECT_EQ(read_all(hw), w);
}

TEST_F(VirtualFiles, a_file_read_through_a_window_without_length_is_loaded_from_the_offset) {
    free_memory_of(800);
    const int32_t offset = 40;
    const int32_t length = 0;
    // The window is given by the addresses of two local variables, so it is taken off again before
    // the test returns and they go out of scope.
    slot_use_window(&offset, &length);
    ASSERT_EQ(vfile_begin(nullptr), 1);
    const std::vector<uint8_t> a = pattern(400, 0x0F);
    const int h = vfile_open(write_file("a.dat", a).c_str(), 0);
    ASSERT_EQ(h, 0);
    EXPECT_EQ(entry(h).state, vfile_in_memory);
    // Only the part behind the offset counts as the file: 400 - 40 = 360 bytes, with position 0 at
    // byte 40 of the disk file.
    EXPECT_EQ(entry(h).length, 360);
    EXPECT_EQ(read_all(h), std::vector<uint8_t>(a.begin() + 40, a.end()));
    slot_use_window(nullptr, nullptr);
}

TEST_F(VirtualFiles, creating_a_name_anew_drops_its_old_copy) {
    free_memory_of(800);
    ASSERT_EQ(vfile_begin(nullptr), 1);
    const std::string pw = path("w.dat");
    int h = vfile_create(pw.c_str(), 0, 100, 1);
    write_in_pieces(h, pattern(100, 1));
    vfile_close_written(h);
    // The old copy of 100 bytes is still kept in entry 0. Reusing that entry, with entry 1 left
    // free, shows that the old one was dropped first; otherwise two entries would carry the same
    // name.
    h = vfile_create(pw.c_str(), 0, 80, 1);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(vfile_find(pw.c_str()), 0);
    EXPECT_EQ(entry(1).state, vfile_free);
    write_in_pieces(h, pattern(80, 2));
    vfile_close_written(h);
    EXPECT_EQ(vfile_open(pw.c_str(), 0), 0);
    EXPECT_EQ(read_all(0), pattern(80, 2));
}

// Three failures with separate causes: no such file, a disk copy that cannot be created, and a
// placement with neither bit set. None may leave an entry or slot taken, and none shows a message,
// unlike running out of entries.
TEST_F(VirtualFiles, a_missing_file_or_a_refused_create_changes_nothing) {
    free_memory_of(800);
    ASSERT_EQ(vfile_begin(nullptr), 1);
    EXPECT_EQ(vfile_open(path("missing.dat").c_str(), 0), -1);
    const std::string bad = path("no-such-dir/w.dat");
    EXPECT_EQ(vfile_create(bad.c_str(), 0, 10, 3), -1);
    EXPECT_EQ(vfile_create(path("x.dat").c_str(), 0, 10, 0), -1) << "neither memory nor disk";
    EXPECT_EQ(entry(0).state, vfile_free);
    EXPECT_EQ(entry(1).state, vfile_free);
    EXPECT_TRUE(slots_free());
    EXPECT_EQ(shown.waits, 0);
}

TEST_F(VirtualFiles, end_releases_the_block_and_forgets_every_copy) {
    free_memory_of(800);
    ASSERT_EQ(vfile_begin(nullptr), 1);
    // The block takes the whole free memory. After vfile_end the 50 paragraphs, 800 / 16, are
    // back.
    EXPECT_EQ(pc::dos_largest_free(), 0);
    const std::string pa = write_file("a.dat", pattern(100, 1));
    vfile_close(vfile_open(pa.c_str(), 0));
    vfile_end();
    EXPECT_EQ(pc::dos_largest_free(), 50);
    EXPECT_EQ(vfile_table.block, 0);
    EXPECT_EQ(vfile_find(pa.c_str()), -1);
    // A second begin must find the full block again. It also leaves a block for TearDown to
    // release.
    int32_t available = 0;
    EXPECT_EQ(vfile_begin(&available), 1);
    EXPECT_EQ(available, 800);
}

} // namespace
