// The single-image viewer run in this process on the emulated PC: what it
// paints at every factor and orientation, its scrolling rules, painting cut
// short by a typed-ahead key, its messages and its help box.
#include "fileaccess/vfile_table_state.h"
#include "pageviewer/single_image_viewer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fileaccess/vfile.h"
#include "pageviewer/single_image_test_support.h"
#include "pageviewer/view_geometry_state.h"
#include "pageviewer/view_model_test_support.h"
#include "pageviewer/work_header.h"
#include "screen/box.h"

namespace {

using single_image_test::Screen;
using single_image_test::ScriptHost;
using single_image_test::TempDir;
using single_image_test::use_screen;
using view_model::every_view_keys;
using view_model::expand;
using view_model::Expected;

// The pixel width in each name is bytes_per_row times 8, as in 61 * 8 = 488. The name ends up in
// the name of the test, so it keeps to letters, digits and underscores.
struct ImageCase {
    const char* name;
    int bytes_per_row;
    int rows;
};

const ImageCase image_cases[] = {
    {"small_200x100", 25, 100},    // narrower and shorter than every view
    {"medium_488x475", 61, 475},   // taller than one view, not than two
    {"page_1728x2287", 216, 2287}, // much larger than the view
};

// Runs one viewer session for each pair of screen and image. The machine is handed the address of
// the host member, so TearDown takes it back before the fixture is destroyed.
class EveryView : public testing::TestWithParam<std::tuple<Screen, ImageCase>> {
  protected:
    void TearDown() override { pc::set_host(nullptr); }
    ScriptHost host;
    TempDir dir;
};

// Replays one long key script and, at the waits, compares the rendered screen with a picture
// computed by the model from the stored pixels. The hook runs after the viewer has painted and
// before the next key is typed, so the first wait shows the starting view and each later one the
// result of the key before it.
TEST_P(EveryView, each_screen_shows_the_or_of_its_block_of_stored_pixels) {
    const auto [screen, image] = GetParam();
    use_screen(screen);
    pc::set_host(&host);
    const view_model::Image img = view_model::test_image(image.bytes_per_row, image.rows, 7);
    const std::string path = dir.at("view.dat");
    view_model::write_file(path, view_model::work_file(img));
    // The view is smaller than the screen by 8 pixels across and 19 lines down: 632 x 181 on CGA,
    // 632 x 461 on VGA and 712 x 329 on Hercules.
    const int vw = display.screen_width - 8, vh = display.screen_height - 19;
    // The index is the orientation number, so the callback can pick the turned image directly by
    // e.orientation.
    const std::vector<view_model::Oriented> oriented = {{img, 0}, {img, 1}, {img, 2}, {img, 3}};

    // The expanded list is used only to name the key in a failure message; the host gets the
    // unexpanded script.
    const std::vector<std::string> keys = expand(every_view_keys);
    host.script(every_view_keys);
    const std::vector<Expected> expected =
        view_model::expected_states(every_view_keys, img.width(), img.rows, vw, vh);
    int checked = 0;
    host.on_wait = [&] {
        // The host counts the wait before it calls the hook, so waits is 1 at the first wait and
        // the index starts at 0.
        const size_t at = size_t(host.waits - 1);
        if (at >= expected.size()) return;
        const Expected& e = expected[at];
        pc::Frame frame;
        pc::render_frame(&frame);
        const auto want = view_model::expected_view(oriented[size_t(e.orientation)], e.orientation,
                                                    e.factor, e.row, e.column, vw, vh);
        EXPECT_TRUE(view_model::same_view(want, view_model::frame_view(frame, vw, vh), vw))
            << "after " << (at == 0 ? std::string("the start") : keys[at - 1]) << " (key " << at
            << "): orientation " << e.orientation << ", factor " << e.factor << ", scroll " << e.row
            << "," << e.column;
        // The position is checked apart from the picture, because different positions can look the
        // same where the image has no distinguishing pixels.
        EXPECT_EQ(view_geometry.scroll_row, e.row) << "key " << at;
        EXPECT_EQ(view_geometry.scroll_column, e.column) << "key " << at;
        ++checked;
    };
    single_image_viewer(path.c_str(), 1, 1);
    // Without this count a viewer that ended early would pass, since the comparisons happen only
    // inside the callback.
    EXPECT_EQ(checked, int(expected.size()));
}

INSTANTIATE_TEST_SUITE_P(
    ScreensAndImages, EveryView,
    testing::Combine(testing::Values(Screen::cga, Screen::vga, Screen::hercules),
                     testing::ValuesIn(image_cases)),
    [](const testing::TestParamInfo<EveryView::ParamType>& info) {
        // Gives names such as cga_small_200x100, one for each of the nine combinations.
        return std::string(single_image_test::screen_name(std::get<0>(info.param))) + "_" +
               std::get<1>(info.param).name;
    });

// Starts on the CGA screen with a fresh directory. A test either calls run, which records the
// state at each wait in seen, or sets its own on_wait and calls the viewer directly, because run
// replaces that hook.
class SingleImageViewer : public testing::Test {
  protected:
    void SetUp() override { use_screen(Screen::cga); }
    // Both the host and the text writer are set outside the fixture, so they are withdrawn here
    // and do not reach into the next test.
    void TearDown() override {
        pc::set_host(nullptr);
        set_text_writer(nullptr);
    }
    // Also leaves the generated image in img, so a test that builds a model view from img has to
    // call this first. A second call with the same name replaces the file.
    std::string image_file(int bytes_per_row, int rows, const char* name = "view.dat") {
        img = view_model::test_image(bytes_per_row, rows, 3);
        const std::string path = dir.at(name);
        view_model::write_file(path, view_model::work_file(img));
        return path;
    }
    // Runs the viewer and keeps the scroll position and factors of each wait.
    void run(const std::string& path) {
        // Entry 0 is the state before any key and entry n the state after n keys. The first member
        // is filled with 0 and is not compared by the tests that use seen.
        host.on_wait = [this] {
            seen.push_back({0, view_geometry.vertical_factor, view_geometry.scroll_row,
                            view_geometry.scroll_column});
        };
        pc::set_host(&host);
        single_image_viewer(path.c_str(), 1, 1);
    }
    ScriptHost host;
    TempDir dir;
    view_model::Image img;
    std::vector<Expected> seen;
};

// With a 632 x 181 view, a plain step is a twentieth of the covered part, rounded down: 181 / 20 =
// 9 rows, 632 / 20 = 31 columns, and 543 / 20 = 27 rows at factor 3. The last position is the
// image size less the covered part, so End at factor 2 gives 2000 - 362 = 1638. At factor 8 the
// view covers 1448 rows, which pulls position 1819 back to 552.
struct ScrollCase {
    const char* what;
    int bytes_per_row, rows;
    const char* keys;
    int factor, row, column; // at the last wait
};

// On the CGA screen: a 632 x 181 view.
const ScrollCase scroll_cases[] = {
    {"End at factor 2 on 2000 rows", 216, 2000, "2,End", 2, 1638, 0},
    {"Down at factor 1 moves a twentieth", 216, 2000, "Down", 1, 9, 0},
    {"Shift+Down moves a screen", 216, 2000, "Shift+Down", 1, 181, 0},
    {"PgDn moves a screen", 216, 2000, "PgDn", 1, 181, 0},
    {"Down at factor 3 moves 27", 216, 2000, "3,Down", 3, 27, 0},
    {"Up, PgUp, Shift+Up back", 216, 2000, "PgDn*3,Up,PgUp,Shift+Up", 1, 543 - 9 - 362, 0},
    {"Right and Shift+Right", 216, 2000, "Right*2,Shift+Right", 1, 0, 62 + 632},
    {"Left", 216, 2000, "Shift+Right,Left", 1, 0, 632 - 31},
    {"Home", 216, 2000, "Down*3,Right*2,Home", 1, 0, 0},
    {"Ctrl+Home", 216, 2000, "PgDn,Right,Ctrl+Home", 1, 0, 0},
    {"Ctrl+End", 216, 2000, "Ctrl+End", 1, 2000 - 181, 0},
    {"clamped at the top and left", 216, 2000, "Up,Left,PgUp,Shift+Left", 1, 0, 0},
    {"clamped at the bottom and right", 216, 2000, "PgDn*20,Right*50", 1, 2000 - 181, 1728 - 632},
    {"End on an image shorter than the view", 25, 100, "End,PgDn,Right", 1, 0, 0},
    {"a factor key keeps the position, clamped", 216, 2000, "Ctrl+End,8", 8, 2000 - 1448, 0},
    {"F4 on 1728 x 1100 goes to the top left", 216, 1100, "Down*3,Right*3,F4", 1, 0, 0},
};

TEST_F(SingleImageViewer, scrolling_follows_the_steps_and_stays_within_the_image) {
    for (const ScrollCase& c : scroll_cases) {
        use_screen(Screen::cga);
        seen.clear();
        // A new host starts with no waits and no Esc keys counted; script() resets only the keys
        // and the place in them.
        host = ScriptHost{};
        host.script(c.keys);
        run(image_file(c.bytes_per_row, c.rows));
        // There must be at least the starting state and the state after one key; otherwise back()
        // would show a position no key had led to.
        ASSERT_GE(seen.size(), 2u) << c.what;
        const Expected& last = seen.back(); // after the last key of the script
        EXPECT_EQ(last.factor, c.factor) << c.what;
        EXPECT_EQ(last.row, c.row) << c.what;
        EXPECT_EQ(last.column, c.column) << c.what;
    }
}

// A quarter turn swaps the sides, so 1728 x 1100 pixels become 1100 columns and 1728 rows.
TEST_F(SingleImageViewer, f4_on_1728_by_1100_makes_a_pane_of_1100_columns_and_1728_rows) {
    host.script("Down*3,Right*3,F4");
    Pane pane{};
    // Overwritten at each wait, so the copy left at the end is from the wait after F4, the last
    // key of the script.
    host.on_wait = [&] { pane = pane_table[0]; };
    pc::set_host(&host);
    single_image_viewer(image_file(216, 1100).c_str(), 1, 1);
    EXPECT_EQ(pane.columns, 1100);
    EXPECT_EQ(pane.rows, 1728);
    EXPECT_EQ(view_geometry.total_rows, 1728);
    EXPECT_EQ(view_geometry.pane_count, 1);
}

// The keys are added as character, scan code and shift state, so the same '2' can arrive with and
// without Shift. With Shift the viewer treats it as Shift+Down: two presses move 181 rows each, to
// 362.
TEST_F(SingleImageViewer, shift_with_the_digit_2_scrolls_a_screen_instead_of_choosing_factor_2) {
    host.add('2', 0x03, shift_left);
    host.add('2', 0x03, shift_right);
    host.add('2', 0x03, 0);
    run(image_file(216, 2000));
    // The start and the states after the three keys; at the fourth wait the script is used up and
    // the host types Esc.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[1].factor, 1);
    EXPECT_EQ(seen[1].row, 181);
    EXPECT_EQ(seen[2].factor, 1);
    EXPECT_EQ(seen[2].row, 362);
    EXPECT_EQ(seen[3].factor, 2); // without Shift the digit chooses the factor
    // The position survives the change of factor because 362 is below the new limit of 2000 - 2 *
    // 181 = 1638.
    EXPECT_EQ(seen[3].row, 362);
}

// The frame's view, and how often the viewer asked whether a key is waiting,
// counted from each wait.
struct PaintWatch {
    // Pushed at each wait, so entry 0 holds the polls of the first painting, before any key, and
    // entry 1 those between the first and the second wait.
    std::vector<long> polls_after_wait; // polls between wait i and wait i + 1
    pc::Frame at_second_poll;           // the screen when painting was cut short
    long polls_now = 0;
};

// The mark on the first x queues it together with Down, so it is already waiting when the painting
// for Down begins. It is then read without a wait of its own and, having no meaning, repaints
// because the last painting was cut short. The second x follows a complete painting and therefore
// paints nothing.
TEST_F(SingleImageViewer,
       a_typed_ahead_key_stops_painting_after_the_line_then_a_key_without_meaning_repaints) {
    const std::string path = image_file(216, 2000);
    const int vw = 632, vh = 181;
    const view_model::Oriented upright(img, 0);
    host.script("Down,!x,x,Esc");
    PaintWatch watch;
    host.on_wait = [&] {
        watch.polls_after_wait.push_back(watch.polls_now);
        watch.polls_now = 0;
    };
    host.on_poll = [&] {
        if (++watch.polls_now == 2 && watch.polls_after_wait.size() == 1) {
            pc::render_frame(&watch.at_second_poll);
        }
    };
    pc::set_host(&host);
    single_image_viewer(path.c_str(), 1, 1);
    // Wait 0 after the first painting (181 lines, one poll each, and one more
    // for the interruption test); wait 1 after Down: one line, the poll
    // after painting, the whole view again; wait 2 after the plain x: nothing
    // is painted.
    ASSERT_EQ(watch.polls_after_wait.size(), 3u);
    EXPECT_EQ(watch.polls_after_wait[0], vh + 1);
    // One line and its check for the cut painting, then 181 lines and a check for the full one:
    // 184 polls in all.
    EXPECT_EQ(watch.polls_after_wait[1], 1 + 1 + vh + 1);
    EXPECT_EQ(watch.polls_after_wait[2], 0);
    EXPECT_EQ(watch.polls_now, 0); // Esc ends the viewer without painting

    // When the typed-ahead key was seen, line 0 showed the new position and
    // the rest of the view still the old one.
    const auto old_view = view_model::expected_view(upright, 0, 1, 0, 0, vw, vh);
    // Down at factor 1 moves 181 / 20 = 9 rows.
    const auto new_view = view_model::expected_view(upright, 0, 1, 9, 0, vw, vh);
    const auto cut = view_model::frame_view(watch.at_second_poll, vw, vh);
    EXPECT_TRUE(view_model::same_view(new_view, cut, vw, 0, 0));
    EXPECT_TRUE(view_model::same_view(old_view, cut, vw, 1, vh - 1));
}

// Esc is queued with Down, so it is read straight after the cut painting. The loop tests the key
// before it paints again, which is why there is just one wait.
TEST_F(SingleImageViewer, esc_typed_while_painting_returns_without_another_painting) {
    host.script("Down,!Esc");
    long polls_after_first_wait = 0;
    // Clears the count of the first painting, so that after the return host.polls holds only what
    // followed the single wait.
    host.on_wait = [&] { host.polls = 0; };
    pc::set_host(&host);
    single_image_viewer(image_file(216, 2000).c_str(), 1, 1);
    polls_after_first_wait = host.polls;
    EXPECT_EQ(host.waits, 1);
    EXPECT_EQ(polls_after_first_wait, 2); // the one line, and the check after painting
}

// A turned view is painted column by column, so a waiting key stops it after one column instead of
// one line. The rest must be blank, without remains of the upright view.
TEST_F(SingleImageViewer, a_turned_view_cut_short_shows_its_one_column_on_a_cleared_view) {
    const std::string path = image_file(216, 2000);
    const int vw = 632, vh = 181;
    const view_model::Oriented turned(img, 1);
    host.script("F4,!x");
    pc::Frame cut_frame;
    long polls = 0;
    host.on_wait = [&] { polls = 0; };
    host.on_poll = [&] {
        if (++polls == 2 && host.waits == 1) pc::render_frame(&cut_frame);
    };
    pc::set_host(&host);
    single_image_viewer(path.c_str(), 1, 1);
    // An empty frame would mean that the second poll after the first wait never came.
    ASSERT_FALSE(cut_frame.rgb.empty());
    auto want = view_model::expected_view(turned, 1, 1, 0, 0, vw, vh);
    // Painting from the right edge: only column vw - 1 was drawn.
    for (int y = 0; y < vh; ++y) {
        // Blanks the expected picture except for its last column, x = 631.
        for (int x = 0; x < vw - 1; ++x)
            want[size_t(y) * vw + size_t(x)] = 0;
    }
    EXPECT_TRUE(view_model::same_view(want, view_model::frame_view(cut_frame, vw, vh), vw));
}

// Texts written on the message row.
std::string message_row_text;
// Passes each text on to the normal writer, so the screen still changes. Only text on the message
// row in the message attribute is kept, and a later one replaces an earlier one, so tests clear
// the string first.
void record_text(const char* text, int row, int col, int length, uint8_t attribute) {
    if (row == message_row() && attribute == message_attr) message_row_text.assign(text, size_t(length));
    put_text_display(text, row, col, length, attribute);
}

struct HeaderCase {
    const char* what;
    std::vector<uint8_t> bytes;
    bool valid;
};

// Builds the 13 header bytes: 8 of the tag, two 16-bit numbers with the low byte first, and the
// last byte. 300 is stored as 2C 01 and -1 as FF FF. The tag must have at least 8 characters.
std::vector<uint8_t> header(const char* tag, int bytes_per_row, int rows, int last) {
    std::vector<uint8_t> h(tag, tag + 8);
    h.push_back(uint8_t(bytes_per_row));
    h.push_back(uint8_t(bytes_per_row >> 8));
    h.push_back(uint8_t(rows));
    h.push_back(uint8_t(rows >> 8));
    h.push_back(uint8_t(last));
    return h;
}

// The header is taken by value, so the caller's copy stays as it was. The count is bytes per row
// times rows, as 300 * 2 = 600.
std::vector<uint8_t> with_rows(std::vector<uint8_t> h, int bytes) {
    h.resize(h.size() + size_t(bytes), 0x55);
    return h;
}

// The pairs sit on both sides of each limit: 300 bytes per row pass and 301 fail, a last byte of 8
// passes and 9 fails, zero rows pass and -1 fails.
std::vector<HeaderCase> header_cases() {
    std::vector<HeaderCase> cases = {
        {"300 bytes per row", with_rows(header("workfile", 300, 2, 1), 600), true},
        {"301 bytes per row", with_rows(header("workfile", 301, 2, 1), 602), false},
        {"0 bytes per row", header("workfile", 0, 2, 1), false},
        {"negative bytes per row", header("workfile", -8, 2, 1), false},
        {"last byte 8", with_rows(header("workfile", 10, 2, 8), 20), true},
        {"last byte 0", with_rows(header("workfile", 10, 2, 0), 20), true},
        {"last byte 9", with_rows(header("workfile", 10, 2, 9), 20), false},
        {"last byte 255", with_rows(header("workfile", 10, 2, 255), 20), false},
        {"upper-case tag", header("WORKFILE", 10, 2, 1), false},
        {"capitalised tag", header("Workfile", 10, 2, 1), false},
        {"negative row count", header("workfile", 10, -1, 1), false},
        {"no rows at all", header("workfile", 10, 0, 1), true},
        {"empty file", {}, false},
    };
    // Each round starts from the right tag and raises one letter, giving "xorkfile" first, so a
    // comparison that skips any of the eight bytes is noticed.
    for (int i = 0; i < 8; ++i) {
        char tag[9] = "workfile";
        tag[i] = char(tag[i] + 1);
        cases.push_back({"tag byte changed", header(tag, 10, 2, 1), false});
    }
    const std::vector<uint8_t> good = with_rows(header("workfile", 10, 2, 1), 20);
    // Lengths 1 to 12 all stop short of the 13-byte header; length 0 is the empty file above.
    for (int n = 1; n < 13; ++n) {
        cases.push_back(
            {"cut header", std::vector<uint8_t>(good.begin(), good.begin() + n), false});
    }
    return cases;
}

TEST_F(SingleImageViewer, header_checks_refuse_each_bad_header_with_the_message) {
    for (const HeaderCase& c : header_cases()) {
        use_screen(Screen::vga);
        // Every case uses up at least one Esc typed by the host, which aborts after more than 20.
        // With 33 cases a shared host would reach that limit.
        host = ScriptHost{};
        message_row_text.clear();
        set_text_writer(record_text);
        const std::string path = dir.at("head.dat");
        view_model::write_file(path, c.bytes);
        bool painted = false;
        host.on_wait = [&] {
            // With no rows at all there is no line to poll after, but the check for a waiting key
            // after painting still counts as a poll.
            if (host.waits == 1) painted = view_geometry.pane_count == 1 && host.polls > 0;
        };
        pc::set_host(&host);
        single_image_viewer(path.c_str(), 1, 1);
        if (c.valid) {
            EXPECT_TRUE(painted) << c.what;
            EXPECT_EQ(message_row_text, "") << c.what;
        } else {
            // The one wait is that of the message; the viewer returns without asking for a key of
            // its own.
            EXPECT_EQ(host.waits, 1) << c.what;
            // The message joins its two texts with a space, and the second is empty here, hence
            // the space at the end.
            EXPECT_EQ(message_row_text, "image too large, or unrecognizable ") << c.what;
        }
        // The file is closed and the block given back either way.
        EXPECT_EQ(vfile_table.block, 0) << c.what;
        EXPECT_EQ(vfile_table.entry[0].state, vfile_free) << c.what;
        int32_t position = 0;
        // Slot number 0 is expected because the viewer should have released the one it used. It is
        // closed again below so that the next case finds it free.
        EXPECT_EQ(slot_open(path.c_str(), 0), 0) << c.what << ": a slot was left open";
        slot_seek(0, 0, &position);
        slot_close(0);
    }
}

// The whole path is compared, so the temporary directory's path has to be short enough for the
// viewer's 80-byte name buffer.
TEST_F(SingleImageViewer, a_missing_file_says_could_not_open_file_and_its_name) {
    set_text_writer(record_text);
    message_row_text.clear();
    pc::set_host(&host);
    const std::string path = dir.at("missing.dat");
    single_image_viewer(path.c_str(), 1, 1);
    EXPECT_EQ(host.waits, 1);
    EXPECT_EQ(message_row_text, "could not open file: " + path);
    EXPECT_EQ(vfile_table.block, 0);
}

TEST_F(SingleImageViewer, a_read_only_work_file_is_shown) {
    if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
    const std::string path = image_file(25, 100);
    // Taken away only after the file is written. The directory itself stays writable, so the file
    // can still be removed at the end.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read,
                                 std::filesystem::perm_options::replace);
    set_text_writer(record_text);
    message_row_text.clear();
    run(path);
    EXPECT_EQ(message_row_text, "");
    EXPECT_GT(host.polls, 0) << "the view was painted";
}

