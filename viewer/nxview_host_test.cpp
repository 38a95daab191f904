// The nxview program as a user starts it: host options, a headless run with a
// screenshot of its first screen.
#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>

#include "hosts/spawn_for_tests.h"

namespace {

namespace fs = std::filesystem;

// Runs the built program as a separate process, so a test sees only its exit status, its two
// output streams and the files it leaves. Each test has a fresh directory, removed afterwards.
class NxviewHost : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/nxview_host_test_XXXXXX";
        // mkdtemp writes the final name over the X characters, so the pattern must be a writable
        // array and is copied to dir only after the call.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }
    pc::ProgramRun nxview(const std::vector<std::string>& args) {
        return pc::run_program_file(NX_BIN_DIR "/nxview", args, dir);
    }
    std::string at(const char* name) const { return dir + "/" + name; }
    std::string dir;
};

TEST_F(NxviewHost, help_lists_the_host_options_and_exits_0) {
    pc::ProgramRun r = nxview({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Usage: nxview"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("--display=window|terminal|headless"), std::string::npos);
    EXPECT_NE(r.out.find("--screenshot=FILE"), std::string::npos);
}

TEST_F(NxviewHost, version_names_the_program_and_exits_0) {
    pc::ProgramRun r = nxview({"--version"});
    EXPECT_EQ(r.status, 0);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(r.out.rfind("nxview ", 0), 0u) << r.out;
}

TEST_F(NxviewHost, a_bad_host_option_is_an_error_and_exit_status_2) {
    for (const char* option : {"--adapter=mda", "--colour", "--keys=Shift+Nothing"}) {
        // The screenshot serves as a marker: if the program ran in spite of the bad option,
        // never.png would be there.
        pc::ProgramRun r = nxview({option, "--screenshot=" + at("never.png")});
        EXPECT_EQ(r.status, 2) << option;
        EXPECT_NE(r.err.find("nxview: "), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(at("never.png"))) << "the program ran despite " << option;
    }
}

TEST_F(NxviewHost, a_headless_run_writes_a_png_of_its_text_screen_in_80_by_25_cells) {
    pc::ProgramRun r = nxview({"--screenshot=" + at("start.png")});
    ASSERT_EQ(r.status, 0) << r.err;
    pc::Frame image;
    ASSERT_TRUE(pc::read_png_frame(at("start.png"), &image));
    // The cell size is left open: 720 x 400 passes with cells of 9 x 16, while the width check
    // below asks for cells at least 8 pixels wide.
    EXPECT_EQ(image.width % 80, 0u);
    EXPECT_EQ(image.height % 25, 0u);
    EXPECT_GE(image.width, 640u);
    bool lit = false;
    for (uint8_t v : image.rgb) lit = lit || v != 0;
    EXPECT_TRUE(lit) << "the start screen is all black";
}

TEST_F(NxviewHost, a_text_screenshot_has_25_lines) {
    pc::ProgramRun r = nxview({"--display=headless", "--adapter=hercules",
                               "--screenshot=" + at("start.txt")});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string text = pc::read_whole_file(at("start.txt"));
    size_t lines = 0;
    // Counts line ends, so the last row must end in a newline too.
    for (char c : text) lines += c == '\n';
    EXPECT_EQ(lines, 25u);
}

// The environment of a script: no display to open a window on (standard
// input and output are no terminal either), so the run is headless.
std::vector<std::string> without_display() {
    std::vector<std::string> settings;
    for (char** e = environ; *e != nullptr; ++e) {
        // The equals sign is part of the comparison, so only these exact names are dropped.
        // Matching starts at the first character, which is why WAYLAND_DISPLAY needs a test of its
        // own.
        if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "WAYLAND_DISPLAY=", 16) != 0)
            settings.push_back(*e);
    }
    return settings;
}

TEST_F(NxviewHost, a_file_it_cannot_open_from_a_script_is_one_line_on_standard_error) {
    std::vector<std::string> settings = without_display();
    // These pointers lead into the strings of settings, which must stay alive and unchanged until
    // the last run; the closing null marks the end of the list.
    std::vector<char*> envp;
    for (std::string& s : settings)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    // Without an argument the viewer is handed an empty name, and the message then ends without a
    // trailing blank.
    const struct {
        std::vector<std::string> args;
        std::string said;
    } cases[] = {
        {{at("no-such-file")}, "nxview: could not open " + at("no-such-file") + "\n"},
        {{}, "nxview: could not open\n"},
    };
    for (const auto& c : cases) {
        const pc::ProgramRun r =
            pc::run_program_file(NX_BIN_DIR "/nxview", c.args, dir, envp.data());
        // nxview_main returns 0 whatever becomes of the file, so the failure shows only on
        // standard error.
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, c.said);
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(NxviewHost, a_trace_or_screenshot_that_cannot_be_written_is_exit_status_2_with_a_message) {
    const struct {
        std::string option;
        std::string said;
    } cases[] = {
        {"--trace=" + at("no/such/dir/t.txt"), "cannot write the trace " + at("no/such/dir/t.txt")},
        {"--screenshot=" + at("no/such/dir/s.png"), "cannot write " + at("no/such/dir/s.png")},
    };
    for (const auto& c : cases) {
        // The directories do not exist under the fresh test directory, so the output cannot be
        // created. The missing input file alone would give status 0, so the 2 comes from the
        // failed output.
        const pc::ProgramRun r = nxview({c.option, "--keys=Esc", at("no-such-file")});
        EXPECT_EQ(r.status, 2) << c.option;
        EXPECT_NE(r.err.find("nxview: " + c.said), std::string::npos) << r.err;
    }
}

}  // namespace
