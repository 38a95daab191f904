// The configuration directory, reading HotKey.cnf back and writing it.
#include "hotkey/hotkey_config.h"

#include <unistd.h>

#include "hotkey/hotkey_config_state.h"
#include "hotkey/hotkey_test_support.h"
#include "pc/disk_full_for_tests.h"

namespace {

using hotkey_test::HotkeyFixture;
namespace fs = std::filesystem;

using Bytes = std::vector<uint8_t>;

// The cases cover both ways out of the loop. "PIK" against "PIKT=" fails at its terminator, so
// nothing past the end of the shorter text is read, and n = 0 compares nothing and agrees. '@' and
// '`' differ by 0x20 just as the two cases of a letter do, yet must stay different.
TEST(PrefixMatch, compares_n_characters_with_letters_taken_as_lower_case) {
    struct Case {
        const char* s;
        const char* prefix;
        int n;
        int want;
    } cases[] = {
        {"PIKT=C:\\X", "PIKT=", 5, 1}, {"pikt=x", "PIKT=", 5, 1}, {"PiKt=", "PIKT=", 5, 1},
        {"PIKTX=1", "PIKT=", 5, 0},    {"PIK", "PIKT=", 5, 0},    {"-Ic:\\", "-i", 2, 1},
        {"-x", "-i", 2, 0},            {"", "-i", 0, 1},          {"@=", "`=", 2, 0},
        {"[", "{", 1, 0},   // only A-Z are letters: '[' is not '{' in another case
    };
    for (const Case& c : cases) {
        EXPECT_EQ(prefix_match(c.s, c.prefix, c.n), c.want) << c.s << " / " << c.prefix;
    }
}

// The lists hold only what a case is about; the test adds the null that ends env and the program's
// name before args.
struct DirCase {
    std::vector<const char*> env;
    std::vector<const char*> args;   // after the program name
    const char* dir;                 // what config_dir builds
    const char* path;                // what read_config builds from it
};

// A directory given but empty ("PIKT=" or "-i") still gets its '\', while one not given at all
// yields the empty text. For A followed by two backslashes the length goes from 3 to 2 and one '\'
// is appended, so two remain.
TEST(ConfigDir, takes_pikt_then_the_first_i_argument_with_one_trailing_backslash) {
    const DirCase cases[] = {
        {{"PATH=C:\\DOS"}, {}, "", "HotKey.cnf"},
        {{"PIKT=C:\\GRABS\\"}, {}, "C:\\GRABS\\", "C:\\GRABS\\HotKey.cnf"},
        {{"PIKT=C:\\GRABS"}, {}, "C:\\GRABS\\", "C:\\GRABS\\HotKey.cnf"},
        {{"PIKT=C:\\GRABS"}, {"-iD:\\X"}, "D:\\X\\", "D:\\X\\HotKey.cnf"},
        {{}, {"-i"}, "\\", "\\HotKey.cnf"},
        {{"pikt=lower"}, {}, "lower\\", "lower\\HotKey.cnf"},
        {{"PIKTS=no", "PIKT=first", "PIKT=second"}, {}, "first\\", "first\\HotKey.cnf"},
        {{}, {"file", "-IUPPER", "-isecond"}, "UPPER\\", "UPPER\\HotKey.cnf"},
        {{}, {"-xnot", "--i"}, "", "HotKey.cnf"},
        {{}, {"-iA\\\\"}, "A\\\\", "A\\\\HotKey.cnf"},   // only one backslash is dropped
        {{"PIKT="}, {}, "\\", "\\HotKey.cnf"},
    };
    for (const DirCase& c : cases) {
        std::vector<const char*> env = c.env;
        // config_dir has no count for the environment and stops only at this null; the arguments
        // are bounded by argc instead.
        env.push_back(nullptr);
        std::vector<const char*> argv{"HOTKEY.EXE"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        char dir[config_dir_size];
        ASSERT_EQ(config_dir(dir, int(argv.size()), argv.data(), env.data()), 1) << c.dir;
        EXPECT_STREQ(dir, c.dir);
        char path[config_path_size];
        // Only the path is of interest here, so the returned index is ignored.
        read_config(dir, path);
        EXPECT_STREQ(path, c.path);
    }
}

TEST(ConfigDir, a_directory_too_long_to_hold_is_refused_never_cut) {
    // 78 characters, which with the '\' and the terminator fill the 80 bytes exactly. One more
    // needs 81 and is refused, but a 79th that is a trailing '\' is dropped first and so still
    // fits.
    const std::string fits(config_dir_size - 2, 'd');   // with its '\' and terminator
    const std::string too_long = fits + "e";
    const std::string fits_with_backslash = fits + "\\";
    struct Case {
        std::string arg;
        int result;
    } cases[] = {{"-i" + fits, 1}, {"-i" + fits_with_backslash, 1}, {"-i" + too_long, 0}};
    for (const Case& c : cases) {
        const char* argv[] = {"HOTKEY.EXE", c.arg.c_str()};
        // A usable PIKT is present in each case, so the refusal also shows that a too long -i does
        // not fall back to it.
        const char* env[] = {"PIKT=C:\\GRABS", nullptr};
        char dir[config_dir_size];
        EXPECT_EQ(config_dir(dir, 2, argv, env), c.result) << c.arg.size();
        if (c.result == 1) {
            EXPECT_EQ(std::string(dir), fits + "\\");
        } else {
            EXPECT_STREQ(dir, "");
        }
    }
}

TEST(ConfigDir, no_environment_and_no_arguments_mean_the_current_directory) {
    // Starts with junk to show that config_dir empties the buffer itself even when it finds no
    // directory.
    char dir[config_dir_size] = "junk";
    EXPECT_EQ(config_dir(dir, 0, nullptr, nullptr), 1);
    EXPECT_STREQ(dir, "");
}

using ReadConfig = HotkeyFixture;

// Index 4 is the last that passes bytes[2] < combination_count and 5 the first that does not. A
// longer file counts as whole, because read_config asks for three bytes and ignores what follows.
TEST_F(ReadConfig, gives_the_stored_index_only_for_a_whole_file_this_program_could_write) {
    struct Case {
        const char* what;
        Bytes bytes;
        int want;
    } cases[] = {
        {"index 2", {0x90, 0x19, 0x02}, 2},
        {"index 4", {0x90, 0x19, 0x04}, 4},
        {"index 0", {0x90, 0x19, 0x00}, 0},
        {"longer file", {0x90, 0x19, 0x03, 0x41}, 3},
        {"index of the separator", {0x90, 0x19, 0x05}, 0},
        {"index past the menu", {0x90, 0x19, 0xFF}, 0},
        {"signature only", {0x90, 0x19}, 0},
        {"empty", {}, 0},
        {"signature reversed", {0x19, 0x90, 0x02}, 0},
        {"text", {'a', 'b', 'c'}, 0},
    };
    char path[config_path_size];
    for (const Case& c : cases) {
        put_file("HotKey.cnf", c.bytes);
        EXPECT_EQ(read_config(dos("").c_str(), path), c.want) << c.what;
        EXPECT_EQ(path, dos("HotKey.cnf"));
    }
}

// The path is built with the name HotKey.cnf whatever the stored file is called, so finding
// HOTKEY.CNF depends on file_open ignoring case.
TEST_F(ReadConfig, finds_the_file_in_any_case_and_reads_nothing_from_a_directory) {
    char path[config_path_size];
    put_file("HOTKEY.CNF", {0x90, 0x19, 0x01});
    EXPECT_EQ(read_config(dos("").c_str(), path), 1);
    fs::remove(at("HOTKEY.CNF"));
    fs::create_directory(at("HotKey.cnf"));
    EXPECT_EQ(read_config(dos("").c_str(), path), 0);
    fs::remove(at("HotKey.cnf"));
    EXPECT_EQ(read_config(dos("").c_str(), path), 0);   // missing
}

TEST_F(ReadConfig, a_directory_that_could_not_be_formed_gives_no_path) {
    // The junk shows that the path is emptied before the early return, so a later write_config
    // with it fails instead of using old text.
    char path[config_path_size] = "junk";
    EXPECT_EQ(read_config(nullptr, path), 0);
    EXPECT_STREQ(path, "");
}

using WriteConfig = HotkeyFixture;

TEST_F(WriteConfig, writes_the_three_bytes_in_place_of_the_old_file_and_leaves_nothing_else) {
    // The old file is longer than the new one: had the bytes been written over it in place, the
    // two 0x55 would still be at its end.
    put_file("HotKey.cnf", {0x90, 0x19, 0x01, 0x55, 0x55});
    write_config(4, dos("HotKey.cnf").c_str());
    EXPECT_EQ(hotkey_state.write_failed, 0);
    EXPECT_EQ(file_bytes("HotKey.cnf"), (Bytes{0x90, 0x19, 0x04}));
    EXPECT_EQ(entries(), (std::vector<std::string>{"HotKey.cnf"}));
}

TEST_F(WriteConfig, replaces_a_file_stored_under_another_case) {
    put_file("HOTKEY.CNF", {0x90, 0x19, 0x01});
    write_config(2, dos("HotKey.cnf").c_str());
    EXPECT_EQ(hotkey_state.write_failed, 0);
    // The replaced file keeps the name it was stored under; a second entry called HotKey.cnf would
    // leave two files that differ only in case.
    EXPECT_EQ(entries(), (std::vector<std::string>{"HOTKEY.CNF"}));
    EXPECT_EQ(file_bytes("HOTKEY.CNF"), (Bytes{0x90, 0x19, 0x02}));
}

// The name the n-th try of the next unique file would take.
std::string unique_name(unsigned n) {
    char name[9];
    pc::dos_unique_name(n, name);
    return name;
}

// Each case makes the write fail in a way that holds for every user, root
// included; the old file (where there is one) keeps its bytes and no new
// file is left behind.
TEST_F(WriteConfig, any_failure_sets_write_failed_and_keeps_the_old_file) {
    const Bytes old{0x90, 0x19, 0x01};
    // The cases fail at different steps. With a directory in the place of HotKey.cnf the new file
    // is created and written, and only file_rename fails, so that case depends on file_delete to
    // leave nothing behind. The others already fail in file_create_unique.
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::string path;   // relative to the scratch directory
        bool has_old;       // HotKey.cnf is a file whose bytes must stay
    } cases[] = {
        {"the directory is missing", [] {}, "missing/HotKey.cnf", false},
        {"a directory component is a file", [&] { put_file("plain", {1}); }, "plain/HotKey.cnf",
         false},
        {"HotKey.cnf is a directory, so it cannot be replaced",
         [&] { fs::create_directory(at("HotKey.cnf")); }, "HotKey.cnf", false},
        {"every name the new file could take is taken",
         [&] {
             put_file("HotKey.cnf", old);
             // Takes each name up to dos_unique_attempts, so that file_create_unique has no free
             // one left to try.
             for (unsigned n = 0; n < pc::dos_unique_attempts; ++n) {
                 fs::create_directory(at(unique_name(n)));
             }
         },
         "HotKey.cnf", true},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty directory, or the names taken by one would make the next
        // fail for the wrong reason.
        fs::remove_all(dir);
        fs::create_directory(dir);
        // write_config sets the flag but never clears it, so without this a case would pass on the
        // failure of the one before.
        hotkey_state.write_failed = 0;
        c.arrange();
        // Listed after arrange, so what the case itself put there is not mistaken for a leftover.
        const std::vector<std::string> before = entries();
        std::string path = dos(c.path);
        write_config(3, path.c_str());
        EXPECT_EQ(hotkey_state.write_failed, 1) << c.what;
        if (c.has_old) {
            EXPECT_EQ(file_bytes("HotKey.cnf"), old) << c.what;
        }
        EXPECT_EQ(entries(), before) << c.what << ": no new file is left";
    }
}

// A full disk: the new file takes fewer bytes than were written.
TEST_F(WriteConfig, a_failed_write_keeps_the_old_file_and_removes_the_new_one) {
    put_file("HotKey.cnf", {0x90, 0x19, 0x01});
    {
        // Two of the three bytes fit, so file_write does not return 3 and the rename is never
        // reached. The block ends the object's life before the checks below.
        pc::DiskFullAfter full(2);
        write_config(4, dos("HotKey.cnf").c_str());
    }
    EXPECT_EQ(hotkey_state.write_failed, 1);
    EXPECT_EQ(file_bytes("HotKey.cnf"), (Bytes{0x90, 0x19, 0x01}));
    EXPECT_EQ(entries(), (std::vector<std::string>{"HotKey.cnf"}));
}

// A directory others can write to: links planted under every name the new
// file could take, under its old fixed name and under HotKey.cnf itself are
// never followed. Their targets keep their bytes, the links under the
// unique names stay as they were, and HotKey.cnf becomes a file of its own.
TEST_F(WriteConfig, links_planted_in_the_directory_are_never_written_through) {
    fs::create_directory(at("elsewhere"));
    const Bytes target_bytes{'k', 'e', 'e', 'p'};
    std::vector<std::string> planted{"HotKey.$$$", "HotKey.cnf"};
    // The first ten names are occupied by links, so the new file must pass over them and take a
    // later one.
    for (unsigned n = 0; n < 10; ++n)
        planted.push_back(unique_name(n));
    for (size_t i = 0; i < planted.size(); ++i) {
        const std::string target = "elsewhere/target" + std::to_string(i);
        put_file(target, target_bytes);
        fs::create_symlink(at(target), at(planted[i]));
    }
    write_config(4, dos("HotKey.cnf").c_str());
    EXPECT_EQ(hotkey_state.write_failed, 0);
    // symlink_status looks at the entry itself; plain status would follow a link and report its
    // target as a regular file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(at("HotKey.cnf"))));
    EXPECT_EQ(file_bytes("HotKey.cnf"), (Bytes{0x90, 0x19, 0x04}));
    for (size_t i = 0; i < planted.size(); ++i) {
        EXPECT_EQ(file_bytes("elsewhere/target" + std::to_string(i)), target_bytes) << planted[i];
        if (planted[i] != "HotKey.cnf") {
            EXPECT_TRUE(fs::is_symlink(fs::symlink_status(at(planted[i])))) << planted[i];
        }
    }
    // The 12 planted names and the directory elsewhere make 13 entries. HotKey.cnf took the place
    // of its link, so it adds none.
    EXPECT_EQ(entries().size(), planted.size() + 1) << "no new file left beside the links";
}

// An empty path must be refused before directory_of sees it: that would give an empty directory,
// which stands for the current one.
TEST_F(WriteConfig, no_path_writes_nothing_and_fails) {
    write_config(1, "");
    EXPECT_EQ(hotkey_state.write_failed, 1);
    hotkey_state.write_failed = 0;
    write_config(1, nullptr);
    EXPECT_EQ(hotkey_state.write_failed, 1);
    // Looked for in the current directory and not in the scratch one, since a name built from an
    // empty path would land there.
    EXPECT_FALSE(fs::exists(".$$$"));
}

// Permissions do not stop root, so this variant runs for other users only.
TEST_F(WriteConfig, a_read_only_directory_keeps_the_old_file) {
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not stop root";
    put_file("HotKey.cnf", {0x90, 0x19, 0x02});
    // Without write permission no new file can be created beside the old one, so the write fails
    // before HotKey.cnf is touched.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    write_config(4, dos("HotKey.cnf").c_str());
    // Restored before the checks, so that a failing one cannot leave the directory read-only.
    fs::permissions(dir, fs::perms::owner_all);
    EXPECT_EQ(hotkey_state.write_failed, 1);
    EXPECT_EQ(file_bytes("HotKey.cnf"), (Bytes{0x90, 0x19, 0x02}));
    EXPECT_EQ(entries(), (std::vector<std::string>{"HotKey.cnf"}));
}

// The place in the table is the index stored in HotKey.cnf, so the order is fixed along with the
// masks: moving an entry would change what existing files mean. The bits are right Shift 1, left
// Shift 2, Ctrl 4 and Alt 8, so SHIFT CTRL ALT is 1 + 4 + 8 = 0x0D.
TEST(Combinations, name_the_shift_keys_of_their_masks) {
    const uint8_t masks[combination_count] = {0x03, 0x0D, 0x05, 0x09, 0x0C};
    for (int i = 0; i < combination_count; ++i) {
        EXPECT_EQ(combinations[i].mask, masks[i]) << i;
        EXPECT_EQ(std::string(" ") + combinations[i].name, combinations[i].menu_text);
    }
}

}  // namespace
