// hotkey and nxview in a terminal: a tmux server of the test's own runs them
// in a pane; send-keys types, capture-pane reads what the terminal shows.
// A small sh wrapper in the pane records the terminal's mode (stty -g) before
// and after the program, and the program's exit status.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "hosts/closing_test_support.h"
#include "hosts/hosts_test_support.h"

namespace {

using namespace hosts;

// Runs "$@" between two records of the terminal's mode, then waits, so the
// pane and what the program left on it stay for capture-pane. The last
// record is written whole before it is given its name, which tells the test
// that the program has ended.
constexpr char wrapper[] = "stty -g > before.txt; \"$@\"; echo $? > status.txt; "
                           "stty -g > after.tmp; mv after.tmp after.txt; exec sleep 600";

class TerminalHost : public testing::Test {
  protected:
    void SetUp() override {
        tmux_ = find_tool("tmux");
        if (tmux_.empty()) GTEST_SKIP() << "needs tmux";
        char pattern[] = "/tmp/terminal_host_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        socket_ = dir_ + "/tmux.sock";
    }

    void TearDown() override {
        if (!socket_.empty() && started_) tmux({"kill-server"});
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    std::vector<std::string> env() const {
        return environment_with({{"LC_ALL", "C.UTF-8"}}, {"TMUX", "TMUX_PANE"});
    }

    std::string tmux(const std::vector<std::string>& args) {
        std::vector<std::string> argv{tmux_, "-u", "-S", socket_, "-f", "/dev/null"};
        argv.insert(argv.end(), args.begin(), args.end());
        std::string out;
        run_tool(argv, env(), &out, dir_);
        return out;
    }

    // Starts program in a detached 100 x 30 pane, in the test's directory;
    // env_words (env's NAME=VALUE and -u NAME) change its environment.
    void start(const char* program, std::vector<std::string> args,
               const std::vector<std::string>& env_words = {}) {
        std::vector<std::string> command{"new-session", "-d", "-s", "t",  "-x", "100",   "-y", "30",
                                         "-c",          dir_, "--", "sh", "-c", wrapper, "sh"};
        if (!env_words.empty()) {
            command.push_back(find_tool("env"));
            command.insert(command.end(), env_words.begin(), env_words.end());
        }
        command.push_back(std::string(NX_BIN_DIR) + "/" + program);
        command.insert(command.end(), args.begin(), args.end());
        tmux(command);
        started_ = true;
    }

    unsigned count_in_trace(const std::string& what) const {
        std::string trace = read_file(dir_ + "/trace.txt");
        unsigned n = 0;
        for (size_t at = trace.find(what); at != std::string::npos; at = trace.find(what, at + 1))
            ++n;
        return n;
    }

    bool traced(const std::string& what, unsigned times = 1) const {
        return wait_until([&] { return count_in_trace(what) >= times; }, 15);
    }

    // A capture of a 320 x 200 screen in 256 colours: white above, black below.
    std::string two_colour_capture() {
        std::vector<uint8_t> pixels(320 * 200, 0);
        for (size_t i = 320 * 100; i < pixels.size(); ++i)
            pixels[i] = 1;
        std::string png = dir_ + "/two.png", scr = dir_ + "/two.scr";
        EXPECT_TRUE(write_indexed_png(png, 320, 200, pixels, {255, 255, 255, 0, 0, 0}));
        EXPECT_EQ(run_tool({std::string(NX_BIN_DIR) + "/scrcap", "--image=" + png,
                            "--screen-type=11", scr},
                           env(), nullptr, dir_),
                  0);
        return scr;
    }

    std::string screen() { return tmux({"capture-pane", "-p", "-t", "t"}); }
    // With the lines the terminal wrapped joined again.
    std::string joined_screen() { return tmux({"capture-pane", "-p", "-J", "-t", "t"}); }

    bool shows(const std::string& text) {
        return wait_until([&] { return screen().find(text) != std::string::npos; }, 15);
    }

    bool ended() {
        return wait_until([&] { return fs::exists(dir_ + "/after.txt"); }, 15);
    }

    // The program's process: the child of the pane's shell.
    pid_t program_pid() {
        std::string pane = tmux({"display-message", "-p", "-t", "t", "#{pane_pid}"});
        pid_t child = -1;
        wait_until(
            [&] {
                std::string shell = std::to_string(std::atoi(pane.c_str()));
                std::string children = read_file("/proc/" + shell + "/task/" + shell + "/children");
                child = std::atoi(children.c_str());
                return child > 0;
            },
            10);
        return child;
    }

    // The terminal as the program found it and as it left it.
    void expect_terminal_given_back() {
        std::string before = read_file(dir_ + "/before.txt");
        EXPECT_FALSE(before.empty());
        EXPECT_EQ(read_file(dir_ + "/after.txt"), before);
        EXPECT_EQ(tmux({"display-message", "-p", "-t", "t", "#{alternate_on} #{cursor_flag}"}),
                  "0 1\n"); // the normal screen, the cursor shown
    }

    int status() { return std::atoi(read_file(dir_ + "/status.txt").c_str()); }

    std::string tmux_, dir_, socket_;
    bool started_ = false;
};

TEST_F(TerminalHost, hotkey_in_a_terminal_shows_its_menu_takes_keys_and_leaves_its_result_line) {
    start("hotkey", {"--display=terminal"});
    ASSERT_TRUE(shows("Use up and down arrows to select hot key.")) << screen();
    std::string menu = screen();
    EXPECT_NE(menu.find("SCREEN CAPTURE - Hot Key Setup for TORVIK.EXE"), std::string::npos);
    EXPECT_NE(menu.find("\u2554\u2550\u2550"), std::string::npos) << menu; // the double frame
    EXPECT_NE(menu.find("\u2551 R-SHIFT L-SHIFT"), std::string::npos) << menu;
    EXPECT_NE(menu.find("\u2551 Quit"), std::string::npos) << menu;
    EXPECT_EQ(tmux({"display-message", "-p", "-t", "t", "#{alternate_on}"}), "1\n");

    tmux({"send-keys", "-t", "t", "Down", "Down", "Enter"});
    ASSERT_TRUE(ended()) << screen();
    EXPECT_EQ(status(), 0);
    std::string after = screen();
    EXPECT_NE(after.find("Capture Screen Hotkey set to:  SHIFT CTRL"), std::string::npos) << after;
    EXPECT_EQ(after.find("R-SHIFT L-SHIFT"), std::string::npos) << after; // the menu is gone
    EXPECT_EQ(read_file(dir_ + "/HotKey.cnf"), std::string("\x90\x19\x02", 3));
    expect_terminal_given_back();
}

TEST_F(TerminalHost, shifted_and_control_keys_from_the_terminal_reach_the_program) {
    start("hotkey", {"--display=terminal", "--trace=" + dir_ + "/trace.txt"});
    ASSERT_TRUE(shows("Esc to cancel"));
    struct {
        const char* tmux;
        const char* bios;
    } keys[] = {
        {"S-Up", "ch=0x00 scan=0x48 shift=0x02"},   {"C-End", "ch=0x00 scan=0x75 shift=0x04"},
        {"C-Home", "ch=0x00 scan=0x77 shift=0x04"}, {"NPage", "ch=0x00 scan=0x51 shift=0x00"},
        {"F1", "ch=0x00 scan=0x3B shift=0x00"},     {"Escape", "ch=0x1B scan=0x01 shift=0x00"},
    };
    unsigned n = 0;
    for (const auto& k : keys) {
        SCOPED_TRACE(k.tmux);
        tmux({"send-keys", "-t", "t", k.tmux});
        ++n;
        ASSERT_TRUE(wait_until(
            [&] {
                std::string t = read_file(dir_ + "/trace.txt");
                unsigned count = 0;
                for (size_t at = t.find("key delivered"); at != std::string::npos;
                     at = t.find("key delivered", at + 1))
                    ++count;
                return count >= n;
            },
            10));
        std::string t = read_file(dir_ + "/trace.txt");
        size_t last = t.rfind("key delivered");
        EXPECT_EQ(t.substr(last, t.find('\n', last) - last),
                  std::string("key delivered ") + k.bios);
    }
    ASSERT_TRUE(ended());
    EXPECT_FALSE(fs::exists(dir_ + "/HotKey.cnf"));
    expect_terminal_given_back();
}

TEST_F(TerminalHost, a_program_waiting_for_a_key_in_the_terminal_uses_no_cpu) {
    start("hotkey", {"--display=terminal"});
    ASSERT_TRUE(shows("Esc to cancel"));
    pid_t pid = program_pid();
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    CpuWhileWaiting m = measure_idle_cpu(pid);
    ASSERT_GE(m.cpu_us, 0);
    std::printf(
        "terminal host: %.3f ms of CPU over %.0f s waiting for a key (%.4f%% of one core)\n",
        m.cpu_us / 1000.0, m.seconds, m.percent());
    RecordProperty("idle_cpu_us", int(m.cpu_us));
    EXPECT_LT(m.percent(), 1.0);
    tmux({"send-keys", "-t", "t", "Escape"});
    ASSERT_TRUE(ended());
}

struct SignalCase {
    int sig;
    int status;        // as the pane's shell reports it
    bool asked_to_end; // the program ends as if Esc were typed
};

TEST_F(TerminalHost, the_terminal_is_given_back_when_a_signal_ends_the_program) {
    const SignalCase cases[] = {
        {SIGTERM, 128 + SIGTERM, true},
        {SIGHUP, 128 + SIGHUP, true},
        {SIGQUIT, 128 + SIGQUIT, false},
        {SIGSEGV, 128 + SIGSEGV, false},
    };
    for (const SignalCase& c : cases) {
        SCOPED_TRACE(c.sig);
        start("hotkey", {"--display=terminal"});
        ASSERT_TRUE(shows("Esc to cancel"));
        tmux({"send-keys", "-t", "t", "Down"}); // a choice made but not taken
        pid_t pid = program_pid();
        ASSERT_GT(pid, 0);
        kill(pid, c.sig);
        ASSERT_TRUE(ended()) << screen();
        EXPECT_EQ(status(), c.status);
        EXPECT_FALSE(fs::exists(dir_ + "/HotKey.cnf"));
        if (c.asked_to_end) {
            EXPECT_NE(screen().find("Capture Screen Hotkey set to:  R-SHIFT L-SHIFT"),
                      std::string::npos)
                << screen();
        }
        expect_terminal_given_back();
        tmux({"kill-server"});
        for (const char* f : {"before.txt", "after.txt", "status.txt"})
            fs::remove(dir_ + "/" + f);
    }
}

// SIGINT, SIGTERM and SIGHUP from outside while nxview builds its work files
// and while a slow format program converts: the run ends as after Esc, the
// format program with it, nothing of the run is left, the terminal is given
// back and the status is 128 + the signal's number.
TEST_F(TerminalHost, a_signal_ends_nxview_building_or_converting_and_leaves_nothing_behind) {
    const closing_test::Scene scene(dir_);
    // Each run has a tmux server of its own, so that one never meets the
    // server of the run before on its way out.
    std::vector<std::string> harness{"before.txt", "after.txt", "after.tmp", "status.txt"};
    for (int n = 0; n < 7; ++n)
        harness.push_back("tmux" + std::to_string(n) + ".sock");
    const std::vector<std::string> before = scene.contents(harness);
    int run_number = 0;
    for (bool converting : {false, true}) {
        for (const closing_test::SignalCase& c : closing_test::ending_signals) {
            SCOPED_TRACE(std::string(c.name) + (converting ? " converting" : " building"));
            socket_ = dir_ + "/tmux" + std::to_string(run_number++) + ".sock";
            scene.clear_record();
            std::vector<std::string> args{"--display=terminal"};
            const std::vector<std::string> run =
                converting ? scene.conversion_args() : scene.building_args();
            args.insert(args.end(), run.begin(), run.end());
            start("nxview", args);
            const pid_t pid = program_pid();
            ASSERT_GT(pid, 0);
            ASSERT_TRUE(converting ? scene.converting() : scene.building()) << screen();
            kill(pid, c.sig);
            ASSERT_TRUE(ended()) << screen();
            EXPECT_EQ(status(), 128 + c.sig);
            scene.expect_format_program_ended();
            EXPECT_EQ(scene.contents(harness), before) << "the run left something behind";
            expect_terminal_given_back();
            tmux({"kill-server"});
            for (const char* f : {"before.txt", "after.txt", "status.txt"})
                fs::remove(dir_ + "/" + f);
        }
    }
}

TEST_F(TerminalHost, a_graphics_capture_is_drawn_in_half_block_cells) {
    // A 320 x 200 256-colour capture: red above, blue below, with one green
    // pixel row between them, which falls into the upper half of a cell.
    std::vector<uint8_t> pixels(320 * 200, 0);
    for (size_t i = 320 * 100; i < pixels.size(); ++i)
        pixels[i] = 1;
    for (size_t i = 320 * 103; i < 320 * 107; ++i)
        pixels[i] = 2;
    std::string png = dir_ + "/three.png", scr = dir_ + "/three.scr";
    ASSERT_TRUE(write_indexed_png(png, 320, 200, pixels, {255, 0, 0, 0, 0, 255, 0, 255, 0}));
    ASSERT_EQ(
        run_tool({std::string(NX_BIN_DIR) + "/scrcap", "--image=" + png, "--screen-type=11", scr},
                 env(), nullptr, dir_),
        0);
    start("nxview", {"--display=terminal", "--trace=" + dir_ + "/trace.txt", scr});
    ASSERT_TRUE(wait_until(
        [&] { return read_file(dir_ + "/trace.txt").find("key wait") != std::string::npos; }, 15));
    // 100 x 30 cells hold the 4:3 picture as 80 x 60 pixels: every cell two
    // pixels, so the green row, at pixel row 31, is the lower half of cell
    // row 15, under a blue upper half.
    ASSERT_TRUE(shows("\u2580\u2580\u2580\u2580")) << screen();
    std::string coloured = tmux({"capture-pane", "-p", "-e", "-t", "t"});
    EXPECT_NE(coloured.find("48;5;196"), std::string::npos); // red
    EXPECT_NE(coloured.find("48;5;21"), std::string::npos);  // blue
    tmux({"send-keys", "-t", "t", "Escape"});
    ASSERT_TRUE(ended());
    EXPECT_EQ(status(), 0);
    expect_terminal_given_back();
}

TEST_F(TerminalHost, what_the_format_program_writes_stays_off_the_picture_and_on_the_users_screen) {
    // A format program that says something before it converts: the real one
    // behind a script in the current directory, the program directory of a
    // run without -E.
    std::vector<uint8_t> pixels(320 * 200, 1);
    std::string png = dir_ + "/grey.png", scr = dir_ + "/grey.scr";
    ASSERT_TRUE(write_indexed_png(png, 320, 200, pixels, {0, 0, 0, 128, 128, 128}));
    ASSERT_EQ(
        run_tool({std::string(NX_BIN_DIR) + "/scrcap", "--image=" + png, "--screen-type=11", scr},
                 env(), nullptr, dir_),
        0);
    fs::copy_file(std::string(NX_BIN_DIR) + "/piktshot.&", dir_ + "/piktshot.&");
    {
        std::ofstream script(dir_ + "/qvb.exe");
        script << "#!/bin/sh\necho 'QVB-WORDS to stdout'\necho 'QVB-WORDS to stderr' >&2\n"
               << "exec '" << NX_BIN_DIR << "/qvb.exe' \"$@\"\n";
    }
    fs::permissions(dir_ + "/qvb.exe", fs::perms::owner_all);
    std::string trace = dir_ + "/trace.txt";
    start("nxview", {"--display=terminal", "--adapter=cga", "--trace=" + trace, scr});
    auto key_waits = [&] {
        std::string t = read_file(trace);
        size_t n = 0;
        for (size_t at = t.find("key wait"); at != std::string::npos;
             at = t.find("key wait", at + 1))
            ++n;
        return n;
    };
    ASSERT_TRUE(wait_until([&] { return key_waits() == 1; }, 15));
    ASSERT_TRUE(shows("Press Return to start conversion,")) << screen();
    tmux({"send-keys", "-t", "t", "Enter"});
    // The single-image viewer shows the result.
    ASSERT_TRUE(wait_until([&] { return key_waits() == 2; }, 30)) << read_file(trace);
    ASSERT_TRUE(wait_until([&] { return screen().find("\u2580") != std::string::npos; }, 15))
        << screen();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(screen().find("QVB-WORDS"), std::string::npos) << screen();
    tmux({"send-keys", "-t", "t", "Escape"});
    ASSERT_TRUE(ended()) << screen();
    EXPECT_EQ(status(), 0);
    std::string after = screen();
    EXPECT_NE(after.find("QVB-WORDS to stdout"), std::string::npos) << after;
    EXPECT_NE(after.find("QVB-WORDS to stderr"), std::string::npos) << after;
    EXPECT_FALSE(fs::exists(dir_ + "/view.dat"));
    expect_terminal_given_back();
}

// ---- Keys in bursts and in pieces --------------------------------------------------

TEST_F(TerminalHost, every_key_of_a_burst_is_traced_as_it_is_typed_and_as_the_program_takes_it) {
    start("hotkey", {"--display=terminal", "--trace=" + dir_ + "/trace.txt"});
    ASSERT_TRUE(shows("Esc to cancel"));
    tmux({"send-keys", "-t", "t", "Down", "Down", "Enter"});  // one write of three keys
    ASSERT_TRUE(ended()) << screen();
    EXPECT_EQ(status(), 0);
    EXPECT_EQ(read_file(dir_ + "/HotKey.cnf"), std::string("\x90\x19\x02", 3));  // the third item
    const char* down = "ch=0x00 scan=0x50 shift=0x00";
    const char* enter = "ch=0x0D scan=0x1C shift=0x00";
    EXPECT_EQ(count_in_trace(std::string("key typed ") + down), 2u);
    EXPECT_EQ(count_in_trace(std::string("key delivered ") + down), 2u);
    EXPECT_EQ(count_in_trace(std::string("key typed ") + enter), 1u);
    EXPECT_EQ(count_in_trace(std::string("key delivered ") + enter), 1u);
    EXPECT_EQ(count_in_trace("key typed"), 3u) << read_file(dir_ + "/trace.txt");
}

// A paste of more keys than the keyboard queue and the host's input hold:
// the rest waits in the terminal until the program has taken keys, so none
// is dropped and they arrive in order.
TEST_F(TerminalHost, a_paste_longer_than_the_keyboard_queue_loses_no_key) {
    start("hotkey", {"--display=terminal", "--trace=" + dir_ + "/trace.txt"});
    ASSERT_TRUE(shows("Esc to cancel"));
    std::vector<std::string> keys{"send-keys", "-t", "t"};
    for (int i = 0; i < 150; ++i) {  // 900 bytes, each pair back at the first item
        keys.push_back("Down");
        keys.push_back("Up");
    }
    keys.insert(keys.end(), {"Down", "Down", "Enter"});
    tmux(keys);
    ASSERT_TRUE(ended()) << screen();
    EXPECT_EQ(status(), 0);
    EXPECT_EQ(count_in_trace("key dropped"), 0u);
    EXPECT_EQ(count_in_trace("key delivered"), 303u);
    EXPECT_EQ(read_file(dir_ + "/HotKey.cnf"), std::string("\x90\x19\x02", 3));  // the third item
}

TEST_F(TerminalHost, the_page_viewer_given_two_pgdn_at_once_shows_the_third_page_and_traces_both) {
    // Three pages, each with stripes of its own width, so that each page's
    // view differs from the others'.
    std::vector<std::string> pages;
    for (int p = 1; p <= 3; ++p) {
        std::string pbm = "P1\n64 64\n";
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x)
                pbm += (x / (4 * p)) % 2 ? "1 " : "0 ";
            pbm += "\n";
        }
        pages.push_back(dir_ + "/page" + std::to_string(p) + ".pbm");
        std::ofstream(pages.back()) << pbm;
    }
    std::string dcx = dir_ + "/three.dcx";
    std::vector<std::string> make{std::string(NX_BIN_DIR) + "/dcxmake", dcx};
    make.insert(make.end(), pages.begin(), pages.end());
    ASSERT_EQ(run_tool(make, env(), nullptr, dir_), 0);
    // What the third page looks like: the screen at the third wait of a
    // headless run that pages down twice.
    ASSERT_EQ(run_tool({std::string(NX_BIN_DIR) + "/nxview", "--display=headless",
                        "--keys=PgDn,PgDn", "--screenshot=" + dir_ + "/ref%d.png", dcx},
                       env(), nullptr, dir_),
              0);
    RgbImage first, third;
    ASSERT_TRUE(read_png_rgb(dir_ + "/ref0.png", &first));
    ASSERT_TRUE(read_png_rgb(dir_ + "/ref2.png", &third));
    ASSERT_NE(first.rgb, third.rgb);

