/*
 * Runs the platform layer against the simulated PC and checks what reaches its video memory,
 * ports, key queue and file handles. Each fixture test starts from a reset machine and text
 * segment, with a recording host attached that supplies a key when one is waited for and keeps the
 * tones and console text. Screen tests fill the page with a known cell first, so that a write in
 * the wrong place shows up. File tests do the same work on real files in a temporary directory
 * that is removed afterwards. The last test uses its own host, because ending the program unwinds
 * by exception.
 */
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pc/host.h"
#include "pc/machine.h"
#include "screen/platform.h"

namespace {

// Records what the machine hands to the host; types Esc when asked to wait.
struct RecordingHost : pc::Host {
    std::vector<unsigned> tones;
    std::string console_text;
    int waits = 0;
    // Pushing a key is what lets a wait on an empty queue end; the counter tells a test whether
    // the wait was reached at all.
    void wait_for_key() override {
        ++waits;
        pc::key_push(pc::Key{27, 0x01, 0});
    }
    // Only the pitch is kept, so the tests say nothing about how long a tone lasts.
    void tone(unsigned hz, unsigned milliseconds) override {
        (void)milliseconds;
        tones.push_back(hz);
    }
    void console(char ch) override { console_text += ch; }
};

// The tests that call no reset of their own rely on the default configuration: mode 3, a VGA and
// 512 KB of free memory.
class Platform : public ::testing::Test {
protected:
    void SetUp() override { reset(pc::MachineConfig{}); }
    // The host is a member of the fixture, so the machine must let go of it before the fixture is
    // destroyed.
    void TearDown() override { pc::set_host(nullptr); }
    // Tests call this again to change the adapter or memory size midway. The text segment lives at
    // file scope in the platform code and would otherwise carry over from one test to the next.
    void reset(const pc::MachineConfig& config) {
        pc::machine_reset(config);
        platform_reset();
        pc::set_host(&host);
    }
    // The cell (character, attribute) at row, col of the text page.
    uint16_t cell(int row, int col) {
        // Two bytes per cell: row 2, column 10 is cell 170, at offset 340, and the last cell of
        // the page is at 3998.
        const uint16_t offset = uint16_t((row * 80 + col) * 2);
        // The character is the low byte and the attribute the high one, so 'a' with attribute 1
        // reads as 0x0161.
        return uint16_t(peek_byte(0xB800, offset) | (peek_byte(0xB800, uint16_t(offset + 1)) << 8));
    }
    void fill_screen(uint16_t value) {
        // 2000 cells are the 80 x 25 page; the last byte written is at offset 3999, so a marker at
        // 4000 lies just outside.
        for (int i = 0; i < 2000; ++i) {
            poke_byte(0xB800, uint16_t(i * 2), uint8_t(value));
            poke_byte(0xB800, uint16_t(i * 2 + 1), uint8_t(value >> 8));
        }
    }
    RecordingHost host;
};

// ---- Keyboard --------------------------------------------------------------

TEST_F(Platform, read_key_gives_the_character_or_0x100_plus_the_scan_code) {
    struct Case {
        pc::Key key;
        uint16_t code;
    } cases[] = {
        {{0, 0x3B, 0}, key_f1},          // F1
        {{27, 0x01, 0}, key_esc},        // Esc
        {{'a', 0x1E, 0}, 'a'},           // a letter
        {{13, 0x1C, 0}, key_return},     // Return
        {{0, 0x50, 0}, key_down},        // Down arrow
        {{0xE0, 0x48, 0}, 0xE0},         // grey arrow with character 0xE0: the character
        {{0, 0x75, 0}, key_ctrl_end},    // Ctrl-End
    };
    for (const Case& c : cases) {
        // Each key is read back before the next is pushed, so the queue never runs empty under
        // read_key and the host is not asked to wait.
        pc::key_push(c.key);
        EXPECT_EQ(read_key(), c.code) << "scan " << int(c.key.scan);
    }
    EXPECT_EQ(host.waits, 0);
}

TEST_F(Platform, read_key_waits_through_the_host_when_no_key_is_queued) {
    EXPECT_EQ(read_key(), key_esc);
    EXPECT_EQ(host.waits, 1);
}

TEST_F(Platform, key_waiting_is_all_ones_and_leaves_the_key_queued) {
    EXPECT_EQ(key_waiting(), 0);
    pc::key_push(pc::Key{'x', 0x2D, 0});
    EXPECT_EQ(key_waiting(), -1);
    // Asked twice on purpose: a check that took the key from the queue would give 0 here.
    EXPECT_EQ(key_waiting(), -1);
    EXPECT_EQ(read_key(), 'x');
    EXPECT_EQ(key_waiting(), 0);
}

TEST_F(Platform, shift_state_reads_the_flags_of_the_waiting_key) {
    pc::key_push(pc::Key{0, 0x50, shift_left});
    EXPECT_EQ(shift_state(), shift_left);
    // The key can still be read, so looking at its shift flags did not consume it.
    EXPECT_EQ(read_key(), key_down);
}

TEST_F(Platform, wait_key_ready_returns_with_the_key_still_queued) {
    pc::key_push(pc::Key{'q', 0x10, 0});
    wait_key_ready();
    EXPECT_EQ(host.waits, 0);
    EXPECT_EQ(read_key(), 'q');
    wait_key_ready();   // nothing queued: the host types Esc
    EXPECT_EQ(host.waits, 1);
    // wait_key_ready has left the Esc typed by the host in the queue for read_key to take.
    EXPECT_EQ(key_waiting(), -1);
    EXPECT_EQ(read_key(), key_esc);
}

// ---- Video BIOS and data area -----------------------------------------------

TEST_F(Platform, bios_data_area_readers_follow_the_adapter) {
    EXPECT_EQ(get_video_mode(), 3);
    EXPECT_EQ(active_page(), 0);
    // The port is put together from two bytes of the BIOS data area, 0xD4 at 0x40:0x63 and 0x03 at
    // 0x40:0x64.
    EXPECT_EQ(crtc_port(), 0x3D4);
    EXPECT_NE(ega_save_table(), 0u);
    EXPECT_EQ(vga_present(), 1);

    reset(pc::MachineConfig{pc::Adapter::hercules, 512});
    EXPECT_EQ(get_video_mode(), 7);
    EXPECT_EQ(crtc_port(), 0x3B4);
    EXPECT_EQ(ega_save_table(), 0u);
    EXPECT_EQ(vga_present(), 0);

    // An EGA separates the two checks: it has a save table like the VGA, but the display
    // combination call does not report a VGA.
    reset(pc::MachineConfig{pc::Adapter::ega, 512});
    EXPECT_NE(ega_save_table(), 0u);
    EXPECT_EQ(vga_present(), 0);
}

TEST_F(Platform, ega_save_table_reads_segment_then_offset) {
    const uint8_t pointer[4] = {0x34, 0x12, 0x00, 0xC0};   // offset 0x1234, segment 0xC000
    // The reader starts at the highest byte and shifts down: 0xC0, 0x00, 0x12, 0x34 become
    // 0xC0001234.
    for (int i = 0; i < 4; ++i) {
        poke_byte(0x40, uint16_t(0xA8 + i), pointer[i]);
    }
    EXPECT_EQ(ega_save_table(), 0xC0001234u);
}

TEST_F(Platform, set_video_mode_switches_and_a_missing_mode_changes_nothing) {
    set_video_mode(0x12);
    EXPECT_EQ(get_video_mode(), 0x12);
    // The reset puts the machine back in mode 3, so a 3 after the refused request means that the
    // mode was left alone.
    reset(pc::MachineConfig{pc::Adapter::cga, 512});
    set_video_mode(0x12);
    EXPECT_EQ(get_video_mode(), 3);
}

TEST_F(Platform, direct_access_reaches_memory_and_ports) {
    poke_byte(0x2000, 0x0010, 0x5A);
    // Both pairs give 0x20010: 0x2000 * 16 + 0x10 and 0x2001 * 16 + 0.
    EXPECT_EQ(peek_byte(0x2001, 0x0000), 0x5A);   // the same linear address
    // Sequencer index/data: map mask reads back.
    out_word(0x3C4, 0x0502);
    // The word write put its low byte, 2, in the index port and its high byte, 5, in the data
    // port; index 2 is selected again for reading.
    out_byte(0x3C4, 0x02);
    // The map mask has one bit for each of four planes, so only the low four bits are compared.
    EXPECT_EQ(in_byte(0x3C5) & 0x0F, 0x05);
}

// ---- Text cells ----------------------------------------------------------------

TEST_F(Platform, text_segment_starts_at_b800_and_is_kept) {
    EXPECT_EQ(text_segment(), 0xB800);
    set_text_segment(0xB900);
    EXPECT_EQ(text_segment(), 0xB900);
    platform_reset();
    EXPECT_EQ(text_segment(), 0xB800);
}

TEST_F(Platform, write_cells_copies_row_by_row_with_the_buffer_continuous) {
    fill_screen(0x0720);
    const uint8_t buffer[] = {'a', 1, 'b', 2, 'c', 3, 'd', 4, 'e', 5, 'f', 6};
    // The result counts cells, not bytes or rows: 2 rows of 3. The second row starts at 'd',
    // directly after the first row's three pairs, with no gap in the buffer.
    EXPECT_EQ(write_cells(buffer, 2, 2, 10, 3), 6);
    EXPECT_EQ(cell(2, 10), 0x0161);
    EXPECT_EQ(cell(2, 12), 0x0363);
    EXPECT_EQ(cell(2, 13), 0x0720);
    EXPECT_EQ(cell(3, 10), 0x0464);
    EXPECT_EQ(cell(3, 12), 0x0666);
    EXPECT_EQ(cell(4, 10), 0x0720);
}

TEST_F(Platform, write_cells_clips_to_the_bottom_right_corner) {
    fill_screen(0x0720);
    // The buffer is sized for the rectangle as asked for, 5 rows of 20 cells, although only part
    // of it is used.
    std::vector<uint8_t> buffer(5 * 20 * 2);
    for (size_t i = 0; i < buffer.size(); i += 2) {
        buffer[i] = uint8_t('A' + (i / 2) % 26);
        buffer[i + 1] = 0x1F;
    }
    // From row 24 one row is left and from column 70 ten columns, so 10 of the 100 cells are
    // copied.
    EXPECT_EQ(write_cells(buffer.data(), 24, 5, 70, 20), 10);
    for (int c = 0; c < 10; ++c) {
        EXPECT_EQ(cell(24, 70 + c), uint16_t(0x1F00 | ('A' + c))) << c;
    }
    EXPECT_EQ(cell(24, 69), 0x0720);
    EXPECT_EQ(cell(23, 70), 0x0720);
}

TEST_F(Platform, write_cells_outside_the_screen_or_empty_copies_nothing) {
    struct Case {
        int row, rows, col, cols;
    } cases[] = {
        {25, 1, 0, 1}, {30, 2, 0, 5}, {0, 1, 80, 1}, {0, 1, 100, 4}, {0, 0, 0, 5},
        {0, -3, 0, 5}, {0, 2, 0, 0},  {0, 2, 0, -1}, {-1, 2, 0, 5},  {0, 2, -1, 5},
    };
    // Neither the first pair nor the zero pairs after it match the 0x0720 fill, so a stray cell
    // cannot go unnoticed.
    const uint8_t buffer[40] = {0x41, 0x4F};
    fill_screen(0x0720);
    poke_byte(0xB800, 4000, 0x5A);   // the first byte past the page
    // Without the checks in write_cells, row 25 would land at offset 4000, on the marker, and row
    // 0, column 80 at offset 160, the start of row 1.
    for (const Case& c : cases) {
        EXPECT_EQ(write_cells(buffer, c.row, c.rows, c.col, c.cols), 0)
            << c.row << "," << c.rows << "," << c.col << "," << c.cols;
    }
    for (int r = 0; r < 25; ++r) {
        for (int c = 0; c < 80; ++c) {
            // ASSERT ends the test at the first wrong cell instead of reporting up to 2000 of
            // them.
            ASSERT_EQ(cell(r, c), 0x0720) << r << "," << c;
        }
    }
    EXPECT_EQ(peek_byte(0xB800, 4000), 0x5A);
}

TEST_F(Platform, write_text_writes_one_attribute_and_stops_at_the_screen_end) {
    fill_screen(0x0720);
    poke_byte(0xB800, 4000, 0x5A);   // the first bytes past the page
    poke_byte(0xB800, 4001, 0x5B);
    write_text("Hello", 1, 78, 5, 0x20);
    EXPECT_EQ(cell(1, 78), 0x2048);
    EXPECT_EQ(cell(1, 79), 0x2065);
    EXPECT_EQ(cell(2, 0), 0x206C);   // past column 79 it runs on into the next row
    EXPECT_EQ(cell(2, 3), 0x0720);
    // Row 24, column 79 is cell 1999, the last one; the loop stops at 2000, so 'y' and 'z' are
    // dropped.
    write_text("xyz", 24, 79, 3, 0x70);
    EXPECT_EQ(cell(24, 79), 0x7078);
    EXPECT_EQ(peek_byte(0xB800, 4000), 0x5A);
    EXPECT_EQ(peek_byte(0xB800, 4001), 0x5B);
}

// ---- Speaker -------------------------------------------------------------------

TEST_F(Platform, tone_sets_the_divisor_from_the_frequency) {
    // The divisor must fit 16 bits: 1331000 / 21 is 63380, while 20 would give 66550.
    struct Case {
        uint16_t frequency;
        unsigned divisor;
    } cases[] = {
        {0, 40},                 // 0 becomes 32767
        {10, 1331000 / 21},      // 21 or less becomes 21
        {21, 1331000 / 21},
        {22, 1331000 / 22},
        {1000, 1331},
    };
    const uint8_t speaker_before = in_byte(0x61);
    for (const Case& c : cases) {
        // Cleared for each case, so that the size check below means exactly one tone per call.
        host.tones.clear();
        tone(c.frequency, 1);
        ASSERT_EQ(host.tones.size(), 1u) << c.frequency;
        // The host hears the timer's real rate over the divisor: for 1000 that is 1193182 / 1331,
        // or 896 Hz.
        EXPECT_EQ(host.tones[0], 1193182u / c.divisor) << c.frequency;
        EXPECT_EQ(in_byte(0x61), speaker_before) << "speaker gate left open";
    }
}

TEST_F(Platform, beep_sounds_2000_and_returns_1) {
    EXPECT_EQ(beep(), 1);
    ASSERT_EQ(host.tones.size(), 1u);
    // The divisor is 665, which sounds at 1794 Hz rather than 2000.
    EXPECT_EQ(host.tones[0], 1193182u / (1331000u / 2000u));
}

// ---- Files ------------------------------------------------------------------------

class PlatformFiles : public Platform {
protected:
    void SetUp() override {
        Platform::SetUp();
        // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer
        // to a literal.
        char pattern[] = "/tmp/platform_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        Platform::TearDown();
    }
    std::string path(const char* name) { return dir + "/" + name; }
    // Files are made through the platform's own calls. A failing ASSERT leaves only this helper,
    // not the test that called it.
    void make_file(const std::string& name, size_t size) {
        const int handle = file_create(name.c_str());
        ASSERT_GE(handle, 0);
        std::vector<uint8_t> bytes(size, 0x11);
        ASSERT_EQ(file_write(handle, bytes.data(), unsigned(size)), int(size));
        ASSERT_EQ(file_close(handle), 0);
    }
    std::string dir;
};

// Two conventions meet here: the calls that work with handles fail with -1, while delete and
// rename fail with 0. Handle 250 stands for one that was never opened.
TEST_F(PlatformFiles, failures_give_the_documented_values) {
    EXPECT_EQ(file_open(path("missing.scr").c_str(), 0x40), -1);
    EXPECT_EQ(file_close(-1), -1);
    EXPECT_EQ(file_close(250), -1);
    EXPECT_EQ(file_delete(path("missing.scr").c_str()), 0);
    EXPECT_EQ(file_rename(path("missing.scr").c_str(), path("other.scr").c_str()), 0);
    char buffer[4];
    EXPECT_EQ(file_read(250, buffer, 4), -1);
    EXPECT_EQ(file_write(250, buffer, 4), -1);
}

TEST_F(PlatformFiles, a_directory_is_no_file_to_open) {
    std::filesystem::create_directory(path("sub"));
    // A POSIX open for reading succeeds on a directory, so the platform layer has to refuse it
    // itself.
    EXPECT_EQ(file_open(path("sub").c_str(), 0x40), -1);
    EXPECT_EQ(file_open(path("sub").c_str(), 0x42), -1);
    EXPECT_EQ(file_create(path("sub").c_str()), -1);
}

TEST_F(PlatformFiles, seek_from_the_end_gives_the_file_length) {
    make_file(path("data.bin"), 1000);
    const int handle = file_open(path("data.bin").c_str(), 0x40);
    ASSERT_GE(handle, 0);
    int32_t position = 0;
    // The position is both input and output: it carries the offset in and comes back as the
    // absolute position. Origin 2 with offset 0 therefore yields the length.
    EXPECT_EQ(file_seek(handle, 2, &position), 0);
    EXPECT_EQ(position, 1000);
    position = 10;
    EXPECT_EQ(file_seek(handle, 0, &position), 0);
    EXPECT_EQ(position, 10);
    position = 5;
    // Origin 1 counts from the current position, so 5 more after 10 gives 15.
    EXPECT_EQ(file_seek(handle, 1, &position), 0);
    EXPECT_EQ(position, 15);
    uint8_t byte = 0;
    EXPECT_EQ(file_read(handle, &byte, 1), 1);
    EXPECT_EQ(byte, 0x11);
    EXPECT_EQ(file_close(handle), 0);
}

TEST_F(PlatformFiles, a_failing_seek_gives_the_error_code_and_position_minus_one) {
    // Starting from 0 shows that the failing call itself stores the -1.
    int32_t position = 0;
    EXPECT_NE(file_seek(250, 0, &position), 0);   // not an open handle
    EXPECT_EQ(position, -1);

    make_file(path("data.bin"), 10);
    const int handle = file_open(path("data.bin").c_str(), 0x40);
    ASSERT_GE(handle, 0);
    position = 0;
    EXPECT_NE(file_seek(handle, 7, &position), 0);   // no such origin
    EXPECT_EQ(position, -1);
    file_close(handle);
}

TEST_F(PlatformFiles, open_with_0x40_reads_only_and_read_ends_with_0) {
    make_file(path("data.bin"), 3);
    const int handle = file_open(path("data.bin").c_str(), 0x40);
    ASSERT_GE(handle, 0);
    uint8_t bytes[8] = {};
    EXPECT_EQ(file_write(handle, bytes, 1), -1);
    // Asking for 8 bytes of a 3-byte file gives the 3 that exist; the next read gives 0, which
    // keeps the end of the file apart from an error's -1.
    EXPECT_EQ(file_read(handle, bytes, 8), 3);
    EXPECT_EQ(file_read(handle, bytes, 8), 0);
    file_close(handle);
}

TEST_F(PlatformFiles, delete_and_rename_report_1_on_success) {
    make_file(path("a.dat"), 5);
    EXPECT_EQ(file_rename(path("a.dat").c_str(), path("b.dat").c_str()), 1);
    EXPECT_FALSE(std::filesystem::exists(path("a.dat")));
    EXPECT_EQ(std::filesystem::file_size(path("b.dat")), 5u);
    EXPECT_EQ(file_delete(path("b.dat").c_str()), 1);
    EXPECT_FALSE(std::filesystem::exists(path("b.dat")));
}

TEST_F(PlatformFiles, create_truncates_an_existing_file) {
    make_file(path("t.dat"), 100);
    const int handle = file_create(path("t.dat").c_str());
    ASSERT_GE(handle, 0);
    // Nothing is written before the close, so the length of 0 comes from file_create alone.
    file_close(handle);
    EXPECT_EQ(std::filesystem::file_size(path("t.dat")), 0u);
}

// ---- Memory ---------------------------------------------------------------------

TEST_F(PlatformFiles, a_file_joined_from_a_directory_with_a_slash_opens_and_reads_with_one) {
    // "-Idir/" keeps its slash and gains the backslash of a directory setting.
    make_file(path("data.bin"), 1);
    // On the host a backslash is an ordinary character in a name, so the open only works if the
    // pair of separators is turned into one slash.
    const std::string joined = dir + "/\\data.bin";
    const int handle = file_open(joined.c_str(), 0x40);
    EXPECT_GE(handle, 0);
    file_close(handle);
    EXPECT_EQ(pc::dos_host_path(joined.c_str()), path("data.bin"));
    // Backslashes become slashes and a run of separators becomes one; a drive letter is kept as it
    // is.
    struct Case {
        const char* dos;
        const char* shown;
    } cases[] = {
        {"nosuchdir/\\nxview.tmp", "nosuchdir/nxview.tmp"},
        {"bin//qvb.exe", "bin/qvb.exe"},
        {"c:\\work\\tmp0.dat", "c:/work/tmp0.dat"},
        {"plain.scr", "plain.scr"},
        {"", ""},
    };
    for (const Case& c : cases) {
        char shown[40];
        user_file_name(shown, sizeof shown, c.dos);
        EXPECT_STREQ(shown, c.shown) << c.dos;
    }
    // Five bytes hold four characters and the terminating zero, so the name is cut right after the
    // merged separator.
    char cut[5];
    user_file_name(cut, sizeof cut, "abc\\\\def");
    EXPECT_STREQ(cut, "abc/");
}

TEST_F(Platform, alloc_largest_takes_the_whole_free_memory) {
    // The non-zero start values make it visible that a failing call really stores zeros.
    uint16_t segment = 0x1234, paragraphs = 0x1234;
    ASSERT_EQ(alloc_largest(&segment, &paragraphs), 1);
    EXPECT_NE(segment, 0);
    // Memory is counted in paragraphs of 16 bytes: 512 KB is 32768 of them, which still fits 16
    // bits.
    EXPECT_EQ(paragraphs, 512u * 1024 / 16);
    // Nothing is left for a second request.
    uint16_t second_segment = 0x1234, second_paragraphs = 0x1234;
    EXPECT_EQ(alloc_largest(&second_segment, &second_paragraphs), 0);
    EXPECT_EQ(second_segment, 0);
    EXPECT_EQ(second_paragraphs, 0);
    EXPECT_EQ(free_block(segment), 0);
    EXPECT_NE(free_block(segment), 0);   // already free
    // Works again only because the first free_block gave the memory back.
    EXPECT_EQ(alloc_largest(&segment, &paragraphs), 1);
}

TEST_F(Platform, alloc_largest_with_no_free_memory_returns_0_and_zero_outputs) {
    reset(pc::MachineConfig{pc::Adapter::vga, 0});
    uint16_t segment = 0x1234, paragraphs = 0x1234;
    EXPECT_EQ(alloc_largest(&segment, &paragraphs), 0);
    EXPECT_EQ(segment, 0);
    EXPECT_EQ(paragraphs, 0);
}

TEST_F(Platform, far_copies_carry_across_the_segment_end) {
    const uint8_t bytes[4] = {1, 2, 3, 4};
    // 0x1000:0xFFFE is linear 0x1FFFE, so the third byte lands at 0x20000, which is 0x2000:0.
    // poke_bytes differs: its offsets wrap round inside the segment.
    near_to_far(0x1000, 0xFFFE, bytes, 4);
    uint8_t back[4] = {};
    far_to_near(0x2000, 0x0000, back, 2);
    EXPECT_EQ(back[0], 3);
    EXPECT_EQ(back[1], 4);
    far_to_near(0x1000, 0xFFFE, back, 4);
    EXPECT_EQ(std::memcmp(back, bytes, 4), 0);
    // At the top of the 1 MB space the address wraps to 0.
    near_to_far(0xFFFF, 0x000F, bytes, 2);
    // 0xFFFF:0x000F is 0xFFFFF, the last address of the megabyte, so the second byte is the one
    // found at 0.
    EXPECT_EQ(peek_byte(0, 0), 2);
}

TEST_F(Platform, far_copies_reach_video_memory) {
    const uint8_t cells[4] = {'O', 0x1E, 'K', 0x1E};
    near_to_far(0xB800, 0, cells, 4);
    uint8_t back[4] = {};
    far_to_near(0xB800, 0, back, 4);
    EXPECT_EQ(std::memcmp(back, cells, 4), 0);
}

TEST_F(Platform, mem_equal_and_mem_copy) {
    const uint8_t a[] = {1, 2, 3}, b[] = {1, 2, 4};
    // Despite the name, 0 means equal and 1 means different; a length of 0 counts as equal.
    EXPECT_EQ(mem_equal(a, b, 2), 0);
    EXPECT_EQ(mem_equal(a, b, 3), 1);
    EXPECT_EQ(mem_equal(a, b + 2, 0), 0);
    // Forward byte by byte: an overlapping copy upwards repeats the first byte.
    uint8_t run[5] = {7, 8, 9, 10, 11};
    // Each step reads the byte just written, so the 7 spreads through the run; memmove would give
    // 7, 7, 8, 9, 10.
    mem_copy(run + 1, run, 4);
    const uint8_t expected[5] = {7, 7, 7, 7, 7};
    EXPECT_EQ(std::memcmp(run, expected, 5), 0);
    mem_copy(run, b, 0);
    EXPECT_EQ(run[0], 7);
}

// ---- Console, cursor, programs --------------------------------------------------------

TEST_F(Platform, console_putc_goes_to_the_console) {
    console_putc('o');
    console_putc('k');
    EXPECT_EQ(host.console_text, "ok");
}

TEST_F(Platform, cursor_shape_and_position_round_trip) {
    uint16_t shape = 0, position = 0;
    cursor_shape(1, 6, 7);
    save_cursor(&shape, &position);
    EXPECT_EQ(shape, 0x3000);
    // 0x26 & 0x1F is 6 and 0x47 & 0x1F is 7; the start line goes in the high byte, the end line in
    // the low one.
    cursor_shape(0, 0x26, 0x47);   // only the low five bits of each line count
    save_cursor(&shape, &position);
    EXPECT_EQ(shape, 0x0607);
    restore_cursor(0x0B0C, 0x0A14);
    save_cursor(&shape, &position);
    EXPECT_EQ(shape, 0x0B0C);
    // The row is in the high byte and the column in the low one: row 10, column 20.
    EXPECT_EQ(position, 0x0A14);
}

TEST_F(Platform, write_text_bios_writes_the_cells_and_leaves_the_cursor_on_the_last) {
    fill_screen(0x0720);
    write_text_bios("abc", 3, 10, 3, 0x1E);
    EXPECT_EQ(cell(3, 10), 0x1E61);
    EXPECT_EQ(cell(3, 11), 0x1E62);
    EXPECT_EQ(cell(3, 12), 0x1E63);
    EXPECT_EQ(cell(3, 13), 0x0720);
    uint16_t shape = 0, position = 0;
    save_cursor(&shape, &position);
    // Column 12 holds the 'c'; the cursor does not move on to column 13.
    EXPECT_EQ(position, (3 << 8) | 12);
}

TEST_F(Platform, spawn_program_returns_the_exit_code_or_minus_one) {
    // The list starts with the program's own name and ends with a null pointer, as for the exec
    // calls.
    const char* const true_args[] = {"true", nullptr};
    EXPECT_EQ(spawn_program("/bin/true", true_args), 0);
    const char* const false_args[] = {"false", nullptr};
    EXPECT_EQ(spawn_program("/bin/false", false_args), 1);
    const char* const missing_args[] = {"nothing", nullptr};
    // A program that cannot be started gives -1, which stays distinct from the exit codes 0 and 1
    // above.
    EXPECT_EQ(spawn_program("/no/such/program.exe", missing_args), -1);
}

}  // namespace

namespace {

// Starts at -1, so that a finish call that never came cannot pass for exit code 3.
struct FinishingHost : pc::Host {
    int finished = -1;
    void wait_for_key() override { pc::key_push(pc::Key{27, 0x01, 0}); }
    void finish(int exit_code) override { finished = exit_code; }
};

TEST(PlatformEnd, end_program_finishes_the_host_and_unwinds_with_the_code) {
    pc::machine_reset();
    FinishingHost host;
    pc::set_host(&host);
    int code = -1;
    // end_program reports to the host and also throws, so the code is checked on both ways out.
    try {
        end_program(3);
    } catch (const pc::ProgramExit& exit) {
        code = exit.code;
    }
    // The host is a local variable and must be detached before it goes out of scope.
    pc::set_host(nullptr);
    EXPECT_EQ(code, 3);
    EXPECT_EQ(host.finished, 3);
}

}  // namespace
