// nxview on a machine where more happens than the one run: runs started at
// once in one directory each see only their own intermediate files; what is
// planted under the names of those files is never written through; a name
// that is no regular file is refused at once; an intermediate directory too
// long to hold the run's own directory is refused, never cut.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "hosts/hosts_test_support.h"
#include "viewer/nxview_pages_test_support.h"
#include "viewer/nxview_test_support.h"

namespace {

using namespace nxview_test;
namespace fs = std::filesystem;

// The names of the intermediate files, the same in every run.
const char* const intermediate_names[] = {"tmp0.dat",    "tmp1.dat", "nxview.tmp", "piktshot.b&w",
                                          "tempscr.scr", "view.dat", "qvbview.tmp"};

// Pages differ from one run to the next, and the keys page through them at
// several factors, so that views painted from another run's work files show.
constexpr char dcx_keys[] = "--keys=3,PgDn,2,PgUp,4,8,PgDn,3,Down*3,2,PgUp,8,4,Right,3,1,Esc";
// A conversion's view, reduced and scrolled.
constexpr char conversion_keys[] = "--keys=Return,2,3,Down,1,Right*2,4,Esc";

class SharedMachine : public NxviewRun {
  protected:
    // Starts nxview headless in the test's directory; its output goes to
    // tag.out and tag.err.
    pid_t start(const std::string& tag, std::vector<std::string> args) const {
        args.insert(args.begin(), {NX_BIN_DIR "/nxview", "--display=headless"});
        return hosts::spawn(args, hosts::environment_with({}), dir, at(tag + ".out"),
                            at(tag + ".err"));
    }

    // Runs nxview to its end (a hang guard, not a time limit of the test).
    int run(const std::string& tag, const std::vector<std::string>& args) const {
        const pid_t pid = start(tag, args);
        return pid > 0 ? hosts::wait_exit(pid, 120) : -1;
    }

    // The bytes of the screenshots tag_0.png, tag_1.png, ...
    std::vector<std::string> screens(const std::string& tag) const {
        std::vector<std::string> shots;
        for (int i = 0; fs::exists(at(tag + "_" + std::to_string(i) + ".png")); ++i) {
            shots.push_back(pc::read_whole_file(at(tag + "_" + std::to_string(i) + ".png")));
        }
        return shots;
    }

    std::string shot_pattern(const std::string& tag) const { return at(tag + "_%d.png"); }

