// The hotkey program as a user starts it: host options, and headless runs
// with key scripts in a scratch directory, with and without PIKT and -i.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <strings.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "hosts/spawn_for_tests.h"
#include "hotkey/hotkey_test_support.h"
#include "pc/disk_full_for_tests.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

class HotkeyHost : public testing::Test, public hotkey_test::ScratchFiles {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/hotkey_host_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        fs::create_directory(at("out"));
        fs::create_directory(at("work"));
    }
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(at("work"), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(dir, ignored);
    }
    pc::ProgramRun hotkey(const std::vector<std::string>& args) {
        return pc::run_program_file(NX_BIN_DIR "/hotkey", args, at("out"));
    }
    // Runs hotkey headless in the directory "work" with the environment of
    // the tests, less any PIKT, plus env; standard output and error go to
    // "out".
    pc::ProgramRun run(const std::vector<std::string>& env, const std::vector<std::string>& args) {
        std::vector<std::string> entries;
        for (char** e = environ; *e != nullptr; ++e) {
            if (strncasecmp(*e, "PIKT=", 5) != 0) entries.emplace_back(*e);
        }
        entries.insert(entries.end(), env.begin(), env.end());
        std::vector<char*> envp;
        for (std::string& e : entries) envp.push_back(e.data());
        envp.push_back(nullptr);

        std::vector<std::string> words{"--display=headless"};
        words.insert(words.end(), args.begin(), args.end());
        return pc::run_program_file(NX_BIN_DIR "/hotkey", words, at("out"), envp.data(),
                                    at("work"));
    }
    // run ({}, args) on a disk that takes no more than file_size_limit bytes
    // of a file. Its standard output comes through a pipe, which the limit
    // does not touch, and its standard error goes nowhere.
    pc::ProgramRun run_on_disk(const std::vector<std::string>& args, rlim_t file_size_limit) {
        if (file_size_limit == RLIM_INFINITY) return run({}, args);
        std::vector<std::string> words{NX_BIN_DIR "/hotkey", "--display=headless"};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        pc::ProgramRun result;
        int out[2];
        if (pipe(out) != 0) return result;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addchdir_np(&actions, at("work").c_str());
        pid_t pid = -1;
        int started;
        {
            pc::DiskFullAfter full(file_size_limit);
            started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        }
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        char buffer[512];
        ssize_t n;
        while (started == 0 && (n = read(out[0], buffer, sizeof buffer)) > 0) {
            result.out.append(buffer, size_t(n));
        }
        close(out[0]);
        int status = 0;
        if (started == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
            result.status = WEXITSTATUS(status);
        }
        return result;
    }
};

// The last line of standard output: what the program left on the screen.
std::string last_line(const std::string& out) {
    std::string s = out;
    if (!s.empty() && s.back() == '\n') s.pop_back();
    const size_t nl = s.rfind('\n');
    return nl == std::string::npos ? s : s.substr(nl + 1);
}

const std::string set_to = "Capture Screen Hotkey set to: ";
const std::string cannot_write = "Cannot write to HOTKEY.CNF.  Hotkey is not changed.";
const Bytes ctrl_alt{0x90, 0x19, 0x04};

// A .ans screenshot read back into 25 rows of 80 cells: each cell's text
// (one UTF-8 character) and the colour escape in force for it.
struct AnsCell {
    std::string sgr;
    std::string ch;
};
using AnsScreen = std::vector<std::vector<AnsCell>>;

AnsScreen parse_ans(const std::string& text) {
    AnsScreen rows(1);
    std::string sgr;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == 0x1B && i + 1 < text.size() && text[i + 1] == '[') {
            const size_t end = text.find('m', i);
            sgr = text.substr(i + 2, end - i - 2);
            i = end + 1;
        } else if (c == '\n') {
            rows.emplace_back();
            ++i;
        } else {
            const size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            rows.back().push_back(AnsCell{sgr, text.substr(i, n)});
            i += n;
        }
    }
    if (rows.back().empty()) rows.pop_back();
    return rows;
}

// The text of a UTF-8 line from a column on (columns count characters).
std::string from_column(const std::string& line, int col) {
    size_t i = 0;
    for (int n = 0; n < col && i < line.size(); ++n) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    }
    return i < line.size() ? line.substr(i) : "";
}

