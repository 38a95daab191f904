// nxview and hotkey in a window on an X server of their own (Xvfb), with keys
// typed by xdotool and the window's picture taken by ImageMagick's import,
// as a person at the screen would see and use them.
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>

#ifdef NX_HAVE_X11
#include <X11/Xlib.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "hosts/closing_test_support.h"
#include "hosts/hosts_test_support.h"
#include "hosts/window_host_layout.h"

namespace {

using namespace hosts;

class WindowHost : public testing::Test {
  protected:
    static void SetUpTestSuite() {
#ifndef NX_HAVE_SDL2
        missing_ = "this build has no window host (SDL2 was not found)";
        return;
#endif
        xvfb_path_ = find_tool("Xvfb");
        xdotool_ = find_tool("xdotool");
        import_ = find_tool("import");
        if (xvfb_path_.empty() || xdotool_.empty() || import_.empty()) {
            missing_ = "needs Xvfb, xdotool and ImageMagick's import";
            return;
        }
        start_xvfb();
    }

    static void TearDownTestSuite() {
        if (xvfb_ > 0) {
            kill(xvfb_, SIGTERM);
            wait_exit(xvfb_, 10);
            xvfb_ = -1;
        }
    }

    // An X server on a display number it picks itself, which it writes to a
    // pipe. Without auto-repeat: on a loaded machine the release of a key
    // xdotool types may come late enough for the server to repeat the key.
    static void start_xvfb() {
        int fds[2];
        if (pipe(fds) != 0) {
            missing_ = "no pipe for Xvfb";
            return;
        }
        xvfb_ = spawn({xvfb_path_, "-displayfd", std::to_string(fds[1]), "-screen", "0",
                       "1280x1024x24", "-nolisten", "tcp", "-noreset", "-r"},
                      environment_with({}));
        close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c;
        while (xvfb_ > 0 && poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (number.empty()) {
            missing_ = "Xvfb did not start";
            return;
        }
        display_ = ":" + number;
    }

    void SetUp() override {
        if (!missing_.empty()) GTEST_SKIP() << missing_;
        ASSERT_FALSE(display_.empty()) << "Xvfb did not start";
        char pattern[] = "/tmp/window_host_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }

    void TearDown() override {
        if (program_ > 0) {
            kill(program_, SIGKILL);
            wait_exit(program_, 10);
        }
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    std::vector<std::string> env() const {
        return environment_with({{"DISPLAY", display_}});
    }

    // For the programs in a window. The D-Bus, X and GL libraries that SDL
    // loads keep memory to the end of the process, which a sanitizer build's
    // leak check would report: the tests run with the suppressions for those
    // libraries (LSAN_OPTIONS, set for ctest), which leave every leak of the
    // system's own reported; run by hand, the test sets them itself.
    std::vector<std::string>
    window_env(std::vector<std::pair<std::string, std::string>> more = {}) const {
        more.emplace_back("DISPLAY", display_);
        const char* lsan = std::getenv("LSAN_OPTIONS");
        if (lsan == nullptr || std::strstr(lsan, "suppressions=") == nullptr) {
            std::string options = lsan != nullptr && lsan[0] != 0 ? std::string(lsan) + ":" : "";
            more.emplace_back("LSAN_OPTIONS", options + NX_LSAN_OPTIONS);
        }
        return environment_with(more, {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
    }

    // Starts a program in the test's directory; its output goes to out.txt, err.txt.
    void start(const char* program, std::vector<std::string> args,
               std::vector<std::pair<std::string, std::string>> more_env = {}) {
        args.insert(args.begin(), std::string(NX_BIN_DIR) + "/" + program);
        program_ = spawn(args, window_env(std::move(more_env)), dir_, dir_ + "/out.txt",
                         dir_ + "/err.txt");
        ASSERT_GT(program_, 0);
    }

    int end_of_program(double seconds = 20) {
        int status = wait_exit(program_, seconds);
        program_ = -1;
        return status;
    }

    unsigned count_in_trace(const std::string& what) const {
        std::string trace = read_file(dir_ + "/trace.txt");
        unsigned n = 0;
        for (size_t at = trace.find(what); at != std::string::npos; at = trace.find(what, at + 1))
            ++n;
        return n;
    }

    bool waits_for_key(unsigned waits = 1) const {
        return wait_until([&] { return count_in_trace("key wait") >= waits; }, 20);
    }

    std::string xdotool(const std::vector<std::string>& args) {
        std::vector<std::string> argv{xdotool_};
        argv.insert(argv.end(), args.begin(), args.end());
        std::string out;
        run_tool(argv, env(), &out, dir_);
        return out;
    }

    // The program's window, once it is there.
    std::string window() {
        std::string id;
        wait_until(
            [&] {
                std::string out =
                    xdotool({"search", "--onlyvisible", "--pid", std::to_string(program_)});
                id = out.substr(0, out.find('\n'));
                return !id.empty();
            },
            20);
        return id;
    }

    void type_keys(const std::string& id, const std::vector<std::string>& keys) {
        xdotool({"windowfocus", "--sync", id});
        for (const std::string& k : keys)
            xdotool({"key", k});
    }

    bool shoot(const std::string& id, const std::string& path) {
        return run_tool({import_, "-window", id, path}, env(), nullptr, dir_) == 0;
    }

    // Whether the window shows the program's screen: some pixel is not black.
    bool drawn(const std::string& id) {
        return wait_until(
            [&] {
                RgbImage seen;
                std::string shot = dir_ + "/drawn.png";
                if (!shoot(id, shot) || !read_png_rgb(shot, &seen)) return false;
                for (uint8_t v : seen.rgb)
                    if (v != 0) return true;
                return false;
            },
            20);
    }

    std::string make_capture(const char* name, int screen_type, unsigned width, unsigned height,
                             unsigned colours) {
        return make_detailed_capture(dir_, name, screen_type, width, height, colours, env());
    }

    static std::string missing_;
    static std::string display_;
    static std::string xvfb_path_, xdotool_, import_;
    static pid_t xvfb_;
    std::string dir_;
    pid_t program_ = -1;
};

std::string WindowHost::missing_;
std::string WindowHost::display_;
std::string WindowHost::xvfb_path_;
std::string WindowHost::xdotool_;
std::string WindowHost::import_;
pid_t WindowHost::xvfb_ = -1;

// The window's picture sampled back to the screen's own pixels: the pixel at
// the centre of each screen pixel's place in the window. Returns how many
// differ from the headless screenshot.
unsigned pixels_differing(const RgbImage& window, const RgbImage& screen) {
    pc::Placement p = pc::place_screen(screen.width, screen.height, window.width, window.height);
    unsigned differ = 0;
    for (unsigned y = 0; y < screen.height; ++y) {
        for (unsigned x = 0; x < screen.width; ++x) {
            unsigned wx = p.x + (2 * x + 1) * p.width / (2 * screen.width);
            unsigned wy = p.y + (2 * y + 1) * p.height / (2 * screen.height);
            if (std::memcmp(window.at(wx, wy), screen.at(x, y), 3) != 0) ++differ;
        }
    }
    return differ;
}

struct CaptureCase {
    const char* name;
    int screen_type;
    unsigned width, height, colours;
    const char* adapter;
};

TEST_F(WindowHost,
       a_capture_in_the_window_matches_its_headless_screenshot_and_esc_ends_the_viewer) {
    const CaptureCase cases[] = {
        {"vga256", 11, 320, 200, 256, "--adapter=vga"}, // stretched to 4:3 at twice its width
        {"ega16", 5, 640, 350, 16, "--adapter=ega"},    // stretched to 640 x 480
        {"herc", 3, 720, 348, 2, "--adapter=hercules"}, // the window grows to 720 x 540
    };
    for (const CaptureCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string scr = make_capture(c.name, c.screen_type, c.width, c.height, c.colours);
        std::string reference = dir_ + "/" + c.name + "_headless.png";
        ASSERT_EQ(run_tool({std::string(NX_BIN_DIR) + "/nxview", "--display=headless", c.adapter,
                            "--screenshot=" + reference, scr},
                           env(), nullptr, dir_),
                  0);
        RgbImage screen;
        ASSERT_TRUE(read_png_rgb(reference, &screen));
        ASSERT_EQ(screen.width, c.width);

        start("nxview", {"--display=window", c.adapter, "--trace=" + dir_ + "/trace.txt", scr});
        ASSERT_TRUE(waits_for_key()) << read_file(dir_ + "/err.txt");
        std::string id = window();
        ASSERT_FALSE(id.empty()) << read_file(dir_ + "/err.txt");
        std::string shot = dir_ + "/" + c.name + "_window.png";
        RgbImage seen;
        unsigned differ = ~0u;
        // The window is drawn when the viewer waits; give the X server a moment.
        wait_until(
            [&] {
                if (!shoot(id, shot) || !read_png_rgb(shot, &seen)) return false;
                differ = pixels_differing(seen, screen);
                return differ == 0;
            },
            10);
        EXPECT_EQ(differ, 0u) << "window " << seen.width << "x" << seen.height;
        EXPECT_GE(seen.width, pc::monitor_shape(c.width, c.height).width);

        type_keys(id, {"Escape"});
        EXPECT_EQ(end_of_program(), 0) << read_file(dir_ + "/err.txt");
        EXPECT_EQ(count_in_trace("key delivered ch=0x1B scan=0x01"), 1u);
        fs::remove(dir_ + "/trace.txt");
    }
}

TEST_F(WindowHost, a_resized_window_shows_the_screen_at_the_largest_whole_multiple_that_fits) {
    std::string scr = make_capture("resized", 11, 320, 200, 256);
    std::string reference = dir_ + "/resized_headless.png";
    ASSERT_EQ(run_tool({std::string(NX_BIN_DIR) + "/nxview", "--display=headless",
                        "--screenshot=" + reference, scr},
                       env(), nullptr, dir_),
              0);
    RgbImage screen;
    ASSERT_TRUE(read_png_rgb(reference, &screen));
    start("nxview", {"--display=window", "--trace=" + dir_ + "/trace.txt", scr});
    ASSERT_TRUE(waits_for_key());
    std::string id = window();
    ASSERT_FALSE(id.empty());
    // 1000 x 800 holds 320 x 240 three times: 960 x 720, centred.
    xdotool({"windowmove", "--sync", id, "0", "0"});
    xdotool({"windowsize", "--sync", id, "1000", "800"});
    std::string shot = dir_ + "/resized_window.png";
    RgbImage seen;
    unsigned differ = ~0u;
    wait_until(
        [&] {
            if (!shoot(id, shot) || !read_png_rgb(shot, &seen) || seen.width != 1000) return false;
            differ = pixels_differing(seen, screen);
            return differ == 0;
        },
        10);
    EXPECT_EQ(seen.width, 1000u);
    EXPECT_EQ(seen.height, 800u);
    EXPECT_EQ(differ, 0u);
    // The border around the 960 x 720 picture is black.
    EXPECT_EQ(std::memcmp(seen.at(19, 400), "\0\0\0", 3), 0);
    EXPECT_EQ(std::memcmp(seen.at(500, 39), "\0\0\0", 3), 0);
    type_keys(id, {"Escape"});
    EXPECT_EQ(end_of_program(), 0);
}

struct TypedKey {
    const char* xdotool; // the key as xdotool names it
    const char* bios;    // what the BIOS queue receives
};

TEST_F(WindowHost, keys_typed_in_the_window_reach_the_bios_queue_as_a_pc_keyboard_gives_them) {
    start("hotkey", {"--display=window", "--trace=" + dir_ + "/trace.txt"});
    ASSERT_TRUE(waits_for_key()) << read_file(dir_ + "/err.txt");
    std::string id = window();
    ASSERT_FALSE(id.empty());
    const TypedKey keys[] = {
        {"Down", "ch=0x00 scan=0x50 shift=0x00"},
        {"Up", "ch=0x00 scan=0x48 shift=0x00"},
        {"shift+Up", "ch=0x00 scan=0x48 shift=0x02"},
        {"Next", "ch=0x00 scan=0x51 shift=0x00"},  // PgDn
        {"Prior", "ch=0x00 scan=0x49 shift=0x00"}, // PgUp
        {"End", "ch=0x00 scan=0x4F shift=0x00"},
        {"ctrl+End", "ch=0x00 scan=0x75 shift=0x04"},
        {"ctrl+Home", "ch=0x00 scan=0x77 shift=0x04"},
        {"F1", "ch=0x00 scan=0x3B shift=0x00"},
        {"F5", "ch=0x00 scan=0x3F shift=0x00"},
        {"KP_Up", "ch=0x00 scan=0x48 shift=0x00"},       // keypad 8 without Num Lock
        {"shift+KP_Up", "ch=0x38 scan=0x48 shift=0x02"}, // with Shift: the digit
        {"shift+KP_Next", "ch=0x33 scan=0x51 shift=0x02"},
        {"a", "ch=0x61 scan=0x1E shift=0x00"},
        {"shift+a", "ch=0x41 scan=0x1E shift=0x02"},
        {"7", "ch=0x37 scan=0x08 shift=0x00"},
        {"space", "ch=0x20 scan=0x39 shift=0x00"},
    };
    unsigned delivered = 0;
    for (const TypedKey& k : keys) {
        SCOPED_TRACE(k.xdotool);
        type_keys(id, {k.xdotool});
        ++delivered;
        ASSERT_TRUE(wait_until([&] { return count_in_trace("key delivered") >= delivered; }, 10));
        ASSERT_TRUE(waits_for_key(delivered + 1));
        std::string trace = read_file(dir_ + "/trace.txt");
        size_t last = trace.rfind("key delivered");
        EXPECT_EQ(trace.substr(last, trace.find('\n', last) - last),
                  std::string("key delivered ") + k.bios);
    }
    // The space bar selected the first item; two down and Return choose " SHIFT CTRL".
    type_keys(id, {"Down", "Down", "Return"});
    EXPECT_EQ(end_of_program(), 0);
    EXPECT_EQ(read_file(dir_ + "/HotKey.cnf"), std::string("\x90\x19\x02", 3));
    EXPECT_NE(read_file(dir_ + "/out.txt").find("Capture Screen Hotkey set to:  SHIFT CTRL"),
              std::string::npos);
}

TEST_F(WindowHost, closing_the_window_in_the_hotkey_menu_ends_it_without_writing_the_file) {
#ifndef NX_HAVE_X11
    GTEST_SKIP() << "closing a window needs the X11 client library";
#else
    start("hotkey", {"--display=window", "--trace=" + dir_ + "/trace.txt"});
    ASSERT_TRUE(waits_for_key()) << read_file(dir_ + "/err.txt");
    std::string id = window();
    ASSERT_FALSE(id.empty());
    type_keys(id, {"Down", "Down"});  // a choice made but not taken
    // Both taken: keys that come together are taken at one wait, so it is
    // the keys the trace is counted by, not the waits.
    ASSERT_TRUE(wait_until(
        [&] { return count_in_trace("key delivered ch=0x00 scan=0x50 shift=0x00") >= 2; }, 20))
        << read_file(dir_ + "/trace.txt");

    // What a window manager does for the close button: WM_DELETE_WINDOW.
    Display* x = XOpenDisplay(display_.c_str());
    ASSERT_NE(x, nullptr);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = Window(std::stoul(id));
    e.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(x, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(x, e.xclient.window, False, NoEventMask, &e);
    XFlush(x);
    XCloseDisplay(x);

    EXPECT_EQ(end_of_program(), 0) << read_file(dir_ + "/err.txt");
    EXPECT_FALSE(fs::exists(dir_ + "/HotKey.cnf"));
    // It left as Esc leaves: the stored choice (none, so the first) reported.
    EXPECT_NE(read_file(dir_ + "/out.txt").find("Capture Screen Hotkey set to:  R-SHIFT L-SHIFT"),
              std::string::npos)
        << read_file(dir_ + "/out.txt");
    EXPECT_GE(count_in_trace("key delivered ch=0x1B"), 1u);
#endif
}

// SIGINT, SIGTERM and SIGHUP while nxview builds its work files and while a
// slow format program converts: the run ends as after Esc, the format
// program with it, nothing of the run is left, and the status is 128 + the
// signal's number.
TEST_F(WindowHost, a_signal_ends_nxview_building_or_converting_and_leaves_nothing_behind) {
    const closing_test::Scene scene(dir_);
    const std::vector<std::string> harness{"out.txt", "err.txt"};
    const std::vector<std::string> before = scene.contents(harness);
    for (bool converting : {false, true}) {
        for (const closing_test::SignalCase& c : closing_test::ending_signals) {
            SCOPED_TRACE(std::string(c.name) + (converting ? " converting" : " building"));
            scene.clear_record();
            std::vector<std::string> args{"--display=window"};
            const std::vector<std::string> run =
                converting ? scene.conversion_args() : scene.building_args();
            args.insert(args.end(), run.begin(), run.end());
            start("nxview", args);
            ASSERT_TRUE(converting ? scene.converting() : scene.building())
                << read_file(dir_ + "/err.txt");
            kill(program_, c.sig);
            EXPECT_EQ(end_of_program(), 128 + c.sig) << read_file(dir_ + "/err.txt");
            scene.expect_format_program_ended();
            EXPECT_EQ(scene.contents(harness), before) << "the run left something behind";
        }
    }
}

TEST_F(WindowHost, a_program_waiting_for_a_key_in_the_window_uses_no_cpu) {
    std::string scr = make_capture("idle", 11, 320, 200, 256);
    start("nxview", {"--display=window", "--trace=" + dir_ + "/trace.txt", scr});
    ASSERT_TRUE(waits_for_key());
    std::string id = window();
    ASSERT_FALSE(id.empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(500)); // drawn and settled
    CpuWhileWaiting m = measure_idle_cpu(program_);
    ASSERT_GE(m.cpu_us, 0);
    std::printf("window host: %.3f ms of CPU over %.0f s waiting for a key (%.4f%% of one core)\n",
                m.cpu_us / 1000.0, m.seconds, m.percent());
    RecordProperty("idle_cpu_us", int(m.cpu_us));
    EXPECT_LT(m.percent(), 1.0);
    type_keys(id, {"Escape"});
    rusage usage{};
    int status = wait_exit(program_, 20, &usage);
    program_ = -1;
    EXPECT_EQ(status, 0);
    std::printf("window host: %ld ms of CPU for the whole run\n",
                long(usage.ru_utime.tv_sec * 1000 + usage.ru_utime.tv_usec / 1000 +
                     usage.ru_stime.tv_sec * 1000 + usage.ru_stime.tv_usec / 1000));
}

TEST_F(WindowHost, a_window_destroyed_from_outside_ends_the_program_as_closing_it_does) {
    struct Case {
        const char* program;
        std::vector<std::string> args;
        const char* leaves;  // on standard output
    };
    std::string scr = make_capture("gone", 11, 320, 200, 256);
    const Case cases[] = {
        {"hotkey",
         {"--display=window", "--trace=" + dir_ + "/trace.txt"},
         "Capture Screen Hotkey set to:  R-SHIFT L-SHIFT"},
        {"nxview", {"--display=window", "--trace=" + dir_ + "/trace.txt", scr}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        start(c.program, c.args);
        ASSERT_TRUE(waits_for_key()) << read_file(dir_ + "/err.txt");
        std::string id = window();
        ASSERT_FALSE(id.empty());
        // Once it is drawn: Mesa's software GL, which draws the window under
        // Xvfb, can crash in its own threads when the window goes while it
        // draws a frame.
        ASSERT_TRUE(drawn(id));
        // Destroyed by another client, past any window manager.
        xdotool({"windowclose", id});
        EXPECT_EQ(end_of_program(), 0) << read_file(dir_ + "/err.txt");
        EXPECT_EQ(read_file(dir_ + "/err.txt"), "");
        EXPECT_GE(count_in_trace("key delivered ch=0x1B"), 1u);
        EXPECT_FALSE(fs::exists(dir_ + "/HotKey.cnf"));
        EXPECT_NE(read_file(dir_ + "/out.txt").find(c.leaves), std::string::npos)
            << read_file(dir_ + "/out.txt");
        fs::remove(dir_ + "/trace.txt");
    }
}

TEST_F(WindowHost,
       without_a_sound_device_the_beeps_are_silent_and_the_sound_libraries_say_nothing) {
    // A DCX file of one page: the viewer beeps twice once its work files are
    // built. This machine may have a sound device or not; the second run
    // points ALSA at a card that is nowhere.
    std::string pbm = dir_ + "/page.pbm";
    {
        std::ofstream out(pbm);
        out << "P1\n32 16\n";
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 32; ++x)
                out << ((x + y) % 3 ? "0 " : "1 ");
            out << "\n";
        }
    }
    std::string dcx = dir_ + "/beeps.dcx";
    ASSERT_EQ(run_tool({std::string(NX_BIN_DIR) + "/dcxmake", dcx, pbm}, env(), nullptr, dir_), 0);
    const std::vector<std::pair<std::string, std::string>> sound_envs[] = {
        {},
        {{"SDL_AUDIODRIVER", "alsa"}, {"ALSA_CARD", "nxview-test-no-such-card"}},
    };
    for (const auto& sound : sound_envs) {
        SCOPED_TRACE(sound.empty() ? "as the machine is" : "ALSA without a card");
        start("nxview", {"--display=window", "--trace=" + dir_ + "/trace.txt", dcx}, sound);
        ASSERT_TRUE(wait_until([&] { return count_in_trace("tone ") >= 2; }, 30))
            << read_file(dir_ + "/trace.txt");
        ASSERT_TRUE(waits_for_key());
        std::string id = window();
        ASSERT_FALSE(id.empty());
        type_keys(id, {"Escape"});
        EXPECT_EQ(end_of_program(), 0);
        EXPECT_EQ(count_in_trace("tone "), 2u);
        EXPECT_EQ(read_file(dir_ + "/err.txt"), "");
        fs::remove(dir_ + "/trace.txt");
    }
}

// ---- Where no window can be seen ---------------------------------------------------

struct NoWindowCase {
    const char* what;
    std::vector<std::string> options;
    std::vector<std::pair<std::string, std::string>> env;
    int status;
    const char* says;
};

TEST(WindowStart, a_window_that_cannot_be_seen_is_refused_and_the_run_goes_on_or_ends_with_2) {
#ifndef NX_HAVE_SDL2
    GTEST_SKIP() << "a build without SDL2 never tries a window";
#else
    char pattern[] = "/tmp/window_start_test_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string dir = pattern;
    std::string display = display_with_no_server();
    ASSERT_FALSE(display.empty());
    // A text capture, which the viewer shows until a key.
    std::string scr = dir + "/text.scr";
    {
        std::ofstream text(dir + "/text.txt");
        text << "A capture to view\n";
    }
    ASSERT_EQ(run_tool({std::string(NX_BIN_DIR) + "/scrcap", "--text=" + dir + "/text.txt",
                        "--screen-type=2", scr},
                       environment_with({}), nullptr, dir),
              0);
    const NoWindowCase cases[] = {
        // Standard input is no terminal here: the run goes on headless.
        {"no server, the window by default", {}, {{"DISPLAY", display}}, 0, "running headless"},
        {"no server, the window asked for",
         {"--display=window"},
         {{"DISPLAY", display}},
         2,
         display.c_str()},
        {"a driver that draws nowhere",
         {"--display=window"},
         {{"DISPLAY", display}, {"SDL_VIDEODRIVER", "offscreen"}},
         2,
         "\"offscreen\" shows nothing"},
        {"a driver that draws nowhere, by default",
         {},
         {{"DISPLAY", display}, {"SDL_VIDEODRIVER", "dummy"}},
         0,
         "\"dummy\" shows nothing"},
    };
    for (const NoWindowCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> argv{std::string(NX_BIN_DIR) + "/nxview"};
        argv.insert(argv.end(), c.options.begin(), c.options.end());
        argv.push_back(scr);
        pid_t pid = spawn(argv, environment_with(c.env, {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}),
                          dir, dir + "/out.txt", dir + "/err.txt");
        ASSERT_GT(pid, 0);
        EXPECT_EQ(wait_exit(pid, 60), c.status);
        std::string err = read_file(dir + "/err.txt");
        EXPECT_EQ(err.rfind("nxview: the window could not be opened: ", 0), 0u) << err;
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;  // one line, no library's
    }
    fs::remove_all(dir);
#endif
}

std::string window_geometry(const std::string& xdotool_out) {
    // "Geometry: WxH" on the last of xdotool's lines.
    size_t at = xdotool_out.find("Geometry: ");
    if (at == std::string::npos) return "";
    return xdotool_out.substr(at + 10, xdotool_out.find('\n', at) - at - 10);
}

TEST_F(WindowHost, the_title_names_the_file_the_wheel_scrolls_and_alt_return_fills_the_screen) {
    write_fax_page(dir_ + "/page.pbm");
    std::string dcx = dir_ + "/fax.dcx";
    ASSERT_EQ(run_tool({std::string(NX_BIN_DIR) + "/dcxmake", dcx, dir_ + "/page.pbm"}, env(),
                       nullptr, dir_),
              0);
    std::string reference = dir_ + "/down3.png";
    ASSERT_EQ(run_tool({std::string(NX_BIN_DIR) + "/nxview", "--display=headless",
                        "--keys=Down*3", "--screenshot=" + reference, dcx},
                       env(), nullptr, dir_),
              0);
    start("nxview", {"--display=window", "--trace=" + dir_ + "/trace.txt",
                     "--screenshot=" + dir_ + "/shot.png", "fax.dcx"});
    ASSERT_TRUE(waits_for_key()) << read_file(dir_ + "/err.txt");
    std::string id = window();
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(xdotool({"getwindowname", id}), "nxview \u2014 fax.dcx\n");

    // Three notches of the wheel towards the user: three Down keys.
    xdotool({"mousemove", "--window", id, "200", "200"});
    for (int i = 0; i < 3; ++i)
        xdotool({"click", "--window", id, "5"});
    // Three Down keys taken, and the viewer waiting after them.
    auto waiting_after = [&](const char* key, unsigned n) {
        std::string t = read_file(dir_ + "/trace.txt");
        size_t last = t.rfind("key delivered");
        return count_in_trace(key) == n && last != std::string::npos &&
               t.find("key wait", last) != std::string::npos;
    };
    ASSERT_TRUE(
        wait_until([&] { return waiting_after("key delivered ch=0x00 scan=0x50 shift=0x00", 3); },
                   20))
        << read_file(dir_ + "/trace.txt");
    EXPECT_EQ(read_file(dir_ + "/shot.png"), read_file(reference));

    // The wheel turned sideways, and Shift with the wheel: Right and Left,
    // without Shift.
    xdotool({"click", "--window", id, "7"});
    ASSERT_TRUE(wait_until(
        [&] { return waiting_after("key delivered ch=0x00 scan=0x4D shift=0x00", 1); }, 20))
        << read_file(dir_ + "/trace.txt");
    xdotool({"windowfocus", "--sync", id});
    xdotool({"keydown", "shift"});
    xdotool({"click", "4"});
    xdotool({"keyup", "shift"});
    ASSERT_TRUE(wait_until(
        [&] { return waiting_after("key delivered ch=0x00 scan=0x4B shift=0x00", 1); }, 20))
        << read_file(dir_ + "/trace.txt");

    // Alt+Return: the whole screen of the X server, and back; F11 likewise.
    std::string windowed = window_geometry(xdotool({"getwindowgeometry", id}));
    unsigned keys_before = count_in_trace("key delivered");
    for (const char* key : {"alt+Return", "F11"}) {
        SCOPED_TRACE(key);
        type_keys(id, {key});
        EXPECT_TRUE(wait_until(
            [&] { return window_geometry(xdotool({"getwindowgeometry", id})) == "1280x1024"; },
            10))
            << window_geometry(xdotool({"getwindowgeometry", id}));
        if (std::string(key) == "alt+Return") {
            // The screen at the largest whole multiple the screen holds.
            RgbImage screen, seen;
            ASSERT_TRUE(read_png_rgb(dir_ + "/shot.png", &screen));
            unsigned differ = ~0u;
            wait_until(
                [&] {
                    std::string whole = dir_ + "/whole.png";
                    if (!shoot(id, whole) || !read_png_rgb(whole, &seen) || seen.width != 1280)
                        return false;
                    differ = pixels_differing(seen, screen);
                    return differ == 0;
                },
                10);
            EXPECT_EQ(differ, 0u);
        }
        type_keys(id, {key});
        EXPECT_TRUE(wait_until(
            [&] { return window_geometry(xdotool({"getwindowgeometry", id})) == windowed; }, 10))
            << window_geometry(xdotool({"getwindowgeometry", id})) << " for " << windowed;
    }
    EXPECT_EQ(count_in_trace("key delivered"), keys_before);
    EXPECT_EQ(count_in_trace("key typed"), count_in_trace("key delivered"));
    EXPECT_EQ(count_in_trace("ch=0x0D"), 0u) << "no Return reached the program";
    type_keys(id, {"Escape"});
    EXPECT_EQ(end_of_program(), 0) << read_file(dir_ + "/err.txt");
}

TEST_F(WindowHost, a_program_waiting_for_a_key_in_the_whole_screen_uses_no_cpu) {
    std::string scr = make_capture("whole", 11, 320, 200, 256);
    start("nxview", {"--display=window", "--trace=" + dir_ + "/trace.txt", scr});
    ASSERT_TRUE(waits_for_key());
    std::string id = window();
    ASSERT_FALSE(id.empty());
    type_keys(id, {"F11"});
    ASSERT_TRUE(wait_until(
        [&] { return window_geometry(xdotool({"getwindowgeometry", id})) == "1280x1024"; }, 10));
    std::this_thread::sleep_for(std::chrono::milliseconds(500)); // drawn and settled
    CpuWhileWaiting m = measure_idle_cpu(program_);
    ASSERT_GE(m.cpu_us, 0);
    std::printf("window host, the whole screen: %.3f ms of CPU over %.0f s waiting for a key "
                "(%.4f%% of one core)\n",
                m.cpu_us / 1000.0, m.seconds, m.percent());
    EXPECT_LT(m.percent(), 1.0);
    type_keys(id, {"Escape"});
    EXPECT_EQ(end_of_program(), 0);
}

} // namespace