TEST_F(SingleImageViewer, without_a_memory_block_the_image_is_read_from_disk_and_shown_the_same) {
    // Sets the machine up again with 0 KB in place of the default 512, so that no block can be had
    // and reading goes to the disk.
    use_screen(Screen::cga, 0);
    const std::string path = image_file(216, 2287);
    const view_model::Oriented turned(img, 2);
    host.script("F3,3,Down*2");
    std::vector<view_model::Image> unused;
    bool checked = false;
    host.on_wait = [&] {
        // The script has four keys, so the fifth wait is the first to show the result of them all.
        // The file is still open then, and its table entry can be examined.
        if (host.waits != 5) return;
        EXPECT_EQ(vfile_table.block, 0);
        EXPECT_EQ(vfile_table.entry[0].state, vfile_on_disk);
        pc::Frame frame;
        pc::render_frame(&frame);
        // Upside down at factor 3, two steps of 543 / 20 = 27 rows: position 54.
        const auto want = view_model::expected_view(turned, 2, 3, 2 * (543 / 20), 0, 632, 181);
        EXPECT_TRUE(view_model::same_view(want, view_model::frame_view(frame, 632, 181), 632));
        checked = true;
    };
    pc::set_host(&host);
    single_image_viewer(path.c_str(), 1, 1);
    EXPECT_TRUE(checked);
}

