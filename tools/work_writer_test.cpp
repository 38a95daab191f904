// Work files from 1-bit pages, and the workmake program.
#include "tools/work_writer.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "hosts/spawn_for_tests.h"

namespace {

// Builds a blank page and sets the listed (x, y) pixels to ink. Coordinates are not checked, so
// they must lie inside the page; a zero width or height gives an empty ink array.
BitPage page_of(int width, int height, const std::vector<std::pair<int, int>>& ink) {
    BitPage page;
    page.width = width;
    page.height = height;
    page.ink.assign(size_t(width) * size_t(height), 0);
    for (const auto& [x, y] : ink)
        page.ink[size_t(y) * size_t(width) + size_t(x)] = 1;
    return page;
}

// Compares every byte, so header order, low byte first, and bit order are all pinned. Pixel 9 of
// row 0 lands in the second byte as 0x40, and pixel 4 of row 1 gives 0x80 >> 4 = 0x08.
TEST(WorkWriter, a_page_becomes_the_header_and_its_rows_with_ink_as_1) {
    // 10 x 2: ink at (0,0), (9,0) and (4,1); rows of 2 bytes, the 6 bits
    // behind the width paper.
    std::vector<uint8_t> out;
    std::string error;
    ASSERT_TRUE(encode_work_file(page_of(10, 2, {{0, 0}, {9, 0}, {4, 1}}), &out, &error)) << error;
    const std::vector<uint8_t> want = {
        'w',  'o',  'r', 'k', 'f', 'i', 'l', 'e', // tag
        2,    0,                                  // bytes per row
        2,    0,                                  // rows
        1,                                        // last byte
        0x80, 0x40,                               // row 0
        0x08, 0x00,                               // row 1
    };
    EXPECT_EQ(out, want);
}

// Pairs each limit with the first size beyond it, and tries zero in either direction. The page is
// built at full size even for the refused cases.
TEST(WorkWriter, pages_a_work_file_cannot_hold_are_refused_with_a_reason) {
    const struct {
        int width, height;
        bool fits;
    } cases[] = {{2400, 1, true},   {2401, 1, false}, {1, 32767, true},
                 {1, 32768, false}, {0, 5, false},    {5, 0, false}};
    for (const auto& c : cases) {
        BitPage page = page_of(c.width, c.height, {});
        std::vector<uint8_t> out;
        std::string error;
        EXPECT_EQ(encode_work_file(page, &out, &error), c.fits) << c.width << "x" << c.height;
        if (c.fits) {
            EXPECT_EQ(out.size(), 13 + size_t((c.width + 7) / 8) * size_t(c.height));
        } else {
            EXPECT_FALSE(error.empty());
        }
    }
}

// Runs the built workmake program in a temporary directory made afresh for each test and removed
// afterwards with whatever the run wrote.
class Workmake : public testing::Test {
  protected:
    void SetUp() override {
        // This must be a writable array, because mkdtemp replaces the X characters in place with
        // the name it made.
        char pattern[] = "/tmp/workmake_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    pc::ProgramRun workmake(const std::vector<std::string>& args) {
        return pc::run_program_file(NX_BIN_DIR "/workmake", args, dir);
    }
    std::string dir;
};

TEST_F(Workmake, writes_the_work_file_of_a_pbm_image) {
    {
        // The inner block closes the stream, so the image is fully on disk before the program
        // reads it.
        std::ofstream pbm(dir + "/page.pbm");
        pbm << "P1\n# a 10 x 2 page\n10 2\n1 0 0 0 0 0 0 0 0 1\n0 0 0 0 1 0 0 0 0 0\n";
    }
    const pc::ProgramRun run = workmake({dir + "/view.dat", dir + "/page.pbm"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string bytes = pc::read_whole_file(dir + "/view.dat");
    // The length 17 (13 header bytes and 2 rows of 2) is given explicitly, since the literal
    // contains zero bytes that would otherwise end the string early.
    EXPECT_EQ(bytes, std::string("workfile\x02\x00\x02\x00\x01\x80\x40\x08\x00", 17));
}

TEST_F(Workmake, refuses_a_missing_image_with_status_1_and_wrong_arguments_with_status_2) {
    EXPECT_EQ(workmake({dir + "/view.dat", dir + "/none.pbm"}).status, 1);
    // A failed run must not leave an output file behind.
    EXPECT_FALSE(std::filesystem::exists(dir + "/view.dat"));
    EXPECT_EQ(workmake({dir + "/view.dat"}).status, 2);
    // The image is missing here too, so status 2 instead of 1 shows that the threshold is judged
    // before the image is opened.
    EXPECT_EQ(workmake({"--threshold=0", dir + "/view.dat", dir + "/none.pbm"}).status, 2);
    // A value has to be joined with "=": the next word is not taken as the threshold.
    EXPECT_EQ(workmake({"--threshold", dir + "/view.dat", dir + "/none.pbm"}).status, 2);
    const pc::ProgramRun help = workmake({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: workmake"), std::string::npos);
}

} // namespace
