// The work-file manager's small operations, the header writer, creation and
// its failures, the end of a run, and waiting without spinning.
#include "fileaccess/vfile_table_state.h"
#include "pageviewer/work_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "hosts/screen_text.h"
#include "pageviewer/work_file_state.h"
#include "pageviewer/work_file_test_support.h"
#include "pageviewer/work_header.h"
#include "pc/disk_full_for_tests.h"

namespace {

using namespace work_file_test;
namespace fs = std::filesystem;

TEST(WorkFileTables, factors_records_and_names) {
    struct Case {
        int16_t f;
        int16_t record;
    };
    const Case cases[] = {{1, -1}, {2, 1}, {3, 0}, {4, 1}, {5, -1}, {8, 1}, {0, -1}, {-3, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(work_file_for_factor(c.f), c.record) << c.f;
    EXPECT_EQ(work_file_factor(0), 3);
    EXPECT_EQ(work_file_factor(1), 2);
    EXPECT_EQ(work_file_factor(2), 1);
    EXPECT_EQ(work_file_factor(-1), 1);

    settings_reset();
    char name[work_file_name_size];
    work_file_name(0, name);
    EXPECT_STREQ(name, "tmp0.dat");
    set_directory(settings.intermediate_directory, "C:\\WORK");
    work_file_name(1, name);
    EXPECT_STREQ(name, "C:\\WORK\\tmp1.dat");
    // The longest directory the setting takes still leaves the whole name.
    const std::string longest(78, 'd');
    set_directory(settings.intermediate_directory, longest.c_str());
    std::memset(name, '#', sizeof name);
    work_file_name(1, name);
    EXPECT_EQ(std::string(name), longest + "\\tmp1.dat");
    settings_reset();
}

TEST(WorkFileTables, a_reset_record_is_empty_and_closed_for_its_page) {
    WorkRecord r;
    std::memset(&r, 0x5A, sizeof r);
    reset_work_record(&r, 7);
    EXPECT_EQ(r.page, 7);
    EXPECT_EQ(r.handle, -1);
    EXPECT_EQ(r.state, work_empty);
    EXPECT_EQ(r.factor, 0);
    EXPECT_EQ(r.rows_consumed, 0);
    EXPECT_EQ(r.position, 0);
    EXPECT_EQ(r.row_bytes, 0);
    EXPECT_EQ(r.row_count, 0);
}

std::vector<uint8_t> written;
int into_written(int, const void* bytes, int n) {
    const auto* b = static_cast<const uint8_t*>(bytes);
    written.insert(written.end(), b, b + n);
    return n;
}
int short_write(int, const void*, int n) {
    return n > 2 ? n - 1 : n;
}

int read_written(int, void* destination, int n) {
    static size_t at = 0;
    if (destination == nullptr) {
        at = 0;
        return 0;
    }
    int got = 0;
    auto* d = static_cast<uint8_t*>(destination);
    while (got < n && at < written.size())
        d[got++] = written[at++];
    return got;
}

TEST(WorkHeaderWrite, writes_the_tag_both_numbers_little_endian_and_the_last_byte) {
    written.clear();
    EXPECT_EQ(write_work_header(0, 26, 0x0121, 1, into_written), 1);
    const std::vector<uint8_t> want = {'w', 'o', 'r', 'k', 'f', 'i', 'l', 'e', 26, 0, 0x21, 1, 1};
    EXPECT_EQ(written, want);
    // The reader takes it back.
    read_written(0, nullptr, 0);
    int16_t bytes = 0, rows = 0, last = 0;
    EXPECT_EQ(read_work_header(0, &bytes, &rows, &last, read_written), 1);
    EXPECT_EQ(bytes, 26);
    EXPECT_EQ(rows, 0x121);
    EXPECT_EQ(last, 1);
    // A write that does not take all its bytes is reported.
    EXPECT_EQ(write_work_header(0, 26, 33, 1, short_write), 0);
}

// A page of 100 rows of 80 bytes, from the DCX writer.
class WorkFileSizes : public WorkFileTest {};

TEST_F(WorkFileSizes, a_page_of_100_rows_of_80_bytes_gives_26_by_33_and_40_by_50) {
    const int slot = open_dcx({test_page(640, 100, 3)});
    const Shown page = show_page(slot, 0);
    ASSERT_EQ(page.row_bytes, 80);
    work_files_begin();
    work_file_ready(0, 3, 3);
    build_all(slot, page);
    const std::vector<uint8_t> zero = copy_of(0), one = copy_of(1);
    ASSERT_EQ(zero.size(), 13u + 858u);
    ASSERT_EQ(one.size(), 13u + 2000u);
    EXPECT_EQ(zero[8] | zero[9] << 8, 26);
    EXPECT_EQ(zero[10] | zero[11] << 8, 33);
    EXPECT_EQ(one[8] | one[9] << 8, 40);
    EXPECT_EQ(one[10] | one[11] << 8, 50);
    EXPECT_EQ(work_files.record[0].factor, 3);
    EXPECT_EQ(work_files.record[1].factor, 2);
    work_files_end();
}

// Both copies are estimated to fit the block: they are kept in memory only.
// When they are not, each is written to disk too, and without a block they
// are on disk alone.
TEST_F(WorkFileSizes, placement_follows_the_estimate_of_both_copies) {
    struct Case {
        unsigned memory_kb;
        bool in_memory;
        bool on_disk;
    };
    const Case cases[] = {{512, true, false}, {16, true, true}, {0, false, true}};
    for (const Case& c : cases) {
        reset(c.memory_kb);
        // 1728 x 400: copies of 72 x 133 and 108 x 200 bytes, 31 kB together.
        const int slot = open_dcx({test_page(1728, 400, 5)});
        const Shown page = show_page(slot, 0);
        work_files_begin();
        work_file_ready(0, 3, 3);
        // Record 0's entry, looked at while it is being written.
        host_.key_after_polls = 3;
        wait_building(slot, page);
        ASSERT_EQ(work_files.record[0].state, work_being_built) << c.memory_kb;
        const uint16_t state = vfile_table.entry[work_files.record[0].handle].state;
        EXPECT_EQ((state & vfile_in_memory) != 0, c.in_memory) << c.memory_kb;
        EXPECT_EQ((state & vfile_on_disk) != 0, c.on_disk) << c.memory_kb;
        build_all(slot, page);
        EXPECT_EQ(fs::exists(path("tmp0.dat")), c.on_disk) << c.memory_kb;
        EXPECT_EQ(copy_of(0), reduced_copy(stored(test_page(1728, 400, 5)), 3)) << c.memory_kb;
        EXPECT_EQ(copy_of(1), reduced_copy(stored(test_page(1728, 400, 5)), 2)) << c.memory_kb;
        work_files_end();
        slot_close(slot);
    }
}

// The text of row 24 each time the program waits for a key.
std::vector<std::string> row24_at_waits;
void note_row24() {
    uint16_t cells[25][80];
    pc::text_cells(cells);
    std::string row;
    for (int col = 0; col < 80; ++col)
        row += char(cells[24][col] & 0xFF);
    row.erase(row.find_last_not_of(' ') + 1);
    row24_at_waits.push_back(row);
}

class WorkFileFailures : public WorkFileTest {};

// Without memory the copies must go to disk; a directory that does not exist
// refuses them. The message comes once, and nothing is tried again.
TEST_F(WorkFileFailures,
       a_work_file_that_cannot_be_created_is_reported_once_and_never_tried_again) {
    reset(0);
    set_directory(settings.intermediate_directory, path("missing").c_str());
    const int slot = open_dcx({test_page(640, 100, 1), test_page(640, 100, 2)});
    Shown page = show_page(slot, 0);
    row24_at_waits.clear();
    host_.on_wait = note_row24;
    work_files_begin();
    EXPECT_EQ(work_file_ready(0, 3, 3), 0);
    build_all(slot, page);
    ASSERT_EQ(row24_at_waits.size(), 2u); // the message's own wait, then the key
    // The directory given and the name joined as the user reads a path.
    EXPECT_EQ(row24_at_waits[0], "could not create " + path("missing") + "/tmp0.dat");
    EXPECT_EQ(work_files.creation_failed, 1);
    // Other factors and other pages try nothing more.
    for (int16_t f : {2, 3, 8}) {
        for (int16_t p : {0, 1}) {
            page = show_page(slot, p);
            EXPECT_EQ(work_file_ready(p, f, f), 0);
            build_all(slot, page);
        }
    }
    for (size_t i = 1; i < row24_at_waits.size(); ++i) {
        EXPECT_EQ(row24_at_waits[i].find("could not create"), std::string::npos) << i;
    }
    EXPECT_EQ(work_files.record[0].state, work_empty);
    EXPECT_EQ(work_files.record[1].state, work_empty);
    work_files_end();
}

// A disk that fills up while a copy is written: the copy is given up like one
// that could not be created, rather than being shown with rows missing.
TEST_F(WorkFileFailures, a_copy_that_cannot_be_written_whole_is_given_up_and_removed) {
    reset(0);
    const int slot = open_dcx({test_page(1728, 300, 4)});
    const Shown page = show_page(slot, 0);
    row24_at_waits.clear();
    host_.on_wait = note_row24;
    work_files_begin();
    work_file_ready(0, 3, 3);
    {
        pc::DiskFullAfter full(1000);
        build_all(slot, page);
    }
    ASSERT_FALSE(row24_at_waits.empty());
    EXPECT_EQ(row24_at_waits[0], "could not create " + path("tmp0.dat"));
    EXPECT_EQ(work_files.creation_failed, 1);
    EXPECT_EQ(work_files.record[0].state, work_empty);
    EXPECT_EQ(work_file_ready(0, 3, 3), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(path("tmp0.dat"))));
    work_files_end();
}

// A link planted under a work file's name is never written through: the copy
// cannot be made there and is given up, and the link's target keeps its bytes.
TEST_F(WorkFileFailures, a_link_under_a_work_files_name_is_not_written_through) {
    reset(0);
    std::ofstream(path("target")) << "keep";
    fs::create_symlink(path("target"), path("tmp0.dat"));
    const int slot = open_dcx({test_page(1728, 300, 4)});
    const Shown page = show_page(slot, 0);
    row24_at_waits.clear();
    host_.on_wait = note_row24;
    work_files_begin();
    work_file_ready(0, 3, 3);
    build_all(slot, page);
    ASSERT_FALSE(row24_at_waits.empty());
    EXPECT_EQ(row24_at_waits[0], "could not create " + path("tmp0.dat"));
    EXPECT_EQ(work_files.creation_failed, 1);
    EXPECT_EQ(work_files.record[0].state, work_empty);
    EXPECT_EQ(work_file_ready(0, 3, 3), 0);
    work_files_end();
    std::string kept;
    std::ifstream(path("target")) >> kept;
    EXPECT_EQ(kept, "keep");
}

TEST_F(WorkFileFailures, a_step_for_a_record_not_being_built_or_not_open_builds_nothing) {
    const int slot = open_dcx({test_page(640, 100, 1)});
    show_page(slot, 0);
    WorkRecord r;
    reset_work_record(&r, 0);
    r.row_bytes = 80;
    r.factor = 3;
    EXPECT_EQ(build_work_file_step(slot, &r), 0);
    uint16_t cells[25][80];
    pc::text_cells(cells);
    std::string row;
    for (int col = 0; col < 40; ++col)
        row += char(cells[24][col] & 0xFF);
    EXPECT_EQ(row.substr(0, 36), "file status not set to being built 0");
    r.state = work_being_built;
    EXPECT_EQ(build_work_file_step(slot, &r), 0);
    pc::text_cells(cells);
    row.clear();
    for (int col = 0; col < 40; ++col)
        row += char(cells[24][col] & 0xFF);
    EXPECT_EQ(row.substr(0, 29), "write file handle not open -1");
    EXPECT_EQ(host_.tones, 0);
}

class WorkFileEnd : public WorkFileTest {};

TEST_F(WorkFileEnd, both_files_are_deleted_and_the_block_released) {
    reset(0);
    const int slot = open_dcx({test_page(640, 120, 1)});
    const Shown page = show_page(slot, 0);
    work_files_begin();
    work_file_ready(0, 2, 2);
    build_all(slot, page);
    EXPECT_TRUE(fs::exists(path("tmp0.dat")));
    EXPECT_TRUE(fs::exists(path("tmp1.dat")));
    EXPECT_EQ(work_file_ready(0, 2, 2), 1); // one of them open for reading
    EXPECT_EQ(work_files_end(), 0);
    EXPECT_FALSE(fs::exists(path("tmp0.dat")));
    EXPECT_FALSE(fs::exists(path("tmp1.dat")));
    EXPECT_EQ(vfile_table.block, 0);
    EXPECT_EQ(vfile_table.entry[0].state, vfile_free);
    EXPECT_EQ(vfile_table.entry[1].state, vfile_free);
    // Both slots are free again: the copy read from disk gave its slot back.
    const int a = slot_open(path("pages.dcx").c_str(), 0);
    EXPECT_GE(a, 0);
    slot_close(a);
}

TEST_F(WorkFileEnd, files_kept_in_memory_leave_nothing_and_missing_files_are_ignored) {
    const int slot = open_dcx({test_page(640, 120, 1)});
    const Shown page = show_page(slot, 0);
    work_files_begin();
    work_file_ready(0, 3, 3);
    build_all(slot, page);
    EXPECT_FALSE(fs::exists(path("tmp0.dat")));
    EXPECT_FALSE(fs::exists(path("tmp1.dat")));
    // A stale file of the name is removed as well.
    write_bytes(path("tmp1.dat"), {1, 2, 3});
    work_files_end();
    EXPECT_FALSE(fs::exists(path("tmp0.dat")));
    EXPECT_FALSE(fs::exists(path("tmp1.dat")));
    EXPECT_EQ(vfile_table.block, 0);
}

class WorkFileWaiting : public WorkFileTest {};

// Once both copies are finished, and after a failed creation, the wait for
// the key blocks in the platform: a handful of polls, one wait.
TEST_F(WorkFileWaiting, blocks_in_the_platform_once_nothing_is_left_to_build) {
    const int slot = open_dcx({test_page(640, 200, 1)});
    const Shown page = show_page(slot, 0);
    work_files_begin();
    work_file_ready(0, 3, 3);
    build_all(slot, page);
    ASSERT_EQ(work_files.record[0].state, work_finished);
    ASSERT_EQ(work_files.record[1].state, work_finished);
    for (int round = 0; round < 3; ++round) {
        host_.waits = 0;
        host_.total_polls = 0;
        EXPECT_EQ(wait_building(slot, page), 'x');
        EXPECT_EQ(host_.waits, 1);
        EXPECT_LE(host_.total_polls, 4);
    }
    work_files_end();

    reset(0);
    set_directory(settings.intermediate_directory, path("missing").c_str());
    const int again = open_dcx({test_page(640, 200, 1)});
    const Shown shown = show_page(again, 0);
    work_files_begin();
    work_file_ready(0, 3, 3);
    build_all(again, shown); // "could not create" and its key
    host_.waits = 0;
    host_.total_polls = 0;
    wait_building(again, shown);
    EXPECT_EQ(host_.waits, 1);
    EXPECT_LE(host_.total_polls, 4);
    work_files_end();
}

TEST_F(WorkFileWaiting, returns_the_key_translated_with_its_shift_state) {
    const int slot = open_dcx({test_page(64, 30, 1)});
    const Shown page = show_page(slot, 0);
    work_files_begin();
    host_.key = pc::Key{'8', 0x48, shift_left};
    uint16_t key = 0;
    uint8_t shift = 0;
    EXPECT_EQ(wait_key_building(&key, &shift, page.row_bytes, page.rows, slot, page.start), key_up);
    EXPECT_EQ(key, key_up);
    EXPECT_EQ(shift, shift_left);
    work_files_end();
}

} // namespace