// The help lines the box showed.
std::vector<std::string> box_texts;
// Keeps the texts on rows 2 to 23 that match a help line. An empty string ends the list except at
// help_line_cut, whose entry also matches a single space. Texts are recorded in the order they are
// written, which the test relies on for the first and last line.
void record_box(const char* text, int row, int col, int length, uint8_t attribute) {
    if (row > 1 && row < 24 && attribute == message_attr) {
        const std::string t(text, size_t(length));
        for (int i = 0; help_lines[i][0] != '\0' || i == help_line_cut; ++i) {
            if (t == help_lines[i] || (i == help_line_cut && t == " ")) box_texts.push_back(t);
        }
    }
    put_text_display(text, row, col, length, attribute);
}

// CGA comes a second time after Hercules to show that the longer help does not carry over.
TEST_F(SingleImageViewer, f1_shows_ten_help_lines_on_cga_and_sixteen_on_hercules) {
    for (Screen s : {Screen::cga, Screen::hercules, Screen::cga}) {
        use_screen(s);
        host = ScriptHost{};
        box_texts.clear();
        set_text_writer(record_box);
        host.script("F1");
        long polls_after_help = -1;
        host.on_wait = [&] {
            // The first wait is the view, where F1 is typed, the second is the help box, and the
            // third follows the repainting. Clearing the count at each wait leaves only the polls
            // since the box closed; -1 remains if the third wait never comes.
            if (host.waits == 3) polls_after_help = host.polls;
            host.polls = 0;
        };
        pc::set_host(&host);
        single_image_viewer(image_file(25, 100).c_str(), 1, 1);
        const size_t lines = s == Screen::cga ? 10 : 16;
        EXPECT_EQ(box_texts.size(), lines) << single_image_test::screen_name(s);
        if (box_texts.size() == lines) {
            EXPECT_EQ(box_texts.front(), help_lines[0]);
            EXPECT_EQ(box_texts.back(), help_lines[lines == 10 ? 9 : 15]);
        }
        EXPECT_GT(polls_after_help, 0) << "the view is painted again after the help box";
    }
}

} // namespace
