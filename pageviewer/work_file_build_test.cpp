// Building the reduced copies between keys: their rows against the page
// reduced here on its own, the order of building, the tone, builds cut short
// by keys, the page decoder given back, and changes of page.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "fileaccess/vfile.h"
#include "fileaccess/vfile_table_state.h"
#include "pageviewer/work_file.h"
#include "pageviewer/work_file_state.h"
#include "pageviewer/work_file_test_support.h"

namespace {

using namespace work_file_test;
namespace fs = std::filesystem;

struct PageCase {
    const char* name;
    int width;
    int height;
};

void PrintTo(const PageCase& c, std::ostream* os) {
    *os << c.name;
}

const PageCase page_cases[] = {
    {"fax_1728x2287", 1728, 2287},                             // rows not a multiple of 2 or 3
    {"page_640x100", 640, 100},    {"narrow_100x37", 100, 37}, // 14 bytes a row
    {"two_bytes_16x5", 16, 5},                                 // narrower than a byte of copy 0
    {"one_row_8x1", 8, 1},                                     // no whole block at all
};

class WorkFileContent : public WorkFileTest,
                        public testing::WithParamInterface<std::tuple<PageCase, unsigned>> {};

// Each copy holds row bytes / factor bytes of row count / factor rows, each
// pixel the OR of its block, whether kept in memory or on disk.
TEST_P(WorkFileContent, both_copies_are_the_page_reduced_by_their_factor) {
    const auto [c, memory_kb] = GetParam();
    reset(memory_kb);
    const BitPage bits = test_page(c.width, c.height, 11);
    const StoredPage s = stored(bits);
    const int slot = open_dcx({bits});
    const Shown page = show_page(slot, 0);
    work_files_begin();
    work_file_ready(0, 3, 3);
    build_all(slot, page);
    ASSERT_EQ(work_files.record[0].state, work_finished);
    ASSERT_EQ(work_files.record[1].state, work_finished);
    EXPECT_EQ(copy_of(0), reduced_copy(s, 3));
    EXPECT_EQ(copy_of(1), reduced_copy(s, 2));
    if (memory_kb == 0) {
        EXPECT_EQ(read_host_file(path("tmp0.dat")), reduced_copy(s, 3));
        EXPECT_EQ(read_host_file(path("tmp1.dat")), reduced_copy(s, 2));
    }
    work_files_end();
}

INSTANTIATE_TEST_SUITE_P(Pages, WorkFileContent,
                         testing::Combine(testing::ValuesIn(page_cases), testing::Values(512u, 0u)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == 0 ? "_disk" : "_memory");
                         });

class WorkFileBound : public WorkFileTest {};

// 401 rows make 133 rows of copy 0 and 200 of copy 1, with 2 and 1 page
// rows left over. Those never make a row: the copies end at their declared
// length, so one kept in memory keeps its place (and the copy after it), and
// one also on disk is complete in both.
TEST_F(WorkFileBound, the_rows_left_over_at_the_page_end_make_no_row) {
    struct Case {
        unsigned memory_kb;
        uint16_t state0; // entry state of copy 0 once finished
    };
    // 32 kB hold both copies (memory only); 16 kB hold copy 0 only, so both
    // are written to disk too and copy 0 is kept in memory as well.
    const Case cases[] = {{32, vfile_kept}, {16, vfile_kept}};
    for (const Case& c : cases) {
        reset(c.memory_kb);
        const BitPage bits = test_page(1728, 401, 2);
        const StoredPage s = stored(bits);
        const int slot = open_dcx({bits});
        const Shown page = show_page(slot, 0);
        work_files_begin();
        work_file_ready(0, 3, 3);
        // Record 0's entry, remembered while it is written.
        host_.key_after_polls = 2;
        wait_building(slot, page);
        const int entry0 = work_files.record[0].handle;
        ASSERT_GE(entry0, 0);
        const int32_t length0 = vfile_table.entry[entry0].length;
        build_all(slot, page);
        EXPECT_EQ(work_files.record[0].rows_consumed, 399) << c.memory_kb;
        EXPECT_EQ(work_files.record[1].rows_consumed, 400) << c.memory_kb;
        EXPECT_EQ(length0, 13 + 72 * 133) << c.memory_kb;
        EXPECT_EQ(vfile_table.entry[entry0].state, c.state0) << c.memory_kb;
        EXPECT_EQ(vfile_table.entry[entry0].length, length0) << c.memory_kb;
        EXPECT_EQ(copy_of(0), reduced_copy(s, 3)) << c.memory_kb;
        EXPECT_EQ(copy_of(1), reduced_copy(s, 2)) << c.memory_kb;
        if (c.memory_kb == 16) {
            EXPECT_EQ(read_host_file(path("tmp0.dat")), reduced_copy(s, 3));
            EXPECT_EQ(read_host_file(path("tmp1.dat")), reduced_copy(s, 2));
        }
        work_files_end();
    }
}

