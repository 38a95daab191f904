// Whole runs in this process: run_program with small program functions that
// paint, ask whether a key is waiting and read keys, as the keyboard
// services do.
#include "hosts/run.h"

#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/headless_host.h"
#include "pc/host.h"
#include "pc/machine.h"
#include "hosts/spawn_for_tests.h"

namespace {

namespace fs = std::filesystem;

// ---- What a program does through the keyboard and video services ---------

uint16_t read_key() {
    while (!pc::key_available()) pc::wait_for_key();
    pc::Key k = pc::key_pop();
    // A key with a character gives its code, any other gives 0x100 plus its scan code: the a key
    // is 061, while Up, with no character and scan code 0x48, is 148. The two ranges cannot meet,
    // so the log tells them apart.
    return k.ch != 0 ? k.ch : uint16_t(0x100 + k.scan);
}

bool key_waiting() {
    // Polling only gives the host a turn. Scripted keys enter the queue in Session::start and
    // Session::wait_for_key, so a program that just polls never moves the script on.
    pc::poll_keys();
    return pc::key_available();
}

// Writes straight into colour text memory, two bytes a cell, the character and then its attribute.
// Row 2, column 4 is cell 164, so its bytes are at 0xB8148 and 0xB8149. Nothing is clipped: text
// running past column 79 goes on in the next row, and a character 0 ends the text, so it cannot be
// painted.
void put_text(int row, int col, const char* text, uint8_t attr) {
    for (int i = 0; text[i] != 0; ++i) {
        uint32_t at = 0xB8000 + uint32_t((row * 80 + col + i) * 2);
        pc::mem_write(at, uint8_t(text[i]));
        pc::mem_write(at + 1, attr);
    }
}

// What the test programs saw, for the test to check afterwards.
struct Log {
    std::vector<std::string> events;
    void add(const std::string& e) { events.push_back(e); }
    void add_key(uint16_t k) {
        char s[16];
        std::snprintf(s, sizeof s, "key %03X", k);
        add(s);
    }
} log_;

// Paints 25 rows, stopping early when a key is waiting (as the viewers do);
// logs how many rows it painted.
void paint_rows() {
    int rows = 0;
    // The question comes before each row, so a key already in the queue gives "painted 0". The key
    // is not taken here; the read_key that follows gets it.
    while (rows < 25 && !key_waiting()) {
        put_text(rows, 0, "row", 0x07);
        ++rows;
    }
    log_.add("painted " + std::to_string(rows));
}

// ---- Running a program -----------------------------------------------------

struct Outcome {
    int code = 0;
    std::string out;
    std::string err;
};

// Runs the program in this process under the name "prog" and returns its status and all it
// printed. What the program logged stays in log_ until the next call, so a test that runs twice
// must check the log in between.
Outcome run(std::vector<std::string> words, pc::ProgramMain program) {
    words.insert(words.begin(), "prog");
    std::vector<char*> argv;
    // The pointers are taken only after "prog" is in place, because the insertion moves the
    // strings. From here on words must not change, as argv points into it.
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    // Each run starts with an empty log, which lets a test take an empty one as proof that the
    // program was not called.
    log_ = Log{};
    Outcome r;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // The closing null pointer is in argv but not in the count, as for main.
    r.code = pc::run_program(int(argv.size()) - 1, argv.data(), program, "prog");
    r.out = testing::internal::GetCapturedStdout();
    r.err = testing::internal::GetCapturedStderr();
    return r;
}

std::string read_file(const fs::path& path) { return pc::read_whole_file(path.string()); }

class RunTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the name it made over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/nx_run_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string at(const char* name) const { return (dir / name).string(); }
    fs::path dir;
};

// ---- When scripted keys arrive -----------------------------------------------

int paint_then_read_twice(int, char**) {
    paint_rows();
    log_.add_key(read_key());
    paint_rows();
    log_.add_key(read_key());
    return 0;
}

TEST_F(RunTest, a_scripted_key_arrives_only_when_the_program_waits) {
    // Neither key is marked as typed ahead, so each enters the queue at a wait of its own. While
    // the second painting runs, b is still in the script and all 25 rows are painted.
    Outcome r = run({"--display=headless", "--keys=a,b"}, paint_then_read_twice);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(log_.events, (std::vector<std::string>{"painted 25", "key 061", "painted 25",
                                                     "key 062"}));
}

