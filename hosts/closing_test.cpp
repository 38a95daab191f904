// Ending a run as a user would: in this process, programs that a signal
// interrupts while they paint or wait, and what their run made; headless,
// the built nxview ended by SIGINT, SIGTERM and SIGHUP while it builds its
// work files and while a slow format program converts, and by a second
// signal when the format program will not end.
#include "hosts/closing.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "hosts/closing_test_support.h"
#include "hosts/run.h"
#include "pc/machine.h"

namespace {

namespace fs = std::filesystem;
using namespace closing_test;

// ---- In this process ---------------------------------------------------------

uint16_t read_key() {
    while (!pc::key_available())
        pc::wait_for_key();
    const pc::Key k = pc::key_pop();
    return k.ch != 0 ? k.ch : uint16_t(0x100 + k.scan);
}

bool key_waiting() {
    pc::poll_keys();
    return pc::key_available();
}

std::vector<uint16_t> keys_read;
std::string run_dir_made;  // the host path of the run's directory
unsigned rows_after_signal = 0;

// Makes the run's own directory in the test's directory, with a file in it.
std::string test_dir;
void make_run_directory() {
    char dir[256];
    ASSERT_TRUE(pc::dos_make_run_directory((test_dir + "/").c_str(), dir, sizeof dir));
    run_dir_made = dir;
    run_dir_made.pop_back();
    const int handle = pc::dos_create((run_dir_made + "/tmp0.dat").c_str());
    ASSERT_GE(handle, 0);
    pc::dos_close(handle);
}

// Paints, asking between rows whether a key is waiting, as a viewer building
// a work file does; a signal arrives in the middle.
int paints_when_the_signal_comes(int, char**) {
    make_run_directory();
    raise(SIGTERM);
    rows_after_signal = 0;
    while (!key_waiting() && rows_after_signal < 100000)
        ++rows_after_signal;
    keys_read.push_back(read_key());
    return 0;
}

// Waits for keys; a signal comes before the second wait.
int waits_when_the_signal_comes(int, char**) {
    make_run_directory();
    keys_read.push_back(read_key());
    raise(SIGHUP);
    keys_read.push_back(read_key());
    return 5;
}

// Does not end on Esc.
int never_ends_after_the_signal(int, char**) {
    make_run_directory();
    raise(SIGINT);
    for (;;)
        read_key();
}

int ends_through_the_machine(int, char**) {
    make_run_directory();
    pc::program_exit(7);
}

int returns_at_once(int, char**) {
    make_run_directory();
    return 0;
}

class Closing : public testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/closing_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        test_dir = dir_ = pattern;
        keys_read.clear();
        run_dir_made.clear();
    }
    void TearDown() override { fs::remove_all(dir_); }

    int run(std::vector<std::string> words, pc::ProgramMain program) {
        words.insert(words.begin(), {"prog", "--display=headless"});
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        testing::internal::CaptureStderr();
        const int code = pc::run_program(int(argv.size()) - 1, argv.data(), program, "prog");
        err_ = testing::internal::GetCapturedStderr();
        return code;
    }

    std::string dir_;
    std::string err_;
};

TEST_F(Closing, a_signal_while_the_program_paints_types_esc_at_its_next_poll) {
    EXPECT_EQ(run({"--keys=a,b"}, paints_when_the_signal_comes), 128 + SIGTERM);
    EXPECT_EQ(rows_after_signal, 0u) << "the very next poll found Esc";
    EXPECT_EQ(keys_read, std::vector<uint16_t>{27});
    EXPECT_FALSE(run_dir_made.empty());
    EXPECT_TRUE(fs::is_empty(dir_)) << "the run's directory went with it";
}