    start("nxview", {"--display=terminal", "--trace=" + dir_ + "/trace.txt",
                     "--screenshot=" + dir_ + "/shot.png", dcx});
    ASSERT_TRUE(traced("key wait"));
    tmux({"send-keys", "-t", "t", "NPage", "NPage"});
    const char* pgdn = "ch=0x00 scan=0x51 shift=0x00";
    ASSERT_TRUE(traced(std::string("key delivered ") + pgdn, 2)) << read_file(dir_ + "/trace.txt");
    // The screen the program waits on after both.
    std::string trace = read_file(dir_ + "/trace.txt");
    unsigned waits_after = 0;
    ASSERT_TRUE(wait_until(
        [&] {
            trace = read_file(dir_ + "/trace.txt");
            size_t last_key = trace.rfind("key delivered");
            waits_after = 0;
            for (size_t at = trace.find("key wait", last_key); at != std::string::npos;
                 at = trace.find("key wait", at + 1))
                ++waits_after;
            return waits_after > 0;
        },
        15))
        << trace;
    RgbImage shown;
    ASSERT_TRUE(read_png_rgb(dir_ + "/shot.png", &shown));
    EXPECT_TRUE(shown.rgb == third.rgb) << "not the third page";
    EXPECT_EQ(count_in_trace(std::string("key typed ") + pgdn), 2u);
    tmux({"send-keys", "-t", "t", "Escape"});
    ASSERT_TRUE(ended()) << screen();
    EXPECT_EQ(status(), 0);
}