TEST_F(RunTest, a_typed_ahead_key_is_waiting_while_the_program_paints_after_the_key_before_it) {
    // The wait that types a goes on to type b as well. read_key takes a, b stays in the queue, and
    // the second painting stops before its first row.
    Outcome r = run({"--display=headless", "--keys=a,!b"}, paint_then_read_twice);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(log_.events, (std::vector<std::string>{"painted 25", "key 061", "painted 0",
                                                     "key 062"}));
}

TEST_F(RunTest, typed_ahead_keys_at_the_start_are_waiting_before_the_program_paints) {
    // Up is typed by Session::start, before the program is called, so the first read_key finds it
    // without waiting. Down then comes at the first real wait, which is the second read.
    Outcome r = run({"--display=headless", "--keys=!Up,Down"}, paint_then_read_twice);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(log_.events, (std::vector<std::string>{"painted 0", "key 148", "painted 25",
                                                     "key 150"}));
}

int read_until_esc(int, char**) {
    for (;;) {
        uint16_t k = read_key();
        log_.add_key(k);
        // The 5 is a status nothing else here gives, so a test that sees it knows that the program
        // ended by its own return after Esc.
        if (k == 27) return 5;
    }
}

TEST_F(RunTest, esc_follows_once_the_script_is_used_up) {
    // Both keys come from the script; the third wait finds it used up and is passed on to the
    // headless host, which answers with Esc. Shift+F1 has no character and scan code 0x54, hence
    // 154.
    Outcome r = run({"--display=headless", "--keys=x,Shift+F1"}, read_until_esc);
    EXPECT_EQ(r.code, 5);
    EXPECT_EQ(log_.events, (std::vector<std::string>{"key 078", "key 154", "key 01B"}));
}

int never_ends(int, char**) {
    // Esc is read and dropped like any other key, so only the host can end this run.
    for (;;) read_key();
}

TEST_F(RunTest, a_program_that_never_ends_is_stopped_with_status_3) {
    Outcome r = run({"--display=headless"}, never_ends);
    EXPECT_EQ(r.code, pc::headless_stop_status);
    EXPECT_NE(r.err.find("did not end"), std::string::npos) << r.err;
}

int polls_for_ever(int, char**) {
    // It never enters wait_for_key, so the stop has to come from the polling side, unlike in
    // never_ends.
    for (;;) key_waiting();
}

TEST_F(RunTest, a_program_that_polls_for_ever_without_waiting_is_stopped_with_status_3) {
    Outcome r = run({"--display=headless"}, polls_for_ever);
    EXPECT_EQ(r.code, pc::headless_stop_status);
    EXPECT_NE(r.err.find("did not end"), std::string::npos) << r.err;
}

// There is no return statement because program_exit does not come back: it leaves through the
// ProgramExit that run_with_host catches and turns into the status.
int exits_through_the_machine(int, char**) { pc::program_exit(7); }

TEST_F(RunTest, a_program_ended_through_the_machine_gives_its_exit_code) {
    EXPECT_EQ(run({"--display=headless"}, exits_through_the_machine).code, 7);
}

TEST_F(RunTest, a_program_ended_through_the_machine_has_one_exit_line_in_the_trace) {
    ASSERT_EQ(run({"--trace=" + at("t.log")}, exits_through_the_machine).code, 7);
    // The whole file is compared, so a second exit line, or one written with another status, would
    // fail here.
    EXPECT_EQ(read_file(dir / "t.log"), "exit 7\n");
}

int returns_4(int argc, char** argv) {
    log_.add(std::to_string(argc));
    for (int i = 0; i < argc; ++i) log_.add(argv[i]);
    return 4;
}

TEST_F(RunTest, the_program_sees_its_own_arguments_and_its_return_is_the_exit_code) {
    // The host option is taken out from between the program's own words, which keep their order;
    // the count of 3 includes the name.
    Outcome r = run({"pic.scr", "--display=headless", "-S2"}, returns_4);
    EXPECT_EQ(r.code, 4);
    EXPECT_EQ(log_.events, (std::vector<std::string>{"3", "prog", "pic.scr", "-S2"}));
}

TEST_F(RunTest, a_bad_option_is_exit_status_2_and_the_program_does_not_run) {
    Outcome r = run({"--keys=Down,Nokey"}, returns_4);
    // Had the program run, the status would be 4 and the log would hold its arguments.
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(log_.events.empty());
    EXPECT_NE(r.err.find("Nokey"), std::string::npos) << r.err;
}

