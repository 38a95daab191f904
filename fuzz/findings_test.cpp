// What the fuzz targets found, each as a small test of its own that fails
// without the fix. The inputs themselves are in fuzz/crashers/<target>/ and
// are replayed by the fuzz_<target>_replay tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "conversion/conversion.h"
#include "fileaccess/run_settings.h"
#include "fileaccess/scramble.h"
#include "fileaccess/slot.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/plain_screen.h"
#include "pageviewer/page_access.h"
#include "pageviewer/single_image_viewer.h"
#include "pageviewer/work_file.h"
#include "pageviewer/work_file_state.h"
#include "pc/host.h"
#include "pc/machine.h"
#include "tools/dcx_writer.h"
#include "viewer/system_reset.h"

namespace {

// A capture-like file of n bytes: the capture opening, then bytes that tell
// their position.
std::vector<uint8_t> capture_like(size_t n) {
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i) {
        bytes[i] = uint8_t((i * 7 + i / 251) & 0xFF);
    }
    const uint8_t opening[] = {0x00, 0x00, 0x52, 0x00, 0x88, 0x19};
    std::copy(std::begin(opening), std::end(opening), bytes.begin());
    return bytes;
}

class ScrambledSlotFinding : public ::testing::Test {
  protected:
    void SetUp() override {
        pc::machine_reset();
        slots_reset();
        scramble_reset();
        plain_ = capture_like(12000);
        const std::vector<uint8_t> stored = fuzz::scrambled(plain_.data(), plain_.size());
        path_ = fuzz::scratch_path("finding.scr");
        fuzz::write_file(path_, stored.data(), stored.size());
        slot_ = slot_open(path_.c_str(), 0);
        ASSERT_EQ(slot_, 0);
        ASSERT_EQ(scramble_file_flag(), 1);
    }
    void TearDown() override { slot_close(slot_); }

    // Reads n bytes where the slot says it stands and compares them with the
    // plain file there.
    void expect_plain_bytes_at_current_position(int n) {
        int32_t where = 0;
        slot_seek(slot_, 1, &where);
        ASSERT_GE(where, 0);
        std::vector<uint8_t> got(static_cast<size_t>(n));
        ASSERT_EQ(slot_read(slot_, got.data(), n), n);
        EXPECT_EQ(got, std::vector<uint8_t>(plain_.begin() + where, plain_.begin() + where + n))
            << "at " << where;
    }

    std::vector<uint8_t> plain_;
    std::string path_;
    int slot_ = -1;
};

// Found by scrambled_slot: a refused seek drops the buffered bytes without
// descrambling them, so the reading state no longer belongs to the place the
// slot stands; a seek there from the current position then took the state
// as it was, delivered wrong bytes and recorded a wrong restart point.
TEST_F(ScrambledSlotFinding,
       a_seek_to_the_current_position_after_a_refused_seek_reads_plain_bytes) {
    int32_t before_start = -100;
    slot_seek(slot_, 0, &before_start);
    ASSERT_LT(before_start, 0);
    expect_plain_bytes_at_current_position(32);
}

TEST_F(ScrambledSlotFinding, a_restart_point_recorded_after_a_refused_seek_is_not_wrong) {
    int32_t before_start = -100;
    slot_seek(slot_, 0, &before_start);
    int32_t here = 0;
    slot_seek(slot_, 1, &here);  // records a restart point where the slot stands
    int32_t back = here + 10;
    slot_seek(slot_, 0, &back);
    ASSERT_EQ(back, here + 10);
    expect_plain_bytes_at_current_position(64);
}