TEST_F(TerminalHost, an_escape_sequence_in_two_pieces_is_one_key_and_a_lone_esc_is_esc) {
    // A long escape wait, so that the pause between the pieces, however the
    // machine is loaded, stays well inside it.
    start("hotkey", {"--display=terminal", "--trace=" + dir_ + "/trace.txt"}, {"ESCDELAY=3000"});
    ASSERT_TRUE(shows("Esc to cancel"));
    ASSERT_TRUE(traced("key wait"));
    tmux({"send-keys", "-t", "t", "-H", "1b", "5b"});  // ESC [
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    tmux({"send-keys", "-t", "t", "-H", "42"});  // B: Down
    ASSERT_TRUE(traced("key delivered ch=0x00 scan=0x50 shift=0x00"))
        << read_file(dir_ + "/trace.txt");
    ASSERT_TRUE(traced("key wait", 2));
    EXPECT_EQ(count_in_trace("key typed"), 1u) << read_file(dir_ + "/trace.txt");

    tmux({"send-keys", "-t", "t", "-H", "1b"});  // Esc alone
    ASSERT_TRUE(ended()) << screen();
    EXPECT_EQ(status(), 0);
    EXPECT_EQ(count_in_trace("key delivered ch=0x1B scan=0x01 shift=0x00"), 1u)
        << read_file(dir_ + "/trace.txt");
    EXPECT_EQ(count_in_trace("key typed"), 2u);
    EXPECT_FALSE(fs::exists(dir_ + "/HotKey.cnf"));  // Esc cancels
}

