// nxview on work files, run as a user runs it: headless, keys from a script,
// a screenshot at every wait. Each screenshot's view must equal the view
// worked out from the stored image alone (see view_model_test_support.h).
#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "font/font8x12.h"
#include "hosts/spawn_for_tests.h"
#include "pageviewer/view_model_test_support.h"
#include "pc/machine.h"

namespace {

namespace fs = std::filesystem;

struct ScreenCase {
    const char* adapter;
    int width, height; // of the viewer's graphics screen
};

const ScreenCase vga{"vga", 640, 480};
const ScreenCase cga{"cga", 640, 200};
const ScreenCase hercules{"hercules", 720, 348};

class SingleImageRun : public testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/nxview_single_image_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string at(const std::string& name) const { return dir + "/" + name; }

    // nxview on the file with the keys; one screenshot per wait.
    pc::ProgramRun view(const ScreenCase& screen, const std::string& file, const std::string& keys,
                        const std::vector<std::string>& more = {}) {
        std::vector<std::string> args = {"--display=headless",
                                         std::string("--adapter=") + screen.adapter,
                                         "--keys=" + keys, "--screenshot=" + at("shot%d.png")};
        args.insert(args.end(), more.begin(), more.end());
        args.push_back(file);
        return pc::run_program_file(NX_BIN_DIR "/nxview", args, dir);
    }
    bool shot(int n, pc::Frame* frame) {
        return pc::read_png_frame(at("shot" + std::to_string(n) + ".png"), frame);
    }
    int shot_count() const {
        int n = 0;
        while (fs::exists(dir + "/shot" + std::to_string(n) + ".png"))
            ++n;
        return n;
    }
    std::string work_file(const view_model::Image& img) {
        const std::string path = at("page.dat");
        view_model::write_file(path, view_model::work_file(img));
        return path;
    }

    // Runs the keys and compares every screenshot with the view the keys
    // should have brought.
    void check_every_shot(const ScreenCase& screen, const view_model::Image& img,
                          const std::string& keys, const std::vector<std::string>& more = {}) {
        const int vw = screen.width - 8, vh = screen.height - 19;
        const pc::ProgramRun run = view(screen, work_file(img), keys, more);
        ASSERT_EQ(run.status, 0) << run.err;
        const std::vector<view_model::Expected> states =
            view_model::expected_states(keys, img.width(), img.rows, vw, vh);
        // One wait per key, and the one that typed the closing Esc.
        ASSERT_EQ(shot_count(), int(states.size())) << run.err;
        const std::vector<view_model::Oriented> oriented = {{img, 0}, {img, 1}, {img, 2}, {img, 3}};
        for (size_t i = 0; i < states.size(); ++i) {
            const view_model::Expected& e = states[i];
            pc::Frame frame;
            ASSERT_TRUE(shot(int(i), &frame));
            ASSERT_EQ(int(frame.width), screen.width);
            ASSERT_EQ(int(frame.height), screen.height);
            const auto want = view_model::expected_view(
                oriented[size_t(e.orientation)], e.orientation, e.factor, e.row, e.column, vw, vh);
            EXPECT_TRUE(view_model::same_view(want, view_model::frame_view(frame, vw, vh), vw))
                << screen.adapter << ", screenshot " << i << ": orientation " << e.orientation
                << ", factor " << e.factor << ", scroll " << e.row << "," << e.column;
        }
    }

    std::string dir;
};

TEST_F(SingleImageRun, every_factor_and_orientation_of_a_small_image_on_vga_cga_and_hercules) {
    const view_model::Image img = view_model::test_image(25, 100, 11); // 200 x 100
    for (const ScreenCase& screen : {vga, cga, hercules}) {
        check_every_shot(screen, img, view_model::every_view_keys);
    }
}

TEST_F(SingleImageRun, every_factor_and_orientation_of_a_1728_by_2287_page_on_vga_and_cga) {
    const view_model::Image img = view_model::test_image(216, 2287, 12);
    for (const ScreenCase& screen : {vga, cga}) {
        check_every_shot(screen, img, view_model::every_view_keys);
    }
}

TEST_F(SingleImageRun, without_memory_for_virtual_files_the_page_is_shown_from_disk) {
    const view_model::Image img = view_model::test_image(216, 2287, 13);
    check_every_shot(vga, img, "F4,2,Down*3,Right*2,F5,8,End", {"--memory=0"});
}

TEST_F(SingleImageRun, a_typed_ahead_key_cuts_the_painting_after_its_first_line) {
    // F1 typed ahead while factor 2 is being painted: the help box's wait
    // shows row 0 at factor 2 and, outside the box, factor 1 in the rows
    // the painting did not reach.
    const view_model::Image img = view_model::test_image(216, 2287, 14);
    const int vw = 632, vh = 461;
    const pc::ProgramRun run = view(vga, work_file(img), "2,!F1");
    ASSERT_EQ(run.status, 0) << run.err;
    pc::Frame frame;
    ASSERT_TRUE(shot(1, &frame));
    const view_model::Oriented upright(img, 0);
    const auto seen = view_model::frame_view(frame, vw, vh);
    EXPECT_TRUE(view_model::same_view(view_model::expected_view(upright, 0, 2, 0, 0, vw, vh), seen,
                                      vw, 0, 0));
    const auto old_view = view_model::expected_view(upright, 0, 1, 0, 0, vw, vh);
    // The box and its frame lie in text rows 2 to 21, pixel rows 24 to 263.
    EXPECT_TRUE(view_model::same_view(old_view, seen, vw, 1, 23));
    EXPECT_TRUE(view_model::same_view(old_view, seen, vw, 264, vh - 1));
}