// Found by capture: a plain copy of a scrambled capture, or the settings
// copy, that the disk took only in part (a write or the close failing) was
// handed to the format program all the same, which then converted a cut
// capture or read a cut settings record. Such a copy is now deleted: the
// format program finds no file, as when the copy cannot be created.
TEST(ConversionFinding, a_copy_the_disk_took_only_in_part_is_not_handed_over) {
    const std::string program = fuzz::scratch_path("conversion-program");
    const std::string intermediate = fuzz::scratch_path("conversion-run");
    std::filesystem::create_directories(program);
    std::filesystem::create_directories(intermediate);
    std::vector<uint8_t> record(settings_record_size * 2);
    for (size_t i = 0; i < record.size(); ++i)
        record[i] = uint8_t(i * 7);
    fuzz::write_file(program + "/piktshot.&", record.data(), record.size());
    const std::vector<uint8_t> plain = capture_like(3000);
    const std::vector<uint8_t> stored = fuzz::scrambled(plain.data(), plain.size());
    const std::string capture = fuzz::scratch_path("conversion.scr");
    fuzz::write_file(capture, stored.data(), stored.size());
    for (const char* plan : {"write:1:device", "write:1:full", "close:1:device"}) {
        pc::MachineConfig config;
        std::string error;
        ASSERT_TRUE(pc::parse_fault_plan(plan, &config.faults, &error)) << error;
        system_reset(config);
        settings_set_program_directory(program.c_str());
        settings_set_intermediate_directory(intermediate.c_str());
        char handed[conversion_path_size];
        EXPECT_EQ(make_plain_copy(handed, capture.c_str()), 1) << plan;
        const std::string copy = intermediate + "/tempscr.scr";
        EXPECT_TRUE(!std::filesystem::exists(copy) ||
                    fuzz::file_holds(copy, plain.data(), plain.size()))
            << plan << ": a plain copy cut short";
        std::filesystem::remove(copy);

        system_reset(config);
        settings_set_program_directory(program.c_str());
        settings_set_intermediate_directory(intermediate.c_str());
        copy_settings_record(0);
        const std::string settings = intermediate + "/piktshot.b&w";
        EXPECT_TRUE(!std::filesystem::exists(settings) ||
                    fuzz::file_holds(settings, record.data(), settings_record_size))
            << plan << ": a settings copy cut short";
        std::filesystem::remove(settings);
    }
    pc::machine_reset();
}

// Found by capture: a plain copy of a scrambled capture that could not be
// read to its end (a read failing after the first block) was handed to the
// format program cut short, since the slot's reads stop at a read error as
// at the end of the file. Such a copy is now deleted as well.
TEST(ConversionFinding, a_copy_cut_by_a_failed_read_of_the_capture_is_not_handed_over) {
    const std::string intermediate = fuzz::scratch_path("read-cut-run");
    std::filesystem::create_directories(intermediate);
    const std::vector<uint8_t> plain = capture_like(20000);  // four blocks of slot 0
    const std::vector<uint8_t> stored = fuzz::scrambled(plain.data(), plain.size());
    const std::string capture = fuzz::scratch_path("read-cut.scr");
    fuzz::write_file(capture, stored.data(), stored.size());
    for (const char* plan : {"read:2:device", "read:4:device"}) {
        pc::MachineConfig config;
        std::string error;
        ASSERT_TRUE(pc::parse_fault_plan(plan, &config.faults, &error)) << error;
        system_reset(config);
        settings_set_intermediate_directory(intermediate.c_str());
        char handed[conversion_path_size];
        EXPECT_EQ(make_plain_copy(handed, capture.c_str()), 1) << plan;
        const std::string copy = intermediate + "/tempscr.scr";
        EXPECT_FALSE(std::filesystem::exists(copy)) << plan << ": a plain copy cut short";
        std::filesystem::remove(copy);
    }
    // Without a fault the copy is whole.
    system_reset(pc::MachineConfig{});
    settings_set_intermediate_directory(intermediate.c_str());
    char handed[conversion_path_size];
    EXPECT_EQ(make_plain_copy(handed, capture.c_str()), 1);
    EXPECT_TRUE(fuzz::file_holds(intermediate + "/tempscr.scr", plain.data(), plain.size()));
    pc::machine_reset();
}

// Found by capture: a capture inside a larger file (a read window, -O and
// -L) that could not be opened to copy its window out was handed to the
// format program under its own path, so the format program read the larger
// file from its start. The copy's path, which names no file, goes over
// instead, as when the copy cannot be made.
TEST(ConversionFinding, a_windowed_capture_that_cannot_be_copied_is_not_handed_over_whole) {
    const std::string intermediate = fuzz::scratch_path("window-run");
    std::filesystem::create_directories(intermediate);
    std::vector<uint8_t> file(100, 0x77);
    const std::vector<uint8_t> capture = capture_like(2000);
    file.insert(file.end(), capture.begin(), capture.end());
    const std::string path = fuzz::scratch_path("windowed.dat");
    fuzz::write_file(path, file.data(), file.size());
    pc::MachineConfig config;
    std::string error;
    // The seek to the window's start fails.
    ASSERT_TRUE(pc::parse_fault_plan("seek:1:device", &config.faults, &error)) << error;
    system_reset(config);
    settings_set_intermediate_directory(intermediate.c_str());
    settings_set_window(100, int32_t(capture.size()));
    char handed[conversion_path_size];
    EXPECT_EQ(make_plain_copy(handed, path.c_str()), 1);
    EXPECT_NE(std::string(handed), path);
    EXPECT_FALSE(std::filesystem::exists(handed));
    EXPECT_EQ(run_settings().window_offset, 0);
    pc::machine_reset();
}