class WorkFileOrder : public WorkFileTest {};

// The copy the view uses is built first; each finished copy sounds a tone.
TEST_F(WorkFileOrder, the_copy_in_use_is_built_first_and_each_copy_ends_with_a_tone) {
    struct Case {
        int16_t factor;
        int16_t first;
    };
    const Case cases[] = {{3, 0}, {2, 1}, {4, 1}, {8, 1}, {1, 0}};
    for (const Case& c : cases) {
        reset(512);
        const int slot = open_dcx({test_page(640, 300, 3)});
        const Shown page = show_page(slot, 0);
        std::vector<std::pair<int, int>> finished_at_tone;
        host_.on_tone = [&] {
            finished_at_tone.emplace_back(work_files.record[0].state == work_finished,
                                          work_files.record[1].state == work_finished);
        };
        work_files_begin();
        work_file_ready(0, c.factor, c.factor);
        build_all(slot, page);
        ASSERT_EQ(finished_at_tone.size(), 2u) << c.factor;
        EXPECT_EQ(finished_at_tone[0].first, c.first == 0) << c.factor;
        EXPECT_EQ(finished_at_tone[0].second, c.first == 1) << c.factor;
        EXPECT_EQ(finished_at_tone[1], std::make_pair(1, 1)) << c.factor;
        // Nothing more to build: no further tone.
        build_all(slot, page);
        EXPECT_EQ(host_.tones, 2) << c.factor;
        work_files_end();
    }
}

// Switching to the other copy's factor while one is being built: the new one
// is built first, and the one left unfinished is made again from its first
// row afterwards.
TEST_F(WorkFileOrder, a_copy_left_unfinished_is_made_again_from_its_first_row) {
    const BitPage bits = test_page(1728, 600, 8);
    const StoredPage s = stored(bits);
    const int slot = open_dcx({bits});
    const Shown page = show_page(slot, 0);
    work_files_begin();
    work_file_ready(0, 3, 3);
    host_.key_after_polls = 40;
    wait_building(slot, page);
    ASSERT_EQ(work_files.record[0].state, work_being_built);
    ASSERT_GT(work_files.record[0].rows_consumed, 0);
    EXPECT_EQ(work_file_ready(0, 2, 2), 0);
    std::vector<int> first_finished;
    host_.on_tone = [&] {
        first_finished.push_back(work_files.record[1].state == work_finished ? 1 : 0);
    };
    build_all(slot, page);
    ASSERT_EQ(first_finished.size(), 2u);
    EXPECT_EQ(first_finished[0], 1);
    EXPECT_EQ(copy_of(0), reduced_copy(s, 3));
    EXPECT_EQ(copy_of(1), reduced_copy(s, 2));
    work_files_end();
}

class WorkFileInterrupted : public WorkFileTest,
                            public testing::WithParamInterface<std::tuple<long, unsigned>> {};

