// Starting a program inside this process: the starter gets the mapped path
// and the argument list, and the adapter in the environment as a process
// would; the host hands over the screen around it, and the files this
// program has open survive the machine reset the started program does at its
// start.
#include "pc/program_start.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pc/host.h"
#include "pc/machine.h"

namespace {

using namespace pc;

struct Seen {
    std::string path;
    std::vector<std::string> args;
    std::string adapter;   // NX_ADAPTER as the started program finds it
    int starts = 0;
    int ends = 0;
} seen;

// Stands for the format program: it resets the machine at its start, as
// every program on it does, and opens and leaves a file of its own.
int reset_and_answer(const std::string& path, const std::vector<std::string>& args) {
    seen.path = path;
    seen.args = args;
    const char* adapter = std::getenv(adapter_variable);
    seen.adapter = adapter != nullptr ? adapter : "(none)";
    machine_reset();
    (void)dos_open(path.c_str(), 0);
    return 7;
}

int cannot_start(const std::string&, const std::vector<std::string>&) {
    return -1;
}

struct CountingHost : Host {
    void wait_for_key() override { key_push(Key{27, 0x01, 0}); }
    void other_program_starts() override { ++seen.starts; }
    void other_program_ended() override { ++seen.ends; }
};

class ProgramStart : public ::testing::Test {
  protected:
    void SetUp() override {
        machine_reset();
        seen = Seen{};
        set_host(&host_);
        char dir_template[] = "/tmp/nx_program_start_XXXXXX";
        ASSERT_NE(mkdtemp(dir_template), nullptr);
        dir_ = dir_template;
        program_ = dir_ + "/QVB.EXE";
        data_ = dir_ + "/data.bin";
        write_file(program_, "program");
        write_file(data_, "0123456789");
    }
    void TearDown() override {
        set_program_starter(nullptr);
        set_host(nullptr);
        machine_reset();
        std::remove(program_.c_str());
        std::remove(data_.c_str());
        rmdir(dir_.c_str());
    }
    static void write_file(const std::string& path, const char* text) {
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs(text, f);
        std::fclose(f);
    }

    CountingHost host_;
    std::string dir_, program_, data_;
};

TEST_F(ProgramStart, the_starter_gets_the_mapped_path_and_arguments_and_gives_the_exit_code) {
    set_program_starter(reset_and_answer);
    // A DOS name in another case is found as the host file.
    std::string dos_name = dir_ + "\\qvb.exe";
    EXPECT_EQ(dos_exec(dos_name.c_str(), {"qvb", "@nxview.tmp"}), 7);
    EXPECT_EQ(seen.path, program_);
    EXPECT_EQ(seen.args, (std::vector<std::string>{"qvb", "@nxview.tmp"}));
    EXPECT_EQ(seen.starts, 1);
    EXPECT_EQ(seen.ends, 1);
}

TEST_F(ProgramStart, the_started_program_finds_the_adapter_and_the_environment_is_put_back) {
    machine_reset(MachineConfig{Adapter::cga, 512});
    set_program_starter(reset_and_answer);
    ::setenv(adapter_variable, "inherited", 1);
    EXPECT_EQ(dos_exec(program_.c_str(), {"qvb"}), 7);
    EXPECT_EQ(seen.adapter, "cga");
    EXPECT_STREQ(std::getenv(adapter_variable), "inherited");
    ::unsetenv(adapter_variable);
    machine_reset(MachineConfig{Adapter::hercules, 512});
    EXPECT_EQ(dos_exec(program_.c_str(), {"qvb"}), 7);
    EXPECT_EQ(seen.adapter, "hercules");
    EXPECT_EQ(std::getenv(adapter_variable), nullptr);
}

TEST_F(ProgramStart, files_open_before_the_start_stay_open_and_keep_their_place) {
    int handle = dos_open(data_.c_str(), 0);
    ASSERT_GE(handle, 0);
    char got[4] = {};
    ASSERT_EQ(dos_read(handle, got, 3), 3);
    set_program_starter(reset_and_answer);
    EXPECT_EQ(dos_exec(program_.c_str(), {"qvb"}), 7);
    ASSERT_EQ(dos_read(handle, got, 3), 3);
    EXPECT_EQ(std::string(got, 3), "345");
    EXPECT_EQ(dos_close(handle), 0);
}

// The run's own directory is this program's: the started program's reset
// leaves it, and it goes when this program's run ends.
TEST_F(ProgramStart, the_runs_own_directory_outlives_the_started_programs_reset) {
    char run_dir[256];
    ASSERT_TRUE(dos_make_run_directory((dir_ + "/").c_str(), run_dir, sizeof run_dir));
    std::string host_dir = run_dir;
    host_dir.pop_back();
    set_program_starter(reset_and_answer);
    EXPECT_EQ(dos_exec(program_.c_str(), {"qvb"}), 7);
    EXPECT_EQ(access(host_dir.c_str(), F_OK), 0) << "the started program's reset removed it";
    EXPECT_FALSE(dos_make_run_directory((dir_ + "/").c_str(), run_dir, sizeof run_dir))
        << "the run still has its directory";
    dos_remove_run_directory();
    EXPECT_NE(access(host_dir.c_str(), F_OK), 0);
}

TEST_F(ProgramStart, a_program_that_cannot_be_started_gives_minus_one) {
    set_program_starter(cannot_start);
    EXPECT_EQ(dos_exec(program_.c_str(), {"qvb"}), -1);
    EXPECT_EQ(seen.ends, 1);
}

TEST_F(ProgramStart, without_a_starter_the_host_program_runs_as_a_process) {
    EXPECT_EQ(dos_exec("/bin/false", {"false"}), 1);
    EXPECT_EQ(dos_exec("/bin/true", {"true"}), 0);
}

}  // namespace