// Found by scrambled_slot: when the first block of a file could not be
// read, slot 0 opened it all the same without telling whether it was
// scrambled, and after a seek delivered a scrambled file's stored bytes as
// if they were plain. Such a file is now not opened.
TEST(ScrambledSlotFaultFinding, a_file_whose_first_block_cannot_be_read_is_not_opened) {
    const std::vector<uint8_t> plain = capture_like(12000);
    const std::vector<uint8_t> stored = fuzz::scrambled(plain.data(), plain.size());
    const std::string path = fuzz::scratch_path("unreadable.scr");
    fuzz::write_file(path, stored.data(), stored.size());
    pc::MachineConfig config;
    std::string error;
    ASSERT_TRUE(pc::parse_fault_plan("read:1:device", &config.faults, &error)) << error;
    pc::machine_reset(config);
    slots_reset();
    scramble_reset();
    const int slot = slot_open(path.c_str(), 0);
    EXPECT_EQ(slot, -1);
    if (slot >= 0) {
        // What a caller then got: the stored bytes, not the plain ones.
        int32_t at = 3000;
        slot_seek(slot, 0, &at);
        uint8_t got[16] = {};
        slot_read(slot, got, sizeof got);
        EXPECT_EQ(std::vector<uint8_t>(got, got + 16),
                  std::vector<uint8_t>(plain.begin() + 3000, plain.begin() + 3016));
        slot_close(slot);
    }
    EXPECT_EQ(fuzz::open_dos_files(), 0);
    pc::machine_reset();
}

// Found by dcx: a page header whose Ymax lies more than 32767 below its Ymin
// gave a positive row count (the 16-bit difference wrapped), so a refused
// page was decoded as up to 32767 rows of zero fill.
TEST(PageHeaderFinding, a_page_is_refused_when_ymax_is_below_ymin_by_any_amount) {
    struct Case {
        int16_t ymin, ymax;
        int16_t rows;
    };
    const Case cases[] = {
        {26471, -17344, 0},  // the fuzzer's header: 43814 below
        {5, 4, 0},
        {-32768, 32767, 0},  // 65536 rows
        {-1, 32766, 0},      // 32768 rows
        {-100, 32666, 32767},
        {-7, 2, 10},
    };
    BitPage page;
    page.width = 16;
    page.height = 3;
    page.ink.assign(16 * 3, 1);
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(encode_dcx({page}, &file, &error)) << error;
    for (const Case& c : cases) {
        system_reset(pc::MachineConfig{});
        const size_t header = 4100;
        file[header + 6] = uint8_t(c.ymin & 0xFF);
        file[header + 7] = uint8_t((c.ymin >> 8) & 0xFF);
        file[header + 10] = uint8_t(c.ymax & 0xFF);
        file[header + 11] = uint8_t((c.ymax >> 8) & 0xFF);
        const std::string path = fuzz::scratch_path("header.dcx");
        fuzz::write_file(path, file.data(), file.size());
        const int slot = slot_open(path.c_str(), 0);
        ASSERT_GE(slot, 0);
        int16_t width = -1;
        int16_t rows = -1;
        open_dcx_page(slot, 0, &width, &rows);
        EXPECT_EQ(rows, c.rows) << "Ymin " << c.ymin << ", Ymax " << c.ymax;
        slot_close(slot);
    }
}

// Found by dcx: an entry of the page table cut short by the end of the file
// was counted as a page, its missing bytes read as zeros, so the viewer
// offered a page at an offset no writer stored (in the fuzzer's file, a
// "page" read from the table itself, of 30266 rows of 14898 bytes).
TEST(PageTableFinding, an_entry_cut_short_by_the_end_of_the_file_ends_the_table) {
    // The magic, one whole entry, then the first two bytes of a second one.
    const std::vector<uint8_t> file = {0xB1, 0x68, 0xDE, 0x3A, 0x04, 0x10, 0x00, 0x00, 0x10, 0x00};
    system_reset(pc::MachineConfig{});
    const std::string path = fuzz::scratch_path("table.dcx");
    fuzz::write_file(path, file.data(), file.size());
    const int slot = slot_open(path.c_str(), 0);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(dcx_page_count(slot), 1);
    int16_t width = -1;
    int16_t rows = -1;
    open_dcx_page(slot, 1, &width, &rows);
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(width, 0);
    slot_close(slot);
}