// Keys typed while building cut it short after the current output row; the
// next wait goes on where the last stopped. (The first two polls of a wait
// come before the first row: after 3 polls each wait builds one row.) Between the waits the viewer
// moves the decoder about, and each wait gives it back where it stood. The copies come out as from
// one uninterrupted build.
TEST_P(WorkFileInterrupted, resumes_where_it_stopped_and_gives_the_decoder_back) {
    const auto [polls, memory_kb] = GetParam();
    reset(memory_kb);
    const BitPage bits = test_page(1728, 500, 6);
    const StoredPage s = stored(bits);
    const int slot = open_dcx({bits});
    const Shown page = show_page(slot, 0);
    work_files_begin();
    work_file_ready(0, 3, 3);
    host_.key_after_polls = polls;
    int waits = 0;
    uint8_t row[page_row_buffer_size + 8];
    int16_t viewer_row = 0;
    while (work_files.record[0].state != work_finished ||
           work_files.record[1].state != work_finished) {
        ASSERT_LT(++waits, 5000) << "the build makes no progress";
        // The viewer reads a few rows of its own, then waits.
        for (int i = 0; i < waits % 4; ++i) {
            std::memset(row, 0, sizeof row);
            read_page_row(slot, row, int16_t(s.bytes_per_row * 8), 0);
            ++viewer_row;
        }
        int32_t before = 0, after = 0;
        int16_t index_before = 0, index_after = 0;
        tell_page_row(slot, &before);
        page_row_index(&index_before);
        EXPECT_EQ(host_.tones, int(work_files.record[0].state == work_finished) +
                                   int(work_files.record[1].state == work_finished));
        wait_building(slot, page);
        tell_page_row(slot, &after);
        page_row_index(&index_after);
        ASSERT_EQ(after, before) << waits;
        ASSERT_EQ(index_after, index_before) << waits;
        // The next row the viewer reads is its own next row.
        if (viewer_row < s.rows) {
            std::memset(row, 0, sizeof row);
            read_page_row(slot, row, int16_t(s.bytes_per_row * 8), 0);
            ASSERT_EQ(std::memcmp(row, &s.data[size_t(viewer_row) * size_t(s.bytes_per_row)],
                                  size_t(s.bytes_per_row)),
                      0)
                << waits;
            ++viewer_row;
        }
    }
    EXPECT_GT(waits, 2);
    EXPECT_EQ(host_.tones, 2);
    const std::vector<uint8_t> zero = copy_of(0), one = copy_of(1);
    work_files_end();

    // The same page built without a key in between.
    reset(memory_kb);
    const int again = open_dcx({bits});
    const Shown shown = show_page(again, 0);
    work_files_begin();
    work_file_ready(0, 3, 3);
    build_all(again, shown);
    EXPECT_EQ(zero, copy_of(0));
    EXPECT_EQ(one, copy_of(1));
    EXPECT_EQ(zero, reduced_copy(s, 3));
    EXPECT_EQ(one, reduced_copy(s, 2));
    work_files_end();
}

INSTANTIATE_TEST_SUITE_P(Keys, WorkFileInterrupted,
                         testing::Combine(testing::Values(3L, 4L, 7L, 60L),
                                          testing::Values(512u, 0u)),
                         [](const auto& info) {
                             return "after_" + std::to_string(std::get<0>(info.param)) + "_polls" +
                                    (std::get<1>(info.param) == 0 ? "_disk" : "_memory");
                         });

class WorkFilePages : public WorkFileTest {};

// Another page: both records are released and reset for it, and the copies
// built then are of the new page, also when the old ones were unfinished.
TEST_F(WorkFilePages, changing_page_resets_both_records_for_the_new_page) {
    for (long polls : {0L, 25L}) {
        reset(0);
        const BitPage p0 = test_page(1728, 300, 1), p1 = test_page(1728, 300, 2);
        const int slot = open_dcx({p0, p1});
        Shown page = show_page(slot, 0);
        work_files_begin();
        work_file_ready(0, 3, 3);
        host_.key_after_polls = polls;
        wait_building(slot, page);
        EXPECT_EQ(work_files.record[0].page, 0);
        if (polls != 0) {
            EXPECT_EQ(work_files.record[0].state, work_being_built);
        }

        page = show_page(slot, 1);
        EXPECT_EQ(work_file_ready(1, 3, 3), 0);
        EXPECT_EQ(work_files.build_wanted, 1);
        EXPECT_EQ(work_files.record[0].handle, -1); // the copy in use is closed at once
        build_all(slot, page);
        for (int16_t index : {0, 1}) {
            EXPECT_EQ(work_files.record[index].page, 1) << polls;
            EXPECT_EQ(work_files.record[index].state, work_finished) << polls;
        }
        EXPECT_EQ(copy_of(0), reduced_copy(stored(p1), 3)) << polls;
        EXPECT_EQ(copy_of(1), reduced_copy(stored(p1), 2)) << polls;
        EXPECT_EQ(read_host_file(path("tmp0.dat")), reduced_copy(stored(p1), 3)) << polls;
        EXPECT_EQ(work_file_ready(1, 3, 3), 1);
        work_files_end();
    }
}

