/*
 * Builds terminfo entries byte by byte and checks how they are parsed, where they are looked for
 * and what is said when none will do. The parser's tests work on bytes in memory, the lookup tests
 * on files in a temporary directory made for each test, and the last test on whatever entries the
 * machine has. The helpers put cursor addressing and the colour count at the very end of their
 * tables, so that an entry is just long enough to name both.
 */
#include "hosts/terminfo.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using pc::TerminalAbilities;

// Low byte first, as the format has it; -1 becomes FF FF and -2 becomes FE FF.
void put_short(std::vector<uint8_t>* out, int v) {
    out->push_back(uint8_t(v & 0xFF));
    out->push_back(uint8_t((v >> 8) & 0xFF));
}

// A compiled entry with the given numbers and strings (-1 for absent), in
// the legacy format or the one with 32-bit numbers.
std::vector<uint8_t> entry(const std::vector<long>& numbers,
                           const std::vector<const char*>& strings, bool wide = false) {
    // 29 characters, and the header counts the NUL after them as well: 30.
    std::string names = "test|a terminal for the tests";
    std::string table;
    std::vector<int> offsets;
    for (const char* s : strings) {
        if (s == nullptr) {
            offsets.push_back(-1);
            continue;
        }
        // Taken before the string is added, so it points at the string's first byte. An empty
        // string still gets an offset, to a lone NUL, unlike an absent one.
        offsets.push_back(int(table.size()));
        table += s;
        table += '\0';
    }
    std::vector<uint8_t> out;
    put_short(&out, wide ? 01036 : 0432);
    put_short(&out, int(names.size() + 1));
    put_short(&out, 3);  // three booleans
    put_short(&out, int(numbers.size()));
    put_short(&out, int(offsets.size()));
    put_short(&out, int(table.size()));
    out.insert(out.end(), names.begin(), names.end());
    out.push_back(0);
    out.insert(out.end(), {1, 0, 1});
    // 12 + 30 + 3 is 45, so one byte of padding puts the numbers at 46. The header does not count
    // it.
    if (out.size() % 2) out.push_back(0);
    for (long n : numbers) {
        put_short(&out, int(n & 0xFFFF));
        // The high half follows the low one: 0x1000000 is stored as 00 00 00 01, and a negative
        // value stays negative.
        if (wide) put_short(&out, int((n >> 16) & 0xFFFF));
    }
    for (int o : offsets)
        put_short(&out, o);
    out.insert(out.end(), table.begin(), table.end());
    return out;
}

// Numbers up to max_colors (index 13) and strings up to cursor_address (10).
std::vector<long> numbers_with_colours(long colours) {
    // 14 numbers, so that index 13 is the last; one fewer and the entry would name no colours.
    std::vector<long> n(14, -1);
    n[0] = 80;
    n[13] = colours;
    return n;
}

std::vector<const char*> strings_with_cup(const char* cup) {
    std::vector<const char*> s(11, nullptr);
    // Takes the first two bytes of the table, so that the cup string has an offset of 2 and not 0.
    s[1] = "\a";
    s[10] = cup;
    return s;
}

TEST(Terminfo, an_entry_tells_its_colours_and_whether_it_moves_the_cursor) {
    struct Case {
        long colours;
        const char* cup;
        bool wide;
        int want_colours;
        bool want_cup;
    } cases[] = {
        {256, "\x1b[%i%p1%d;%p2%dH", false, 256, true},
        {8, "\x1b[%i%p1%d;%p2%dH", false, 8, true},
        {-1, "\x1b[%i%p1%d;%p2%dH", false, 0, true},  // vt100: no colours
        {-2, nullptr, false, 0, false},               // cancelled colours, no cup (dumb)
        {0x1000000, "\x1b[%i%p1%d;%p2%dH", true, 0x1000000, true},  // 32-bit numbers
        {256, "", false, 256, false},                               // an empty cup moves nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colours);
        std::vector<uint8_t> e =
            entry(numbers_with_colours(c.colours), strings_with_cup(c.cup), c.wide);
        TerminalAbilities a;
        ASSERT_TRUE(pc::terminfo_parse(e.data(), e.size(), &a));
        EXPECT_EQ(a.colours, c.want_colours);
        EXPECT_EQ(a.moves_cursor, c.want_cup);
    }
    // Short tables name neither.
    std::vector<uint8_t> e = entry({80}, {nullptr, "\a"});
    TerminalAbilities a;
    ASSERT_TRUE(pc::terminfo_parse(e.data(), e.size(), &a));
    EXPECT_EQ(a.colours, 0);
    EXPECT_FALSE(a.moves_cursor);
}