// The machine reset with a fault plan, and a DCX file of one page in the
// scratch directory, opened in slot 0 with its page open.
struct FaultedPage {
    int slot = -1;
    int16_t row_bytes = 0;
    int16_t rows = 0;
    int32_t page_start = 0;
    std::string run;

    FaultedPage(const char* plan, unsigned memory_kb, int width, int height) {
        pc::MachineConfig config;
        config.memory_kb = memory_kb;
        std::string error;
        EXPECT_TRUE(pc::parse_fault_plan(plan, &config.faults, &error)) << error;
        system_reset(config);
        BitPage page;
        page.width = width;
        page.height = height;
        page.ink.assign(size_t(width) * size_t(height), 0);
        for (size_t i = 0; i < page.ink.size(); i += 3)
            page.ink[i] = 1;
        std::vector<uint8_t> file;
        EXPECT_TRUE(encode_dcx({page}, &file, &error)) << error;
        const std::string path = fuzz::scratch_path("page.dcx");
        fuzz::write_file(path, file.data(), file.size());
        run = fuzz::scratch_path("faulted");
        std::filesystem::create_directories(run);
        settings_set_intermediate_directory(run.c_str());
        slot = slot_open(path.c_str(), 0);
        EXPECT_GE(slot, 0);
        open_dcx_page(slot, 0, &row_bytes, &rows);
        tell_page_row(slot, &page_start);
    }
    ~FaultedPage() {
        slot_close(slot);
        fuzz::empty_directory(run);
        pc::machine_reset();
    }
};

// Found by work_build: a work file kept on disk alone whose last block (or
// its close) found the disk full was taken as finished, the failure of the
// close unseen, and read back from disk it lacked its last rows. Such a
// copy is now given up like one that could not be written whole.
TEST(WorkFileFinding, a_copy_whose_last_block_finds_the_disk_full_is_given_up) {
    for (const char* plan : {"write:1:full", "close:1:device"}) {
        // No memory for the block: the copy is on disk alone.
        FaultedPage p(plan, 0, 200, 60);
        work_files_begin();
        WorkRecord* record = work_record(1);
        ASSERT_EQ(create_work_file(record, 1, p.row_bytes, p.rows, p.page_start), 1) << plan;
        // Nobody at the keyboard: no key stops the build, and the message
        // waits get Esc.
        pc::set_host(nullptr);
        build_work_file_step(p.slot, record);
        EXPECT_NE(record->state, work_finished) << plan;
        EXPECT_EQ(work_files.creation_failed, 1) << plan;
        EXPECT_FALSE(std::filesystem::exists(p.run + "/tmp1.dat")) << plan;
        work_files_end();
    }
}

// Found by single_image: the painting read the work file on past its
// declared rows, so bytes a file holds behind its last row were shown as
// rows of the image (as paper where they are 0): in the fuzzer's file, a
// turned view's last group of rows, cut by the image's end, took two rows
// more from the trailing bytes. The viewer now reads only the declared rows.
TEST(SingleImageFinding, bytes_behind_the_last_declared_row_are_not_painted) {
    // Two bytes a row, 3 rows of ink declared; 5 rows of paper behind them.
    std::vector<uint8_t> file = {'w', 'o', 'r', 'k', 'f', 'i', 'l', 'e', 2, 0, 3, 0, 1};
    file.insert(file.end(), 6, 0xFF);
    file.insert(file.end(), 10, 0x00);
    const std::string path = fuzz::scratch_path("trailing.dat");
    fuzz::write_file(path, file.data(), file.size());
    for (int key_f : {0, 1}) {
        // Upright, and turned a quarter (F4) at factor 3, the fuzzer's view.
        fuzz::plain_screen_install(fuzz::plain_screen_size(2), 512, pc::FaultPlan{});
        fuzz::PlainHost host;
        if (key_f == 1) {
            host.keys = {pc::Key{0, 0x3E, 0}, pc::Key{'3', 0x04, 0}};
            host.ahead = {false, false};
        }
        pc::set_host(&host);
        single_image_viewer(path.c_str(), 1, 1);
        pc::set_host(nullptr);
        // The view shows the image (black ink) and, where the image ends,
        // black background: white would be the trailing bytes as paper.
        const std::vector<uint8_t> view = fuzz::plain_view(64, 16);
        long white = 0;
        for (uint8_t v : view)
            white += v;
        EXPECT_EQ(white, 0) << (key_f == 1 ? "turned at factor 3" : "upright at factor 1");
    }
}

}  // namespace