TEST_F(RunTest, help_prints_the_host_options_and_the_program_does_not_run) {
    Outcome r = run({"--help"}, returns_4);
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(log_.events.empty());
    for (const char* option : {"--display=", "--adapter=", "--memory=", "--keys=",
                               "--screenshot=", "--trace=", "--version"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
}

// ---- Screenshots ---------------------------------------------------------------

int three_screens(int, char**) {
    put_text(0, 0, "one", 0x07);
    read_key();
    put_text(0, 0, "two", 0x07);
    read_key();
    put_text(0, 0, "six", 0x07);
    read_key();
    return 0;
}

TEST_F(RunTest, a_screenshot_pattern_with_percent_d_writes_one_file_per_wait_from_0) {
    Outcome r = run({"--screenshot=" + at("s%d.txt")}, three_screens);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(read_file(dir / "s0.txt").substr(0, 4), "one\n");
    EXPECT_EQ(read_file(dir / "s1.txt").substr(0, 4), "two\n");
    EXPECT_EQ(read_file(dir / "s2.txt").substr(0, 4), "six\n");
    // The shot number goes up by one at each wait, and the end of the run adds a shot only when
    // there was no wait at all, so three waits stop at s2.
    EXPECT_FALSE(fs::exists(dir / "s3.txt"));
}

TEST_F(RunTest, a_screenshot_without_percent_d_holds_the_last_screen_the_user_saw) {
    // With no number in the name each wait writes the same file again, and the third screen is
    // what remains.
    Outcome r = run({"--screenshot=" + at("s.txt")}, three_screens);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(read_file(dir / "s.txt").substr(0, 4), "six\n");
}

int box_screen(int, char**) {
    // A double frame corner, a smiley and a shaded block: code page 437 glyphs.
    const char text[] = {char(0xC9), char(0xCD), char(0xBB), ' ', char(0x01), char(0xB1), 0};
    put_text(2, 4, text, 0x1F);
    put_text(24, 79, "z", 0x4E);
    read_key();
    return 0;
}

TEST_F(RunTest, a_text_screenshot_is_25_lines_of_utf8_with_trailing_blanks_cut) {
    Outcome r = run({"--screenshot=" + at("box.txt")}, box_screen);
    EXPECT_EQ(r.code, 0) << r.err;
    std::string expected = "\n\n    \u2554\u2550\u2557 \u263A\u2592\n";
    // Row 2 holds the frame, so rows 3 to 23 give 21 empty lines. The last row keeps its 79
    // leading blanks, since only trailing ones are cut.
    for (int i = 3; i < 24; ++i) expected += "\n";
    expected += std::string(79, ' ') + "z\n";
    EXPECT_EQ(read_file(dir / "box.txt"), expected);
}

TEST_F(RunTest, an_ans_screenshot_colours_each_cell_and_resets_at_each_line_end) {
    Outcome r = run({"--screenshot=" + at("box.ans")}, box_screen);
    EXPECT_EQ(r.code, 0) << r.err;
    std::string ans = read_file(dir / "box.ans");
    std::vector<std::string> lines;
    std::stringstream s(ans);
    for (std::string line; std::getline(s, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 25u);
    for (const std::string& line : lines) EXPECT_EQ(line.substr(line.size() - 4), "\x1b[0m");
    // Blanks in grey on black, then the frame in bright white on blue.
    const std::string grey_then_white_on_blue = "\x1b[0;37;40m    \x1b[0;97;44m";
    EXPECT_EQ(lines[2].substr(0, grey_then_white_on_blue.size()), grey_then_white_on_blue);
    // Yellow on red for the last cell.
    EXPECT_NE(lines[24].find("\x1b[0;93;41mz\x1b[0m"), std::string::npos) << lines[24];
}

int graphics_screen(int, char**) {
    // Mode 0x13 has one byte a pixel and 320 pixels a row, so the bottom left pixel is at offset
    // 199 * 320 = 63680. The read at the end is the wait at which the screenshot is taken.
    pc::bios_set_mode(0x13);
    pc::mem_write(0xA0000, 4);            // top left: colour 4, red
    pc::mem_write(0xA0000 + 319, 15);     // top right: white
    pc::mem_write(0xA0000 + 199 * 320, 1);  // bottom left: blue
    read_key();
    return 0;
}

struct Png : pc::Frame {
    // Rows are packed from the top, three bytes a pixel: in a picture 320 wide, pixel(319, 0)
    // starts at byte 957. x and y must lie inside the picture, as nothing checks them.
    const uint8_t* pixel(unsigned x, unsigned y) const { return &rgb[(y * width + x) * 3]; }
};

bool read_png(const std::string& path, Png* png) { return pc::read_png_frame(path, png); }

void expect_rgb(const uint8_t* p, uint8_t r, uint8_t g, uint8_t b) {
    EXPECT_EQ(p[0], r);
    EXPECT_EQ(p[1], g);
    EXPECT_EQ(p[2], b);
}

TEST_F(RunTest, a_png_screenshot_holds_the_pixels_at_the_modes_own_size) {
    Outcome r = run({"--screenshot=" + at("g.png")}, graphics_screen);
    EXPECT_EQ(r.code, 0) << r.err;
    Png png;
    ASSERT_TRUE(read_png(at("g.png"), &png));
    // The size is asserted, not just expected, because the pixel reads below would run outside a
    // smaller picture.
    ASSERT_EQ(png.width, 320u);
    ASSERT_EQ(png.height, 200u);
    expect_rgb(png.pixel(0, 0), 0xAA, 0, 0);
    expect_rgb(png.pixel(319, 0), 0xFF, 0xFF, 0xFF);
    expect_rgb(png.pixel(0, 199), 0, 0, 0xAA);
    expect_rgb(png.pixel(1, 1), 0, 0, 0);
}

TEST_F(RunTest, a_graphics_screen_asked_for_as_text_is_an_error_and_no_file) {
    for (const char* name : {"g.txt", "g.ans"}) {
        // The program itself returns 0, so a status other than 0 can only come from the failed
        // screenshot. The form is refused before a file is opened, hence no file.
        Outcome r = run({"--screenshot=" + at(name)}, graphics_screen);
        EXPECT_NE(r.code, 0) << name;
        EXPECT_NE(r.err.find("graphics"), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(dir / name)) << name;
    }
}

TEST_F(RunTest, a_screenshot_that_cannot_be_written_fails_the_run_with_status_2) {
    // The two programs fail in different places: three_screens at its waits, returns_4 at the shot
    // taken when a run ends without one. In the second case the program's own 4 gives way to 2.
    for (pc::ProgramMain program : {three_screens, returns_4}) {
        Outcome r = run({"--screenshot=" + at("no/such/dir/s.png")}, program);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find("cannot write " + at("no/such/dir/s.png")), std::string::npos)
            << r.err;
    }
}

TEST_F(RunTest, a_screenshot_pattern_with_a_zero_filled_width_numbers_the_files) {
    Outcome r = run({"--screenshot=" + at("s%03d.txt")}, three_screens);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(read_file(dir / "s000.txt").substr(0, 4), "one\n");
    EXPECT_EQ(read_file(dir / "s002.txt").substr(0, 4), "six\n");
}

TEST_F(RunTest, a_screenshot_pattern_with_another_conversion_is_a_bad_option) {
    Outcome r = run({"--screenshot=" + at("s%s.png")}, three_screens);
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(log_.events.empty());
    EXPECT_NE(r.err.find("%s"), std::string::npos) << r.err;
    // The pattern is refused while the options are read, before the program could wait and cause a
    // file to be written.
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(RunTest, a_trace_that_cannot_be_written_is_status_2_and_the_program_does_not_run) {
    Outcome r = run({"--trace=" + at("no/such/dir/t.log")}, returns_4);
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(log_.events.empty());
    EXPECT_NE(r.err.find("prog: cannot write the trace " + at("no/such/dir/t.log")),
              std::string::npos)
        << r.err;
}

int paints_and_ends(int, char**) {
    put_text(3, 2, "Result line", 0x07);
    // These blanks are in reverse video, yet the row counts as empty: blankness goes by the
    // character alone, not by its attribute.
    put_text(4, 0, "   ", 0x70);
    return 0;
}

TEST_F(RunTest, a_program_that_never_waits_still_leaves_a_screenshot_of_its_last_screen) {
    // No wait means no shot during the run, so Session::end_run takes the one that is checked
    // here.
    Outcome r = run({"--screenshot=" + at("end.txt")}, paints_and_ends);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(read_file(dir / "end.txt").substr(0, 17), "\n\n\n  Result line\n");
}

// ---- What is left on standard output ----------------------------------------

TEST_F(RunTest, the_text_rows_left_on_screen_are_printed_without_the_blank_rows_around_them) {
    Outcome r = run({"--display=headless"}, paints_and_ends);
    EXPECT_EQ(r.out, "  Result line\n");
}

int leaves_two_rows_apart(int, char**) {
    put_text(5, 0, "first", 0x07);
    put_text(8, 1, "second", 0x07);
    return 0;
}

TEST_F(RunTest, blank_rows_between_the_rows_left_are_kept) {
    // Rows 0 to 4 are dropped and rows 6 and 7 stay as two empty lines. The blank before "second"
    // is its column 0, as leading blanks are not cut.
    EXPECT_EQ(run({"--display=headless"}, leaves_two_rows_apart).out, "first\n\n\n second\n");
}

int returns_0(int, char**) { return 0; }

TEST_F(RunTest, a_blank_screen_or_a_graphics_screen_leaves_nothing_on_standard_output) {
    EXPECT_EQ(run({"--display=headless"}, returns_0).out, "");
    EXPECT_EQ(run({"--display=headless"}, graphics_screen).out, "");
}

int writes_console_lines(int, char**) {
    // A carriage return goes only when a line feed follows it; the one after "two" stands alone
    // and is kept.
    for (char c : std::string("one\r\ntwo\rthree\r\n")) pc::host().console(c);
    return 0;
}

TEST_F(RunTest, console_lines_end_in_a_line_feed_alone) {
    EXPECT_EQ(run({"--display=headless"}, writes_console_lines).out, "one\ntwo\rthree\n");
}

TEST_F(RunTest, a_terminal_display_without_a_terminal_runs_headless_with_a_note) {
    // The script still works after the change of host: a is typed from it, and the Esc that ends
    // the run comes from the headless host.
    Outcome r = run({"--display=terminal", "--keys=a"}, read_until_esc);
    EXPECT_EQ(r.code, 5);
    EXPECT_NE(r.err.find("headless"), std::string::npos) << r.err;
    EXPECT_EQ(log_.events, (std::vector<std::string>{"key 061", "key 01B"}));
}

// ---- Notices ----------------------------------------------------------------------

// Shows a notice, reads the key that answers it, and ends (as nxview does
// after "could not open"); with an argument it reads one key more.
int notice_then_end(int argc, char**) {
    put_text(24, 0, "could not open  x", 0x20);
    read_key();
    pc::program_notice("could not open x");
    // argc counts the program's name, so it is above 1 only when a word such as "more" was given.
    if (argc > 1) read_key();
    return 0;
}

TEST_F(RunTest, a_headless_run_that_ends_right_after_a_notice_tells_it_on_standard_error) {
    Outcome r = run({"--display=headless"}, notice_then_end);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "prog: could not open x\n");
}

TEST_F(RunTest, a_notice_answered_and_followed_by_another_key_is_not_told) {
    // The extra read after the notice makes the difference: a notice is told on standard error
    // only when the run ends with no further key read.
    Outcome r = run({"--display=headless", "more"}, notice_then_end);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "");
}

// ---- The trace -------------------------------------------------------------------

TEST_F(RunTest, the_trace_holds_key_waits_the_keys_typed_and_delivered_screenshots_and_the_exit) {
    Outcome r = run({"--trace=" + at("t.log"), "--screenshot=" + at("s.txt"), "--keys=a,!b"},
                paint_then_read_twice);
    ASSERT_EQ(r.code, 0) << r.err;
    std::string trace = read_file(dir / "t.log");
    // Both keys enter the queue at the one wait; the program takes them in turn.
    const char* expected[] = {
        "screenshot ",
        "key wait",
        "key typed ch=0x61 scan=0x1E shift=0x00",
        "key typed ch=0x62 scan=0x30 shift=0x00",
        "key delivered ch=0x61 scan=0x1E shift=0x00",
        "key delivered ch=0x62 scan=0x30 shift=0x00",
        "exit 0",
    };
    // Each search starts where the last line was found, so the order is checked while other trace
    // lines may stand between. The screenshot comes before the key wait because
    // Session::wait_for_key writes it first.
    size_t at_pos = 0;
    for (const char* line : expected) {
        size_t found = trace.find(line, at_pos);
        ASSERT_NE(found, std::string::npos) << line << " in\n" << trace;
        at_pos = found;
    }
}

}  // namespace