TEST(Terminfo, bytes_that_are_no_whole_entry_are_refused_at_every_cut) {
    std::vector<uint8_t> e = entry(numbers_with_colours(8), strings_with_cup("\x1b[H"));
    TerminalAbilities a;
    // The table ends exactly where the entry does, so even a cut of one byte must be refused; cuts
    // below 12 bytes do not hold a whole header.
    for (size_t n = 0; n < e.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(pc::terminfo_parse(e.data(), n, &a));
    }
    EXPECT_TRUE(pc::terminfo_parse(e.data(), e.size(), &a));
    std::vector<uint8_t> bad = e;
    bad[0] = 0x1B;  // another magic
    EXPECT_FALSE(pc::terminfo_parse(bad.data(), bad.size(), &a));
    bad = e;
    // The high byte of the count of numbers: 14 becomes 0x800E, which reads as -32754.
    bad[7] = 0x80;  // a negative count
    EXPECT_FALSE(pc::terminfo_parse(bad.data(), bad.size(), &a));
    // A cursor_address offset past the table.
    bad = e;
    // The low byte of cup's offset, which goes from 2 to 127 in a table of 6 bytes. The entry is
    // still whole, so it parses, but a must lose the cursor addressing it got from the good entry
    // above.
    size_t cup_at = e.size() - 6 - 2;  // the table "\a\0\x1b[H\0" follows the last offset
    bad[cup_at] = 0x7F;
    ASSERT_TRUE(pc::terminfo_parse(bad.data(), bad.size(), &a));
    EXPECT_FALSE(a.moves_cursor);
}