// ---- What the terminal can do ---------------------------------------------------------

// A vt100's entry has no colours: the pane's cells, as capture-pane -e
// writes them, carry none.
TEST_F(TerminalHost, a_terminal_without_colours_gets_no_colour_escapes) {
    start("hotkey", {"--display=terminal"}, {"TERM=vt100", "COLORTERM=truecolor"});
    ASSERT_TRUE(shows("Esc to cancel")) << screen();
    std::string cells = tmux({"capture-pane", "-p", "-e", "-t", "t"});
    EXPECT_FALSE(has_colour_escape(cells)) << cells;
    EXPECT_NE(cells.find("\x1b[7m"), std::string::npos) << cells;  // the chosen item, reversed
    tmux({"send-keys", "-t", "t", "Escape"});
    ASSERT_TRUE(ended());
    EXPECT_EQ(status(), 0);
    expect_terminal_given_back();

    tmux({"kill-server"});
    fs::remove(dir_ + "/after.txt");
    std::string scr = two_colour_capture();
    start("nxview", {"--display=terminal", "--trace=" + dir_ + "/trace.txt", scr}, {"TERM=vt100"});
    ASSERT_TRUE(traced("key wait"));
    ASSERT_TRUE(shows("\u2588\u2588\u2588\u2588")) << screen();  // white is lit, black is not
    cells = tmux({"capture-pane", "-p", "-e", "-t", "t"});
    EXPECT_FALSE(has_colour_escape(cells)) << cells;
    tmux({"send-keys", "-t", "t", "Escape"});
    ASSERT_TRUE(ended());
    EXPECT_EQ(status(), 0);
}

