// Every companion program answers --help, refuses what it does not know with
// status 2, and names itself in what it says.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "hosts/spawn_for_tests.h"

namespace {

// The two names differ where the file has an extension: qvb.exe calls itself qvb.
struct Program {
    const char* file;  // in the build's bin directory
    const char* name;  // as it names itself
};

const Program programs[] = {
    {"scrcap", "scrcap"},         {"dcxmake", "dcxmake"}, {"workmake", "workmake"},
    {"dcxdecode", "dcxdecode"},   {"democap", "democap"}, {"qvb.exe", "qvb"},
    {"fuzz_seeds", "fuzz_seeds"},
};

// Each test gets its own temporary directory with an empty work directory inside, so a file that a
// program leaves in work shows up in work_dir_empty.
class CompanionPrograms : public testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so the pattern must be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/companion_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        std::filesystem::create_directory(dir + "/work");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    pc::ProgramRun run(const Program& p, const std::vector<std::string>& args) {
        return pc::run_program_file(std::string(NX_BIN_DIR) + "/" + p.file, args, dir, environ,
                                    dir + "/work");
    }
    bool work_dir_empty() const { return std::filesystem::is_empty(dir + "/work"); }
    std::string dir;
};

TEST_F(CompanionPrograms, help_prints_the_usage_and_makes_nothing) {
    for (const Program& p : programs) {
        const pc::ProgramRun r = run(p, {"--help"});
        EXPECT_EQ(r.status, 0) << p.name;
        // rfind with position 0 can match only at the start, so this checks that the output begins
        // with the usage line.
        EXPECT_EQ(r.out.rfind(std::string("Usage: ") + p.name, 0), 0u) << p.name << ":\n" << r.out;
        EXPECT_TRUE(work_dir_empty()) << p.name;
    }
}

TEST_F(CompanionPrograms, an_unknown_option_is_status_2_with_a_message_under_the_programs_name) {
    for (const Program& p : programs) {
        // The extra word could be taken for an output name, so the empty work directory also shows
        // that the option was refused before anything was written there.
        const pc::ProgramRun r = run(p, {"--frobnicate", "out"});
        EXPECT_EQ(r.status, 2) << p.name;
        EXPECT_EQ(r.err.rfind(std::string(p.name) + ": ", 0), 0u) << p.name << ": " << r.err;
        EXPECT_TRUE(work_dir_empty()) << p.name;
    }
}

// With no arguments, the message must still begin with the program's own name.
TEST_F(CompanionPrograms, a_command_line_without_its_words_is_status_2) {
    for (const Program& p : programs) {
        const pc::ProgramRun r = run(p, {});
        EXPECT_EQ(r.status, 2) << p.name;
        EXPECT_EQ(r.err.rfind(std::string(p.name) + ": ", 0), 0u) << p.name << ": " << r.err;
    }
}

TEST_F(CompanionPrograms, a_bad_scramble_key_is_warned_of_under_the_writers_own_name) {
    // A small valid input for each writer, a PBM of one ink and one blank pixel and a line of
    // text, so that the key is the only thing wrong.
    std::ofstream(dir + "/page.pbm") << "P1\n2 1\n1 0\n";
    std::ofstream(dir + "/text.txt") << "hello\n";
    std::vector<std::string> settings;
    for (char** e = environ; *e != nullptr; ++e)
        settings.push_back(*e);
    // The value has five characters where eight are required.
    settings.push_back("NXVIEW_SCRAMBLE_KEY=short");
    // The pointers are taken only once settings is complete, because adding a string can move the
    // others. The list ends with a null pointer, as an environment must.
    std::vector<char*> envp;
    for (std::string& s : settings)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    const struct {
        const char* name;
        std::vector<std::string> args;
    } writers[] = {
        {"dcxmake", {"--scramble", dir + "/x.dcx", dir + "/page.pbm"}},
        {"scrcap", {"--scramble", "--text=" + dir + "/text.txt", dir + "/x.scr"}},
    };
    for (const auto& w : writers) {
        const pc::ProgramRun r =
            pc::run_program_file(std::string(NX_BIN_DIR) + "/" + w.name, w.args, dir, envp.data());
        // A bad key is a warning and not an error: the program still finishes with status 0.
        EXPECT_EQ(r.status, 0) << w.name << ": " << r.err;
        EXPECT_NE(r.err.find(std::string(w.name) + ": NXVIEW_SCRAMBLE_KEY must be exactly 8"),
                  std::string::npos)
            << w.name << ": " << r.err;
    }
}

}  // namespace