// Gives each test its own directory, removed with everything in it afterwards.
class TerminfoFiles : public testing::Test {
  protected:
    void SetUp() override {
        // An array and not a pointer to a literal, because mkdtemp writes the name it chose over
        // the X's.
        char pattern[] = "/tmp/terminfo_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    void write(const std::string& path, const std::vector<uint8_t>& bytes) {
        fs::create_directories(fs::path(path).parent_path());
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before a test reads it. The length is passed because entries contain NULs.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    std::string dir_;
};

TEST_F(TerminfoFiles, entries_are_found_by_first_letter_or_its_hex_code_in_the_order_given) {
    // The two vtx entries differ in their colours, which tells the test which file was read: 0
    // from one, 8 from two. 76 and 78 are the hex codes of v and x.
    write(dir_ + "/one/v/vtx", entry(numbers_with_colours(-1), strings_with_cup("\x1b[H")));
    write(dir_ + "/two/76/vtx", entry(numbers_with_colours(8), strings_with_cup("\x1b[H")));
    write(dir_ + "/two/78/xt", entry(numbers_with_colours(256), strings_with_cup("\x1b[H")));
    TerminalAbilities a;
    // A directory that does not exist is passed over.
    ASSERT_TRUE(pc::terminfo_read("vtx", {dir_ + "/none", dir_ + "/one", dir_ + "/two"}, &a));
    EXPECT_EQ(a.colours, 0);
    ASSERT_TRUE(pc::terminfo_read("vtx", {dir_ + "/two", dir_ + "/one"}, &a));
    EXPECT_EQ(a.colours, 8);
    ASSERT_TRUE(pc::terminfo_read("xt", {dir_ + "/one", dir_ + "/two"}, &a));
    EXPECT_EQ(a.colours, 256);
    EXPECT_FALSE(pc::terminfo_read("nosuch", {dir_ + "/one", dir_ + "/two"}, &a));
}

TEST_F(TerminfoFiles, a_name_that_would_leave_the_directories_names_no_entry) {
    write(dir_ + "/d/v/vtx", entry(numbers_with_colours(8), strings_with_cup("\x1b[H")));
    write(dir_ + "/d/x", entry(numbers_with_colours(8), strings_with_cup("\x1b[H")));
    TerminalAbilities a;
    ASSERT_TRUE(pc::terminfo_read("vtx", {dir_ + "/d"}, &a));
    // Some of these would reach a real entry if only joined to the directory: "../d/v/vtx" gives
    // d/./../d/v/vtx and "/x" gives d////x, which is the file d/x. It is the check of the name
    // that must refuse them.
    for (const char* name : {"v/../v/vtx", "../d/v/vtx", ".", "..", "", "/x"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(pc::terminfo_read(name, {dir_ + "/d", dir_ + "/d/v"}, &a));
    }
    EXPECT_FALSE(pc::terminfo_read(nullptr, {dir_ + "/d"}, &a));
    // 300 characters, over the limit of 255.
    EXPECT_FALSE(pc::terminfo_read(std::string(300, 'v').c_str(), {dir_ + "/d"}, &a));
}

TEST_F(TerminfoFiles, terminfo_comes_first_and_an_empty_part_of_terminfo_dirs_is_the_systems) {
    setenv("TERMINFO", (dir_ + "/own").c_str(), 1);
    setenv("TERMINFO_DIRS", (dir_ + "/a::" + dir_ + "/b").c_str(), 1);
    std::vector<std::string> dirs = pc::terminfo_directories();
    // Cleared before the checks, so that a failing one cannot leave them set for later tests. dirs
    // holds its own copies of the names.
    unsetenv("TERMINFO");
    unsetenv("TERMINFO_DIRS");
    // own, a, the system's three and b; HOME, when set, adds one more after own.
    ASSERT_GE(dirs.size(), 6u);
    EXPECT_EQ(dirs[0], dir_ + "/own");
    auto at = [&](const std::string& d) { return std::find(dirs.begin(), dirs.end(), d); };
    EXPECT_LT(at(dir_ + "/a"), at("/lib/terminfo"));
    EXPECT_LT(at("/usr/share/terminfo"), at(dir_ + "/b"));
    // Once the empty part has brought in the system's directories, they must not be added again at
    // the end.
    EXPECT_EQ(std::count(dirs.begin(), dirs.end(), "/lib/terminfo"), 1);
}

// The system's own entries, where it has them.
TEST(TerminfoSystem, vt100_has_no_colours_dumb_no_cursor_addressing_xterm_both) {
    struct Case {
        const char* term;
        bool colours;
        bool usable;
    } cases[] = {{"vt100", false, true},
                 {"vt220", false, true},
                 {"dumb", false, false},
                 {"xterm-256color", true, true},
                 {"screen", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.term);
        TerminalAbilities a;
        // A machine without the entry skips the case with a note instead of failing.
        if (!pc::terminfo_read(c.term, pc::terminfo_directories(), &a)) {
            std::printf("no terminfo entry for %s here\n", c.term);
            continue;
        }
        // a.colours is 0 for an entry that names no colours, so the threshold separates that from
        // 8 or more.
        EXPECT_EQ(a.colours >= 8, c.colours) << a.colours;
        std::string why;
        EXPECT_EQ(pc::terminal_abilities(c.term, &a, &why), c.usable) << why;
        if (!c.usable) {
            EXPECT_NE(why.find("cannot move its cursor"), std::string::npos) << why;
        }
    }
    std::string why;
    TerminalAbilities a;
    EXPECT_FALSE(pc::terminal_abilities("no-such-terminal-anywhere", &a, &why));
    EXPECT_NE(why.find("no terminfo entry"), std::string::npos) << why;
    EXPECT_FALSE(pc::terminal_abilities(nullptr, &a, &why));
    EXPECT_NE(why.find("TERM is not set"), std::string::npos) << why;
    // Sent raw, this name would be an escape sequence that sets a terminal's title. It passes the
    // checks of terminfo_read, is not found, and must appear in the message as ?]0;x? instead.
    EXPECT_FALSE(pc::terminal_abilities("\x1b]0;x\a", &a, &why));
    EXPECT_EQ(why.find('\x1b'), std::string::npos) << "a control character shown";
}

}  // namespace