// Another page shown at factor 1 builds nothing, whether the copies of the
// page before are finished or still under way: they stay that page's, as
// they were, and the page before is still the current one.
TEST_F(WorkFilePages, a_page_shown_at_factor_1_builds_nothing_and_leaves_the_copies) {
    for (long polls : {0L, 25L}) {
        reset(0);
        const BitPage p0 = test_page(1728, 300, 1), p1 = test_page(1728, 300, 2);
        const int slot = open_dcx({p0, p1});
        Shown page = show_page(slot, 0);
        work_files_begin();
        work_file_ready(0, 3, 3);
        host_.key_after_polls = polls;
        wait_building(slot, page);
        const WorkRecord before[2] = {work_files.record[0], work_files.record[1]};
        const int tones = host_.tones;

        page = show_page(slot, 1);
        EXPECT_EQ(work_file_ready(1, 1, 1), 0);
        build_all(slot, page);
        EXPECT_EQ(host_.tones, tones) << polls;
        EXPECT_EQ(work_files.current_page, 0) << polls;
        for (int16_t index : {0, 1}) {
            const WorkRecord& r = work_files.record[index];
            EXPECT_EQ(r.page, before[index].page) << polls;
            EXPECT_EQ(r.state, before[index].state) << polls;
            EXPECT_EQ(r.rows_consumed, before[index].rows_consumed) << polls;
        }
        if (polls == 0) {
            // Back on the first page, its copies serve at once.
            page = show_page(slot, 0);
            EXPECT_EQ(work_file_ready(0, 3, 3), 1);
            EXPECT_EQ(copy_of(0), reduced_copy(stored(p0), 3));
        }
        work_files_end();
    }
}

// The viewer pages on at a factor without a copy (1) while the copies of the
// first page are still being built, and comes back. The copies built meanwhile
// are of the page whose rows they were built from, never shown as another's.
TEST_F(WorkFilePages, copies_built_while_at_factor_1_belong_to_the_page_they_come_from) {
    const BitPage p0 = test_page(1728, 300, 1), p1 = test_page(1728, 300, 2);
    const int slot = open_dcx({p0, p1});
    Shown page = show_page(slot, 0);
    work_files_begin();
    work_file_ready(0, 3, 3);
    host_.key_after_polls = 30;
    wait_building(slot, page); // copy 0 of page 0 under way
    page = show_page(slot, 1);
    EXPECT_EQ(work_file_ready(1, 1, 1), 0);
    build_all(slot, page); // everything there is to build now
    page = show_page(slot, 0);
    EXPECT_EQ(work_file_ready(0, 1, 1), 0);
    host_.key_after_polls = 1; // a key typed ahead: no building
    wait_building(slot, page);
    for (int16_t f : {2, 3}) {
        if (work_file_ready(0, f, f)) {
            const int16_t index = work_file_for_factor(f);
            EXPECT_EQ(copy_of(index), reduced_copy(stored(p0), work_file_factor(index))) << f;
        }
    }
    build_all(slot, page);
    ASSERT_EQ(work_file_ready(0, 2, 2), 1);
    EXPECT_EQ(copy_of(1), reduced_copy(stored(p0), 2));
    ASSERT_EQ(work_file_ready(0, 3, 3), 1);
    EXPECT_EQ(copy_of(0), reduced_copy(stored(p0), 3));
    work_files_end();
}

} // namespace