TEST_F(SingleImageRun, a_key_without_meaning_after_a_cut_painting_paints_the_whole_view) {
    const view_model::Image img = view_model::test_image(216, 2287, 15);
    const int vw = 632, vh = 461;
    const pc::ProgramRun run = view(vga, work_file(img), "2,!x");
    ASSERT_EQ(run.status, 0) << run.err;
    // x was waiting, so no wait came between Down's painting and x.
    ASSERT_EQ(shot_count(), 2);
    pc::Frame frame;
    ASSERT_TRUE(shot(1, &frame));
    EXPECT_TRUE(view_model::same_view(
        view_model::expected_view(view_model::Oriented(img, 0), 0, 2, 0, 0, vw, vh),
        view_model::frame_view(frame, vw, vh), vw));
}

TEST_F(SingleImageRun, esc_typed_while_painting_ends_the_viewer_without_another_wait) {
    const view_model::Image img = view_model::test_image(216, 2287, 16);
    const pc::ProgramRun run = view(vga, work_file(img), "2,!Esc", {"--trace=" + at("trace.txt")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(shot_count(), 1);
    const std::string trace = pc::read_whole_file(at("trace.txt"));
    size_t waits = 0;
    for (size_t p = trace.find("key wait"); p != std::string::npos;
         p = trace.find("key wait", p + 1)) {
        ++waits;
    }
    EXPECT_EQ(waits, 1u) << trace;
}

// Whether the text stands on row 24 of a VGA 640 x 480 screen in black on
// green, as the message line draws it.
testing::AssertionResult message_row_shows(const pc::Frame& frame, const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t* glyph = font_glyph(uint8_t(text[i]));
        for (int r = 0; r < font_cell_height; ++r) {
            for (int b = 0; b < 8; ++b) {
                const size_t x = i * 8 + size_t(b), y = size_t(24 * font_cell_height + r);
                const uint8_t* p = &frame.rgb[(y * frame.width + x) * 3];
                const bool ink = (glyph[r] >> (7 - b)) & 1;
                const bool black = p[0] == 0 && p[1] == 0 && p[2] == 0;
                const bool green = p[0] == 0 && p[1] == 0xAA && p[2] == 0;
                if (ink ? !black : !green) {
                    return testing::AssertionFailure()
                           << "character " << i << " ('" << text[i] << "') differs at row " << r;
                }
            }
        }
    }
    return testing::AssertionSuccess();
}

TEST_F(SingleImageRun, a_file_that_is_no_work_file_is_refused_on_the_message_line) {
    const std::string path = at("notes.txt");
    view_model::write_file(path, {'W', 'O', 'R', 'K', 'F', 'I', 'L', 'E', 10, 0, 10, 0, 1});
    const pc::ProgramRun run = view(vga, path, "");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(shot_count(), 1);
    pc::Frame frame;
    ASSERT_TRUE(shot(0, &frame));
    ASSERT_EQ(frame.width, 640u);
    EXPECT_TRUE(message_row_shows(frame, "image too large, or unrecognizable"));
}

} // namespace

namespace {

// The status line under the view holds "Press F1 for Help." in the font,
// glyphs one row below its top line and one pixel in, on every screen: it
// is what tells a user where the keys are.
TEST_F(SingleImageRun, the_status_line_tells_where_help_is_on_every_screen) {
    const view_model::Image img = view_model::test_image(25, 100, 15);
    const char text[] = "Press F1 for Help.";
    for (const ScreenCase& screen : {vga, cga, hercules}) {
        SCOPED_TRACE(screen.adapter);
        const pc::ProgramRun run = view(screen, work_file(img), "Esc");
        ASSERT_EQ(run.status, 0) << run.err;
        pc::Frame frame;
        ASSERT_TRUE(shot(0, &frame));
        const int top = screen.height - 19 + 7 + 1;
        auto at = [&](int x, int y) {
            const uint8_t* p = &frame.rgb[(size_t(y) * frame.width + size_t(x)) * 3];
            return (p[0] << 16) | (p[1] << 8) | p[2];
        };
        const int paper = at(0, top);   // column 0 lies left of the first glyph
        int wrong = 0;
        for (int k = 0; text[k] != '\0'; ++k) {
            const uint8_t* glyph = font_glyph(uint8_t(text[k]));
            for (int gy = 0; gy < 12 && top + gy < screen.height; ++gy) {
                for (int gx = 0; gx < 8; ++gx) {
                    const bool ink = (glyph[gy] >> (7 - gx)) & 1;
                    if ((at(1 + k * 8 + gx, top + gy) != paper) != ink) ++wrong;
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

}  // namespace