TEST_F(Closing, after_a_signal_every_wait_gets_esc_instead_of_the_script) {
    EXPECT_EQ(run({"--keys=a,b,c"}, waits_when_the_signal_comes), 128 + SIGHUP);
    EXPECT_EQ(keys_read, (std::vector<uint16_t>{'a', 27}));
    EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(Closing, a_program_that_does_not_end_on_esc_is_stopped_and_its_run_still_cleaned_up) {
    EXPECT_EQ(run({}, never_ends_after_the_signal), 128 + SIGINT);
    EXPECT_NE(err_.find("did not end after"), std::string::npos) << err_;
    EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(Closing, the_runs_directory_goes_however_the_run_ends) {
    EXPECT_EQ(run({}, returns_at_once), 0);
    EXPECT_TRUE(fs::is_empty(dir_));
    EXPECT_EQ(run({}, ends_through_the_machine), 7);
    EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(Closing, the_signal_handlers_of_before_are_back_after_the_run) {
    struct sigaction before {};
    sigaction(SIGTERM, nullptr, &before);
    ASSERT_EQ(before.sa_handler, SIG_DFL);
    run({}, returns_at_once);
    struct sigaction after {};
    sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(after.sa_handler, SIG_DFL);
    EXPECT_EQ(after.sa_flags & SA_SIGINFO, 0);
    EXPECT_FALSE(pc::closing());
}

// A signal the process ignores (started under nohup) stays ignored.
TEST_F(Closing, an_ignored_signal_stays_ignored) {
    signal(SIGHUP, SIG_IGN);
    EXPECT_EQ(run({"--keys=a,b,c"}, waits_when_the_signal_comes), 5);
    signal(SIGHUP, SIG_DFL);
    EXPECT_EQ(keys_read, (std::vector<uint16_t>{'a', 'b'}));
}

// ---- The built nxview, headless ------------------------------------------------

class HeadlessClosing : public testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/headless_closing_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        scene_ = std::make_unique<Scene>(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    pid_t start(std::vector<std::string> args) {
        args.insert(args.begin(), {NX_BIN_DIR "/nxview", "--display=headless"});
        return hosts::spawn(args, hosts::environment_with({}), dir_, dir_ + "/out.txt",
                            dir_ + "/err.txt");
    }
    const std::vector<std::string> harness{"out.txt", "err.txt"};

    std::string dir_;
    std::unique_ptr<Scene> scene_;
};

TEST_F(HeadlessClosing, a_signal_while_the_work_files_are_built_ends_the_run_and_leaves_nothing) {
    const std::vector<std::string> before = scene_->contents(harness);
    for (const SignalCase& c : ending_signals) {
        SCOPED_TRACE(c.name);
        const pid_t pid = start(scene_->building_args());
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(scene_->building()) << hosts::read_file(dir_ + "/err.txt");
        kill(pid, c.sig);
        // A hang guard: the run ends within a second.
        EXPECT_EQ(hosts::wait_exit(pid, 20), 128 + c.sig) << hosts::read_file(dir_ + "/err.txt");
        EXPECT_EQ(scene_->contents(harness), before) << "the run left something behind";
    }
}

TEST_F(HeadlessClosing, a_signal_during_a_conversion_ends_the_format_program_and_the_run) {
    const std::vector<std::string> before = scene_->contents(harness);
    for (const SignalCase& c : ending_signals) {
        SCOPED_TRACE(c.name);
        scene_->clear_record();
        const pid_t pid = start(scene_->conversion_args());
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(scene_->converting()) << hosts::read_file(dir_ + "/err.txt");
        kill(pid, c.sig);
        EXPECT_EQ(hosts::wait_exit(pid, 20), 128 + c.sig) << hosts::read_file(dir_ + "/err.txt");
        scene_->expect_format_program_ended();
        EXPECT_EQ(scene_->contents(harness), before) << "the run left something behind";
    }
}

// A format program that ignores the signal keeps the run waiting for it; a
// second signal ends both at once, and still nothing is left.
TEST_F(HeadlessClosing,
       a_second_signal_ends_the_run_at_once_with_a_format_program_that_will_not_end) {
    scene_->slow_format_program(true);
    const std::vector<std::string> before = scene_->contents(harness);
    for (const SignalCase& c : ending_signals) {
        SCOPED_TRACE(c.name);
        scene_->clear_record();
        const pid_t pid = start(scene_->conversion_args());
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(scene_->converting());
        kill(pid, c.sig);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        int status = 0;
        EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the run waits for the format program";
        kill(pid, c.sig);
        EXPECT_EQ(hosts::wait_exit(pid, 20), 128 + c.sig);
        scene_->expect_format_program_ended();
        EXPECT_EQ(scene_->contents(harness), before) << "the run left something behind";
    }
}

}  // namespace