    // Every name in the test's directory, and in the directories in it.
    std::vector<std::string> tree() const {
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(dir)) {
            names.push_back(fs::relative(e.path(), dir).string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // Nothing of the runs is left beside what was there before: only their
    // own output (standard output and error, screenshots) came.
    void expect_nothing_left_but_output(const std::vector<std::string>& before) const {
        for (const std::string& name : tree()) {
            const bool output = name.find(".out") != std::string::npos ||
                                name.find(".err") != std::string::npos ||
                                name.find(".png") != std::string::npos;
            if (!output) {
                EXPECT_TRUE(std::find(before.begin(), before.end(), name) != before.end())
                    << name << " was left behind";
            }
        }
    }

    // Screens that differ between the run alone and the same run among others.
    static int differing(const std::vector<std::string>& alone,
                         const std::vector<std::string>& together) {
        int n = int(alone.size() > together.size() ? alone.size() - together.size()
                                                   : together.size() - alone.size());
        for (size_t i = 0; i < std::min(alone.size(), together.size()); ++i) {
            n += alone[i] != together[i] ? 1 : 0;
        }
        return n;
    }

    std::string dcx_file(int run) const {
        std::vector<BitPage> pages;
        for (int p = 0; p < 2; ++p) {
            pages.push_back(nxview_pages_test::pattern_page(1200, 1400, uint32_t(run * 2 + p)));
        }
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_TRUE(encode_dcx(pages, &bytes, &error)) << error;
        return write("fax" + std::to_string(run) + ".dcx", bytes);
    }

    // A 256-colour capture a CGA cannot show, scrambled, so that the
    // conversion makes its plain copy too.
    std::string capture_file(int run) const {
        std::vector<uint8_t> pixels = pattern_pixels(320, 200, 8);
        for (size_t i = 0; i < pixels.size(); ++i) {
            pixels[i] = uint8_t(pixels[i] * (run + 1) + (i / 320) * run);
        }
        return write("pic" + std::to_string(run) + ".scr",
                     scrambled_copy(encode_graphics_capture(state_for_type(11), distinct_colours(),
                                                            pixels.data())));
    }

    std::vector<std::string> conversion_args(int run, const std::string& tag) const {
        return {"--adapter=cga", conversion_keys, "--screenshot=" + shot_pattern(tag),
                capture_file(run), "-E" NX_BIN_DIR};
    }
};

TEST_F(SharedMachine, eight_page_viewers_at_once_in_one_directory_each_show_their_own_pages) {
    constexpr int runs = 8;
    std::vector<std::string> files;
    for (int i = 0; i < runs; ++i)
        files.push_back(dcx_file(i));
    const std::vector<std::string> before = tree();
    auto args = [&](int i, const std::string& tag) {
        return std::vector<std::string>{"--memory=0", dcx_keys, "--screenshot=" + shot_pattern(tag),
                                        files[size_t(i)]};
    };
    std::vector<std::vector<std::string>> alone;
    for (int i = 0; i < runs; ++i) {
        const std::string tag = "alone" + std::to_string(i);
        ASSERT_EQ(run(tag, args(i, tag)), 0) << pc::read_whole_file(at(tag + ".err"));
        alone.push_back(screens(tag));
        ASSERT_EQ(alone.back().size(), 19u) << "a screen at each key's wait";
    }
    std::vector<pid_t> pids;
    for (int i = 0; i < runs; ++i) {
        const std::string tag = "together" + std::to_string(i);
        pids.push_back(start(tag, args(i, tag)));
    }
    for (int i = 0; i < runs; ++i) {
        EXPECT_EQ(hosts::wait_exit(pids[size_t(i)], 120), 0) << i;
    }
    for (int i = 0; i < runs; ++i) {
        EXPECT_EQ(differing(alone[size_t(i)], screens("together" + std::to_string(i))), 0)
            << "run " << i << " showed screens of another";
    }
    expect_nothing_left_but_output(before);
}

TEST_F(SharedMachine, three_conversions_at_once_in_one_directory_each_show_their_own_capture) {
    constexpr int runs = 3;
    std::vector<std::vector<std::string>> alone;
    for (int i = 0; i < runs; ++i) {
        const std::string tag = "alone" + std::to_string(i);
        ASSERT_EQ(run(tag, conversion_args(i, tag)), 0) << pc::read_whole_file(at(tag + ".err"));
        alone.push_back(screens(tag));
        ASSERT_EQ(alone.back().size(), 9u) << "the box and the views";
    }
    for (int i = 1; i < runs; ++i) {
        ASSERT_NE(alone[size_t(i)][1], alone[0][1]) << "the captures look alike";
    }
    const std::vector<std::string> before = tree();
    std::vector<pid_t> pids;
    for (int i = 0; i < runs; ++i) {
        const std::string tag = "together" + std::to_string(i);
        pids.push_back(start(tag, conversion_args(i, tag)));
    }
    for (int i = 0; i < runs; ++i) {
        EXPECT_EQ(hosts::wait_exit(pids[size_t(i)], 120), 0) << i;
    }
    for (int i = 0; i < runs; ++i) {
        EXPECT_EQ(differing(alone[size_t(i)], screens("together" + std::to_string(i))), 0)
            << "conversion " << i << " showed another capture";
    }
    expect_nothing_left_but_output(before);
}

// Links planted in a shared intermediate directory under every name the
// intermediate files have: a page viewer that builds its work files and a
// conversion with its plain copy run beside them, and every target keeps its
// bytes; the links stay as they were, and nothing else is left.
TEST_F(SharedMachine, links_planted_under_the_intermediate_names_are_never_written_through) {
    fs::create_directories(at("shared"));
    fs::create_directories(at("targets"));
    for (const char* name : intermediate_names) {
        std::ofstream(at("targets/") + name) << "keep " << name;
        fs::create_symlink(at("targets/") + name, at("shared/") + name);
    }
    const std::string fax = dcx_file(0);
    ASSERT_EQ(run("dcx", {"--memory=0", dcx_keys, "--screenshot=" + shot_pattern("dcx"), fax,
                          "-I" + at("shared")}),
              0)
        << pc::read_whole_file(at("dcx.err"));
    ASSERT_EQ(run("conversion", conversion_args(0, "conversion")), 0);
    std::vector<std::string> args = conversion_args(1, "conversion_shared");
    args.push_back("-I" + at("shared"));
    ASSERT_EQ(run("conversion_shared", args), 0)
        << pc::read_whole_file(at("conversion_shared.err"));
    EXPECT_EQ(screens("conversion_shared").size(), 9u) << "the conversion was viewed";

    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(at("shared")))
        left.push_back(e.path().filename());
    std::sort(left.begin(), left.end());
    std::vector<std::string> planted(std::begin(intermediate_names), std::end(intermediate_names));
    std::sort(planted.begin(), planted.end());
    EXPECT_EQ(left, planted);
    for (const char* name : intermediate_names) {
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(at("shared/") + name))) << name;
        EXPECT_EQ(pc::read_whole_file(at("targets/") + name), std::string("keep ") + name) << name;
    }
}