// The colour escapes of the text screenshots for the attributes the menu uses.
const std::string highlighted = "0;97;40";   // 0x0F, bright white on black
const std::string plain_item = "0;90;47";    // 0x78, dark grey on light grey

// The row of the highlighted item (4 to 10), -1 when there is none, and
// every other item row plainly drawn.
::testing::AssertionResult highlighted_row(const AnsScreen& screen, int want) {
    if (screen.size() != 25) return ::testing::AssertionFailure() << screen.size() << " rows";
    for (int row = 4; row <= 10; ++row) {
        const std::string& expect = row == want ? highlighted : plain_item;
        for (int col = 5; col <= 32; ++col) {
            if (screen[row][col].sgr != expect) {
                return ::testing::AssertionFailure() << "row " << row << " col " << col << " is "
                                                     << screen[row][col].sgr;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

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

// ---- Where HotKey.cnf goes --------------------------------------------------

TEST_F(HotkeyHost, the_file_goes_to_the_directory_of_pikt_or_of_i_else_the_current_one) {
    struct Case {
        const char* what;
        std::vector<std::string> env;
        std::vector<std::string> args;
        const char* file;   // where HotKey.cnf must appear, in the scratch directory
    } cases[] = {
        {"neither", {}, {}, "work/HotKey.cnf"},
        {"PIKT=dir\\", {"PIKT=" + dos("grabs") + "\\"}, {}, "grabs/HotKey.cnf"},
        {"PIKT=dir", {"PIKT=" + dos("grabs")}, {}, "grabs/HotKey.cnf"},
        {"pikt in lower case, a relative directory in another case", {"pikt=GRABS"}, {},
         "work/grabs/HotKey.cnf"},
        {"-i overrides PIKT", {"PIKT=" + dos("grabs")}, {"-i" + dos("other")}, "other/HotKey.cnf"},
        {"-I with a backslash", {}, {"file.scr", "-I" + dos("other") + "\\"}, "other/HotKey.cnf"},
    };
    for (const Case& c : cases) {
        for (const char* d : {"grabs", "other", "work/grabs"}) {
            fs::remove_all(at(d));
            fs::create_directory(at(d));
        }
        fs::remove(at("work/HotKey.cnf"));
        std::vector<std::string> args = c.args;
        args.push_back("--keys=Down*4,Return");
        pc::ProgramRun r = run(c.env, args);
        EXPECT_EQ(r.status, 0) << c.what << r.err;
        EXPECT_EQ(last_line(r.out), set_to + " CTRL ALT") << c.what;
        EXPECT_EQ(file_bytes(c.file), ctrl_alt) << c.what;
        for (const char* other :
             {"work/HotKey.cnf", "grabs/HotKey.cnf", "other/HotKey.cnf", "work/grabs/HotKey.cnf"}) {
            if (std::string(other) != c.file) {
                EXPECT_FALSE(fs::exists(at(other))) << c.what << ": " << other;
            }
        }
    }
}

// "-i" alone names the root of the drive. The root is not written here; the
// run shows that the file of the current directory is not the one read.
TEST_F(HotkeyHost, i_alone_means_the_root_not_the_current_directory) {
    if (fs::exists("/HotKey.cnf") || fs::exists("/HOTKEY.CNF")) GTEST_SKIP() << "/HotKey.cnf exists";
    put_file("work/HotKey.cnf", {0x90, 0x19, 0x02});
    pc::ProgramRun with_i = run({}, {"-i", "--keys=Esc"});
    EXPECT_EQ(with_i.status, 0) << with_i.err;
    EXPECT_EQ(last_line(with_i.out), set_to + " R-SHIFT L-SHIFT");
    pc::ProgramRun without = run({}, {"--keys=Esc"});
    EXPECT_EQ(last_line(without.out), set_to + " SHIFT CTRL");
}

// ---- The dialogue ----------------------------------------------------------

TEST_F(HotkeyHost, ctrl_alt_with_return_writes_exactly_90_19_04_and_leaves_nothing_else) {
    put_file("work/HotKey.cnf", {0x90, 0x19, 0x00, 0xAA, 0xAA});
    pc::ProgramRun r = run({}, {"--keys=Down,Down,Down,Down,Return"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(file_bytes("work/HotKey.cnf"), ctrl_alt);
    EXPECT_EQ(names_in("work"), std::vector<std::string>{"HotKey.cnf"});
}

TEST_F(HotkeyHost, a_stored_choice_is_preselected_and_esc_reports_it_with_two_blanks) {
    put_file("work/HotKey.cnf", {0x90, 0x19, 0x02});
    pc::ProgramRun r = run({}, {"--keys=Esc", "--screenshot=" + at("out/menu.ans")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(last_line(r.out), "Capture Screen Hotkey set to:  SHIFT CTRL");
    EXPECT_TRUE(highlighted_row(parse_ans(pc::read_whole_file(at("out/menu.ans"))), 6));
    EXPECT_EQ(file_bytes("work/HotKey.cnf"), (Bytes{0x90, 0x19, 0x02}));
}

TEST_F(HotkeyHost, up_on_the_first_item_reaches_quit_and_return_there_writes_nothing) {
    pc::ProgramRun r = run({}, {"--keys=Up,Return", "--screenshot=" + at("out/%d.ans")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(highlighted_row(parse_ans(pc::read_whole_file(at("out/0.ans"))), 4));
    EXPECT_TRUE(highlighted_row(parse_ans(pc::read_whole_file(at("out/1.ans"))), 10));
    EXPECT_FALSE(fs::exists(at("out/2.ans")));
    EXPECT_EQ(last_line(r.out), set_to + " R-SHIFT L-SHIFT");
    EXPECT_TRUE(names_in("work").empty());
}

TEST_F(HotkeyHost, the_space_bar_selects_the_first_item_and_letters_do_nothing) {
    struct Case {
        const char* keys;
        uint8_t written;
    } cases[] = {
        {"--keys=Space,Return", 0x00},
        {"--keys=q,Q,s,S,c,x,Return", 0x03},
        {"--keys=Down,Space,Down,Return", 0x01},
    };
    for (const Case& c : cases) {
        put_file("work/HotKey.cnf", {0x90, 0x19, 0x03});
        pc::ProgramRun r = run({}, {c.keys});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(file_bytes("work/HotKey.cnf"), (Bytes{0x90, 0x19, c.written})) << c.keys;
    }
}

TEST_F(HotkeyHost, a_missing_or_foreign_file_preselects_the_first_item) {
    struct Case {
        const char* what;
        bool present;
        Bytes bytes;
    } cases[] = {
        {"missing", false, {}},
        {"text", true, {'a', 'b', 'c'}},
        {"empty", true, {}},
        {"signature only", true, {0x90, 0x19}},
        {"signature reversed", true, {0x19, 0x90, 0x02}},
        {"index of the separator", true, {0x90, 0x19, 0x05}},
        {"index past the menu", true, {0x90, 0x19, 0xFF}},
    };
    for (const Case& c : cases) {
        fs::remove(at("work/HotKey.cnf"));
        if (c.present) put_file("work/HotKey.cnf", c.bytes);
        pc::ProgramRun r = run({}, {"--keys=Esc", "--screenshot=" + at("out/menu.ans")});
        EXPECT_EQ(r.status, 0) << c.what << r.err;
        EXPECT_EQ(last_line(r.out), set_to + " R-SHIFT L-SHIFT") << c.what;
        EXPECT_TRUE(highlighted_row(parse_ans(pc::read_whole_file(at("out/menu.ans"))), 4))
            << c.what;
        EXPECT_EQ(fs::exists(at("work/HotKey.cnf")), c.present) << c.what;
        if (c.present) {
            EXPECT_EQ(file_bytes("work/HotKey.cnf"), c.bytes) << c.what;
        }
    }
}

// ---- A write that fails ----------------------------------------------------

// Each case holds for every user, root included: the light-red line, exit
// code 0, the old file (where there is one) with its bytes, and no new file
// left beside it.
TEST_F(HotkeyHost, a_write_that_fails_says_so_keeps_the_old_file_and_exits_0) {
    const Bytes old{0x90, 0x19, 0x01};
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::string dir;   // directory of HotKey.cnf in the scratch directory
        bool has_old;
        rlim_t file_size_limit;  // what the disk takes of a file, RLIM_INFINITY: no limit
    } cases[] = {
        {"the directory is missing", [] {}, "missing", false, RLIM_INFINITY},
        {"a directory component is a file", [&] { put_file("work/plain", {1}); }, "work/plain/sub",
         false, RLIM_INFINITY},
        {"HotKey.cnf is a directory and cannot be replaced",
         [&] { fs::create_directory(at("work/HotKey.cnf")); }, "work", false, RLIM_INFINITY},
        {"the disk is full", [&] { put_file("work/HotKey.cnf", old); }, "work", true, 2},
    };
    for (const Case& c : cases) {
        fs::remove_all(at("work"));
        fs::create_directory(at("work"));
        c.arrange();
        const std::vector<std::string> before = names_in("work");
        pc::ProgramRun r =
            run_on_disk({"-i" + dos(c.dir), "--keys=Home,Down*4,Return"}, c.file_size_limit);
        EXPECT_EQ(r.status, 0) << c.what << r.err;
        EXPECT_EQ(last_line(r.out), cannot_write) << c.what;
        if (c.has_old) {
            EXPECT_EQ(file_bytes("work/HotKey.cnf"), old) << c.what;
        }
        EXPECT_EQ(names_in("work"), before) << c.what << ": no new file is left";
    }
}

// In a directory others can write to, what is planted under the names of
// the new file (the one it once had, HotKey.$$$, among them) or under
// HotKey.cnf stops nothing and is never written through: the choice is
// written, the targets keep their bytes, and HotKey.cnf is a file of its own.
TEST_F(HotkeyHost, what_is_planted_beside_hotkey_cnf_is_never_written_through) {
    fs::create_directory(at("elsewhere"));
    put_file("elsewhere/target", {'k', 'e', 'e', 'p'});
    struct Case {
        const char* what;
        std::function<void()> arrange;
    } cases[] = {
        {"a directory under the old name of the new file",
         [&] { fs::create_directory(at("work/HotKey.$$$")); }},
        {"a link under the old name of the new file",
         [&] { fs::create_symlink(at("elsewhere/target"), at("work/HotKey.$$$")); }},
        {"a link to a full disk under the old name of the new file",
         [&] { fs::create_symlink("/dev/full", at("work/HotKey.$$$")); }},
        {"a link under HotKey.cnf",
         [&] { fs::create_symlink(at("elsewhere/target"), at("work/HotKey.cnf")); }},
    };
    for (const Case& c : cases) {
        fs::remove_all(at("work"));
        fs::create_directory(at("work"));
        c.arrange();
        pc::ProgramRun r = run({}, {"--keys=Home,Down*4,Return"});
        EXPECT_EQ(r.status, 0) << c.what << r.err;
        EXPECT_EQ(last_line(r.out), set_to + " CTRL ALT") << c.what;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(at("work/HotKey.cnf")))) << c.what;
        EXPECT_EQ(file_bytes("work/HotKey.cnf"), ctrl_alt) << c.what;
        EXPECT_EQ(file_bytes("elsewhere/target"), (Bytes{'k', 'e', 'e', 'p'})) << c.what;
    }
}

// Permissions do not stop root, so this variant runs for other users only.
TEST_F(HotkeyHost, a_read_only_directory_keeps_the_old_file) {
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not stop root";
    put_file("work/HotKey.cnf", {0x90, 0x19, 0x02});
    fs::permissions(at("work"), fs::perms::owner_read | fs::perms::owner_exec);
    pc::ProgramRun r = run({}, {"--keys=Down*2,Return"});
    fs::permissions(at("work"), fs::perms::owner_all);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(last_line(r.out), cannot_write);
    EXPECT_EQ(file_bytes("work/HotKey.cnf"), (Bytes{0x90, 0x19, 0x02}));
    EXPECT_EQ(names_in("work"), std::vector<std::string>{"HotKey.cnf"});
}

// ---- The screen ------------------------------------------------------------

TEST_F(HotkeyHost, the_menu_screen_has_its_title_instructions_explanations_and_frame) {
    pc::ProgramRun r = run({}, {"--keys=Esc", "--screenshot=" + at("out/menu.txt")});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = pc::read_whole_file(at("out/menu.txt"));
    std::vector<std::string> rows;
    std::stringstream lines(text);
    for (std::string line; std::getline(lines, line);) rows.push_back(line);
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows[0], std::string(17, ' ') + "SCREEN CAPTURE - Hot Key Setup for TORVIK.EXE");
    const char* instructions[] = {"Use up and down arrows to select hot key.",
                                  "Press Carriage return to select,", "Esc to cancel"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(from_column(rows[5 + i], 38), instructions[i]) << i;
    }
    const char* explanations[] = {
        "Use this program to set the hot key for the Screen Capture utility.",
        "",
        "The HotKey config file is written to the current directory",
        "... or to the environment directory specified by PIKT",
        "    (ie SET PIKT=C:\\directory\\\")",
        "",
        "You must re-run Capture to load the new HotKey.",
    };
    for (int i = 0; i < 7; ++i) {
        // The blank lines are blanks only, which the text form cuts.
        const std::string want = explanations[i][0] != 0 ? std::string(10, ' ') + explanations[i] : "";
        EXPECT_EQ(rows[13 + i], want) << i;
    }
    // The double frame: rows 3 to 11, columns 4 to 33.
    std::string top = "╔", bottom = "╚";
    for (int i = 0; i < 28; ++i) {
        top += "═";
        bottom += "═";
    }
    EXPECT_EQ(rows[3], "    " + top + "╗");
    EXPECT_EQ(rows[11], "    " + bottom + "╝");
    const char* items[] = {" R-SHIFT L-SHIFT", " SHIFT CTRL ALT", " SHIFT CTRL", " SHIFT ALT",
                           " CTRL ALT", nullptr, " Quit"};
    for (int i = 0; i < 7; ++i) {
        std::string inside;
        if (items[i] != nullptr) {
            inside = items[i];
            inside.resize(28, ' ');
        } else {
            for (int k = 0; k < 28; ++k) inside += "─";
        }
        EXPECT_EQ(rows[4 + i].substr(0, 4 + 3 + inside.size() + 3), "    ║" + inside + "║")
            << i;
    }
    for (int row : {1, 2, 12, 20, 21, 22, 23, 24}) EXPECT_EQ(rows[row], "") << row;
}

TEST_F(HotkeyHost, the_menu_shows_the_selected_item_in_0x0f_and_the_others_in_0x78) {
    pc::ProgramRun r = run({}, {"--keys=Down,Down,Down,Esc", "--screenshot=" + at("out/%d.ans")});
    ASSERT_EQ(r.status, 0) << r.err;
    for (int shot = 0; shot <= 3; ++shot) {
        const AnsScreen screen =
            parse_ans(pc::read_whole_file(at("out/" + std::to_string(shot) + ".ans")));
        EXPECT_TRUE(highlighted_row(screen, 4 + shot)) << shot;
        ASSERT_EQ(screen.size(), 25u);
        EXPECT_EQ(screen[3][4].sgr, "0;92;47");   // the frame in 0x7A
        EXPECT_EQ(screen[0][0].sgr, "0;30;42");   // the title row in 0x20
        EXPECT_EQ(screen[5][38].sgr, "0;92;40");  // instructions in 0x0A
        EXPECT_EQ(screen[13][10].sgr, "0;92;40"); // explanations in 0x0A
    }
}

// ---- What the user sees at the end -----------------------------------------

TEST_F(HotkeyHost, the_result_line_is_printed_on_standard_output_at_the_end) {
    pc::ProgramRun r = run({}, {"--keys=Down,Return"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The line the program leaves on row 23 of an otherwise blank screen, and
    // nothing of the menu.
    EXPECT_EQ(last_line(r.out), set_to + " SHIFT CTRL ALT");
    EXPECT_EQ(r.out.find("SCREEN CAPTURE"), std::string::npos);
    EXPECT_EQ(r.out.find("Quit"), std::string::npos);
    EXPECT_EQ(r.out.substr(r.out.size() - 1), "\n");
}

}  // namespace