namespace {

// The second copy of a page is made from the page rows the first copy's build
// read: it must come out as the same copy built first, by decoding the page,
// for either order and whatever the page's rows and width. Pages of 300 to
// 305 rows give every remainder by 2 and by 3; a page whose data stops
// early gets all-ink rows past its data; a page of 5000 rows has a copy by 2
// too big to be kept aside, so both copies are decoded.
class WorkFileSecondCopy : public WorkFileTest {
  protected:
    struct Copies {
        std::vector<uint8_t> zero, one;
    };
    // Both copies, the one for `factor` built first.
    Copies build_both(const std::vector<uint8_t>& dcx, int16_t factor) {
        reset(512);
        write_bytes(path("cut.dcx"), dcx);
        const int slot = slot_open(path("cut.dcx").c_str(), 0);
        EXPECT_GE(slot, 0);
        const Shown page = show_page(slot, 0);
        work_files_begin();
        work_file_ready(0, factor, factor);
        build_all(slot, page);
        EXPECT_EQ(host_.tones, 2);
        Copies c{copy_of(0), copy_of(1)};
        work_files_end();
        slot_close(slot);
        return c;
    }
};

TEST_F(WorkFileSecondCopy, is_the_copy_its_own_build_makes) {
    struct Case {
        int width, height;
        double kept;  // share of the file kept; the rest is cut off
    };
    const Case cases[] = {{1728, 300, 1},   {1728, 301, 1}, {1728, 302, 1}, {1728, 303, 1},
                          {1728, 304, 1},   {1728, 305, 1}, {100, 37, 1},   {16, 5, 1},
                          {1728, 301, 0.6}, {1728, 5000, 1}};
    for (const Case& c : cases) {
        const BitPage bits = test_page(c.width, c.height, uint32_t(c.height));
        std::vector<uint8_t> dcx;
        std::string error;
        ASSERT_TRUE(encode_dcx({bits}, &dcx, &error)) << error;
        dcx.resize(size_t(double(dcx.size()) * c.kept));
        const Copies by_3_first = build_both(dcx, 3), by_2_first = build_both(dcx, 2);
        const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height) +
                                 " kept " + std::to_string(c.kept);
        EXPECT_EQ(by_3_first.zero, by_2_first.zero) << name;
        EXPECT_EQ(by_3_first.one, by_2_first.one) << name;
        ASSERT_FALSE(by_3_first.zero.empty()) << name;
        if (c.kept == 1) {
            EXPECT_EQ(by_3_first.zero, reduced_copy(stored(bits), 3)) << name;
            EXPECT_EQ(by_3_first.one, reduced_copy(stored(bits), 2)) << name;
        }
    }
}

// The second copy is written without decoding the page again: once the first
// is finished, the page's rows in the file are overwritten, and the second
// copy still shows the page as it was read. (A copy too big to be kept aside
// is decoded, and shows the new rows.)
TEST_F(WorkFileSecondCopy, is_written_from_the_rows_the_first_build_read) {
    for (const int height : {2287, 5000}) {
        reset(512);
        const BitPage bits = test_page(1728, height, 4);
        const StoredPage s = stored(bits);
        const int slot = open_dcx({bits});
        const Shown page = show_page(slot, 0);
        work_files_begin();
        work_file_ready(0, 3, 3);
        host_.on_tone = [&] {
            if (work_files.record[1].state == work_finished) return;
            // The page's data becomes zero bytes, which decode as other rows.
            std::fstream f(path("pages.dcx"), std::ios::binary | std::ios::in | std::ios::out);
            f.seekp(page.start);
            const std::vector<char> zeros(size_t(s.bytes_per_row) * size_t(s.rows), 0);
            f.write(zeros.data(), std::streamsize(zeros.size()));
        };
        build_all(slot, page);
        EXPECT_EQ(copy_of(0), reduced_copy(s, 3)) << height;
        if (height == 2287) {
            EXPECT_EQ(copy_of(1), reduced_copy(s, 2)) << height;
        } else {
            EXPECT_NE(copy_of(1), reduced_copy(s, 2)) << height;
        }
        work_files_end();
    }
}

} // namespace
