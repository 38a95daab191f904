// The hotkey program as a user starts it: host options and a headless run.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "pc/spawn_for_tests.h"

namespace {

namespace fs = std::filesystem;

class HotkeyHost : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/hotkey_host_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }
    pc::ProgramRun hotkey(const std::vector<std::string>& args) {
        return pc::run_program_file(NX_BIN_DIR "/hotkey", args, dir);
    }
    std::string dir;
};

TEST_F(HotkeyHost, help_lists_the_host_options_and_exits_0) {
    pc::ProgramRun r = hotkey({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Usage: hotkey"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("--keys=LIST"), std::string::npos);
}

TEST_F(HotkeyHost, a_bad_host_option_is_an_error_and_exit_status_2) {
    pc::ProgramRun r = hotkey({"--memory=lots"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--memory"), std::string::npos) << r.err;
}

TEST_F(HotkeyHost, a_headless_run_with_no_keys_comes_to_an_end_by_itself) {
    pc::ProgramRun r = hotkey({"--display=headless"});
    EXPECT_GE(r.status, 0) << r.err;
    EXPECT_NE(r.status, 3) << r.err;   // not stopped for failing to end
}

}  // namespace