TEST_F(TerminalHost, a_terminal_that_cannot_move_its_cursor_runs_the_program_headless) {
    const char* terms[] = {"TERM=dumb", "TERM=no-such-terminal-anywhere"};
    for (const char* term : terms) {
        SCOPED_TRACE(term);
        start("hotkey", {"--display=terminal"}, {term});
        ASSERT_TRUE(ended()) << screen();  // headless: Esc typed at the first wait
        EXPECT_EQ(status(), 0);
        std::string after = joined_screen();
        EXPECT_NE(after.find("running headless"), std::string::npos) << after;
        EXPECT_NE(after.find(std::string(term)), std::string::npos) << after;
        EXPECT_NE(after.find("Capture Screen Hotkey set to:"), std::string::npos) << after;
        tmux({"kill-server"});
        for (const char* f : {"before.txt", "after.txt", "status.txt"})
            fs::remove(dir_ + "/" + f);
    }
}

TEST_F(TerminalHost, with_no_x_server_at_display_nxview_runs_in_the_terminal_and_says_why) {
#ifndef NX_HAVE_SDL2
    GTEST_SKIP() << "a build without SDL2 never tries a window";
#endif
    std::string display = display_with_no_server();
    ASSERT_FALSE(display.empty());
    std::string scr = two_colour_capture();
    start("nxview", {"--trace=" + dir_ + "/trace.txt", scr},
          {"-u", "WAYLAND_DISPLAY", "-u", "SDL_VIDEODRIVER", "DISPLAY=" + display});
    ASSERT_TRUE(traced("key wait"));
    // The capture in the terminal's cells: white (256-colour 231) above.
    ASSERT_TRUE(wait_until(
        [&] {
            return tmux({"capture-pane", "-p", "-e", "-t", "t"}).find("48;5;231") !=
                   std::string::npos;
        },
        15))
        << screen();
    EXPECT_EQ(tmux({"display-message", "-p", "-t", "t", "#{alternate_on}"}), "1\n");
    tmux({"send-keys", "-t", "t", "Escape"});
    ASSERT_TRUE(ended()) << screen();
    EXPECT_EQ(status(), 0);
    std::string after = joined_screen();
    EXPECT_NE(after.find("the window could not be opened"), std::string::npos) << after;
    EXPECT_NE(after.find("running in the terminal"), std::string::npos) << after;
    expect_terminal_given_back();
}

} // namespace
