// The window host is a module that only a window run loads: a headless run
// of nxview or hotkey maps none of SDL's libraries, nor the X11, Wayland and
// sound libraries beneath them. The dynamic loader's own account of every
// library it maps (LD_DEBUG=libs) is the evidence.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "hosts/hosts_test_support.h"

namespace {

using namespace hosts;

struct Mapped {
    std::string program;
    std::vector<std::string> args;
};

TEST(WindowModule, a_headless_run_maps_none_of_the_window_libraries) {
    char pattern[] = "/tmp/nx_window_module_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    const Mapped runs[] = {
        {"nxview", {"--display=headless", "no-such-file.scr"}},
        {"nxview", {"--version"}},
        {"hotkey", {"--display=headless", "--keys=Esc"}},
    };
    const std::regex window_library("lib(SDL2|X11|xcb|wayland|asound|pulse|dbus|GL)[^ ]*\\.so");
    for (const Mapped& m : runs) {
        SCOPED_TRACE(m.program + " " + m.args.front());
        std::vector<std::string> argv = {std::string(NX_BIN_DIR) + "/" + m.program};
        argv.insert(argv.end(), m.args.begin(), m.args.end());
        const std::string err = dir + "/err.txt";
        pid_t pid = spawn(argv, environment_with({{"LD_DEBUG", "libs"}}), dir, "", err);
        ASSERT_GT(pid, 0);
        ASSERT_NE(wait_exit(pid, 60), -1);
        const std::string loader = read_file(err);
        // The loader did speak: the C library is among what it mapped.
        ASSERT_NE(loader.find("calling init:"), std::string::npos) << loader;
        std::smatch found;
        EXPECT_FALSE(std::regex_search(loader, found, window_library)) << found.str();
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