// A FIFO no one writes to, a socket and a character device: each is refused
// at once with the message of a file that cannot be opened, and the run ends
// by itself with status 0.
TEST_F(SharedMachine, a_name_that_is_no_regular_file_is_refused_at_once) {
    ASSERT_EQ(mkfifo(at("fifo").c_str(), 0600), 0);
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socket_path = at("socket");
    ASSERT_LT(socket_path.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socket_path.c_str());
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(sock, 1), 0);
    for (const std::string& name : {at("fifo"), socket_path, std::string("/dev/zero")}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(run("refused", {"--screenshot=" + at("refused.txt"), name}), 0)
            << pc::read_whole_file(at("refused.err"));
        const std::vector<std::string> rows = read_lines(at("refused.txt"));
        ASSERT_EQ(rows.size(), 25u);
        EXPECT_EQ(rows[24].rfind("could not open  " + name, 0), 0u) << rows[24];
    }
    close(sock);
}

// The intermediate directory holds the run's own directory: a name of eight
// characters and a '\' more, in the 80 bytes of the setting. One that leaves
// no room for it is refused with a message, never cut; one that does is used.
TEST_F(SharedMachine, an_intermediate_directory_too_long_to_hold_the_runs_own_is_refused) {
    std::string deep = dir;
    while (deep.size() < 69)
        deep += "/d";
    deep.resize(69);
    if (deep.back() == '/') deep.back() = 'e';
    fs::create_directories(deep);
    const std::string fax = dcx_file(1);
    struct Case {
        std::string directory;
        bool refused;
    } cases[] = {
        {deep, false},                        // 69 characters, 70 with its '\'
        {deep + "f", true},                   // 71 with its '\': no room
        {deep + std::string(30, 'g'), true},  // too long for the setting itself
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.directory.size());
        fs::create_directories(c.directory);
        if (c.refused) {
            EXPECT_EQ(run("long", {"--memory=0", "--screenshot=" + at("long%d.txt"), fax,
                                   "-I" + c.directory}),
                      0);
            const std::vector<std::string> rows = read_lines(at("long0.txt"));
            ASSERT_EQ(rows.size(), 25u);
            const std::string message = "intermediate directory name too long: " + c.directory;
            EXPECT_EQ(rows[24].substr(0, 60), message.substr(0, 60)) << rows[24];
            EXPECT_FALSE(fs::exists(at("long1.txt"))) << "the run ended after the message";
            fs::remove(at("long0.txt"));
        } else {
            EXPECT_EQ(run("long", {"--memory=0", dcx_keys, "--screenshot=" + shot_pattern("long"),
                                   fax, "-I" + c.directory}),
                      0);
            EXPECT_EQ(screens("long").size(), 19u) << "the pages were viewed";
        }
        EXPECT_TRUE(fs::is_empty(c.directory)) << "nothing is left there";
    }
}

}  // namespace
