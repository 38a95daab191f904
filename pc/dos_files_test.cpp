// The DOS file services on a host shared with others: opens that never wait
// and take regular files only, creates never made through a symbolic link,
// files and directories under names nobody else has, the run's own directory
// removed with everything in it, and a started program ended with its whole
// process group.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "pc/machine.h"

namespace {

using namespace pc;
namespace fs = std::filesystem;

// Gives each test an empty directory and a freshly reset machine. The reset matters for the unique
// names, since the tests rely on the search starting at number 0.
class DosFiles : public testing::Test {
  protected:
    void SetUp() override {
        machine_reset();
        char pattern[] = "/tmp/dos_files_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        // The machine is reset while the directory still exists, because a reset also removes a
        // run directory left inside it.
        machine_reset();
        fs::remove_all(dir_);
    }
    std::string at(const std::string& name) const { return dir_ + "/" + name; }
    // The DOS form of the directory, with its '\'.
    std::string dos_dir() const {
        // Every slash is turned round, so "/tmp/x" becomes "\tmp\x\". The separator at the end
        // lets a file name be appended directly.
        std::string d = dir_ + "\\";
        for (char& c : d) {
            if (c == '/') c = '\\';
        }
        return d;
    }
    static void put(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string get(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static std::string unique_name(unsigned n) {
        // Room for eight characters and the terminator.
        char name[9];
        dos_unique_name(n, name);
        return name;
    }
    std::string dir_;
};

TEST_F(DosFiles, an_open_takes_regular_files_only_and_never_waits) {
    put(at("file"), "bytes");
    fs::create_symlink(at("file"), at("link"));
    fs::create_directory(at("dir"));
    ASSERT_EQ(mkfifo(at("fifo").c_str(), 0600), 0);
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path has 33 characters, well within what sun_path holds.
    std::strcpy(address.sun_path, at("socket").c_str());
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    struct Case {
        std::string name;
        // The link opens because an open follows links and its target is a regular file. The FIFO
        // has no writer, so a read-only open that waited would hang the test here.
        bool opens;
    } cases[] = {
        {at("file"), true},    {at("link"), true},   {at("dir"), false},   {at("fifo"), false},
        {at("socket"), false}, {"/dev/zero", false}, {"/dev/null", false}, {at("missing"), false},
    };
    for (const Case& c : cases) {
        // The two modes reach the refusal differently: the host opens a directory for reading, and
        // only the file type check turns it down, while opening it for writing fails at once.
        for (uint8_t access : {0, 2}) {
            const int handle = dos_open(c.name.c_str(), access);
            EXPECT_EQ(handle >= 0, c.opens) << c.name << " access " << int(access);
            if (handle < 0) continue;
            char bytes[8] = {};
            // The descriptor waits again as any other: a read gives the bytes.
            EXPECT_EQ(dos_read(handle, bytes, sizeof bytes), 5);
            EXPECT_EQ(dos_close(handle), 0);
        }
    }
    close(sock);
}

TEST_F(DosFiles, a_create_is_never_made_through_a_link_or_into_what_is_no_file) {
    put(at("target"), "keep");
    fs::create_symlink(at("target"), at("link"));
    fs::create_symlink(at("nowhere"), at("dangling"));
    ASSERT_EQ(mkfifo(at("fifo").c_str(), 0600), 0);
    // Both links are refused by O_NOFOLLOW, whether or not their target exists. The FIFO can be
    // opened for reading and writing, so there it is the file type check that refuses.
    for (const char* name : {"link", "dangling", "fifo"}) {
        EXPECT_LT(dos_create(at(name).c_str()), 0) << name;
    }
    EXPECT_EQ(get(at("target")), "keep");
    // A create that followed the dangling link would have made this file.
    EXPECT_FALSE(fs::exists(at("nowhere")));
    // A file of its own is made anew.
    put(at("old"), "old bytes");
    const int handle = dos_create(at("old").c_str());
    ASSERT_GE(handle, 0);
    EXPECT_EQ(dos_write(handle, "new", 3), 3);
    EXPECT_EQ(dos_close(handle), 0);
    // The create cut the file to nothing first; otherwise the end of "old bytes" would still
    // follow "new".
    EXPECT_EQ(get(at("old")), "new");
}

TEST_F(DosFiles, a_unique_file_passes_over_every_name_that_is_taken) {
    const std::string names[] = {unique_name(0), unique_name(1), unique_name(2), unique_name(3)};
    put(at("target"), "keep");
    // The first three names are taken by a link, a directory and a file in turn, so the search
    // must treat any kind of entry as taken and settle on the fourth.
    fs::create_symlink(at("target"), at(names[0]));
    fs::create_directory(at(names[1]));
    put(at(names[2]), "another run's");
    char path[128];
    const int handle = dos_create_unique(dos_dir().c_str(), path, sizeof path);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(std::string(path), dos_dir() + names[3]);
    EXPECT_EQ(dos_write(handle, "mine", 4), 4);
    EXPECT_EQ(dos_close(handle), 0);
    EXPECT_EQ(get(at(names[3])), "mine");
    // Shows that the link was passed over and not written through.
    EXPECT_EQ(get(at("target")), "keep");
    EXPECT_EQ(get(at(names[2])), "another run's");
    // The next request goes on from there.
    const int next = dos_create_unique(dos_dir().c_str(), path, sizeof path);
    ASSERT_GE(next, 0);
    dos_close(next);
    EXPECT_NE(std::string(path), dos_dir() + names[3]);
}

TEST_F(DosFiles, a_unique_file_fails_when_all_its_names_are_taken_or_its_path_does_not_fit) {
    // Takes every name the search may try, so it has to give up rather than go on for ever.
    for (unsigned n = 0; n < dos_unique_attempts; ++n)
        fs::create_directory(at(unique_name(n)));
    char path[128];
    EXPECT_LT(dos_create_unique(dos_dir().c_str(), path, sizeof path), 0);
    machine_reset();
    EXPECT_LT(dos_create_unique(dos_dir().c_str(), path, dos_dir().size() + 8), 0);
    EXPECT_LT(dos_create_unique((dos_dir() + "missing\\").c_str(), path, sizeof path), 0);
}

TEST_F(DosFiles, the_runs_directory_is_its_owners_alone_and_goes_with_everything_in_it) {
    const std::string taken = unique_name(0);
    const std::string name = unique_name(1);
    // With number 0 taken, the run's directory has to get the name of number 1.
    fs::create_directory(at(taken));  // another run's
    char run_dir[128];
    ASSERT_TRUE(dos_make_run_directory(dos_dir().c_str(), run_dir, sizeof run_dir));
    EXPECT_EQ(std::string(run_dir), dos_dir() + name + "\\");
    const std::string host_path = at(name);
    struct stat st {};
    // lstat does not follow links, so a link to a directory would not pass for the directory
    // itself.
    ASSERT_EQ(lstat(host_path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_FALSE(dos_make_run_directory(dos_dir().c_str(), run_dir, sizeof run_dir))
        << "one directory a run";

    // Files of the run, a directory a format program made, and a link to a
    // directory outside, whose files are not the run's.
    fs::create_directory(at("outside"));
    put(at("outside/kept"), "keep");
    const int handle = dos_create((dos_dir() + name + "\\tmp0.dat").c_str());
    ASSERT_GE(handle, 0);
    dos_close(handle);
    EXPECT_TRUE(fs::exists(host_path + "/tmp0.dat"));
    fs::create_directories(host_path + "/sub/deeper");
    put(host_path + "/sub/deeper/file", "x");
    // Removal has to delete this link and not walk through it, or the file outside would go too.
    fs::create_symlink(at("outside"), host_path + "/link");
    dos_remove_run_directory();
    // symlink_status looks at the name itself, so even a dangling link left there would count as
    // still existing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(host_path)));
    EXPECT_EQ(get(at("outside/kept")), "keep");
    EXPECT_TRUE(fs::exists(at(taken))) << "another run's directory stays";
    dos_remove_run_directory();  // nothing more to remove
}

TEST_F(DosFiles, a_machine_reset_removes_a_run_directory_left_over) {
    char run_dir[128];
    const std::string name = unique_name(0);
    ASSERT_TRUE(dos_make_run_directory(dos_dir().c_str(), run_dir, sizeof run_dir));
    put(at(name) + "/tmp1.dat", "x");
    machine_reset();
    // The directory was not empty when the reset began, so the reset must delete the contents as
    // well as the run directory.
    EXPECT_TRUE(fs::is_empty(dir_));
    EXPECT_TRUE(dos_make_run_directory(dos_dir().c_str(), run_dir, sizeof run_dir))
        << "the new run makes its own";
}

TEST_F(DosFiles, a_run_directory_that_cannot_be_made_or_named_is_refused) {
    char run_dir[128];
    EXPECT_FALSE(
        dos_make_run_directory((dos_dir() + "missing\\").c_str(), run_dir, sizeof run_dir));
    // The name needs eight characters and a separator, nine in all, which leaves no room for the
    // terminator.
    EXPECT_FALSE(dos_make_run_directory(dos_dir().c_str(), run_dir, dos_dir().size() + 9));
    // A refusal must leave nothing behind, also when the parent directory could have taken the new
    // one.
    EXPECT_TRUE(fs::is_empty(dir_));
}

// Reads the state letter from the process's stat line. An ended process that nobody has collected
// yet is still listed, with state Z, and counts as not alive.
bool alive(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    // The command name stands in parentheses and may itself contain spaces or a ')', so the last
    // ')' is the one to search for; the state follows one space after it.
    const size_t paren = line.rfind(')');
    return paren != std::string::npos && paren + 2 < line.size() && line[paren + 2] != 'Z';
}

// The program and what it started in turn (a shell's child) end with the
// signal; after it, no program is started.
TEST_F(DosFiles, an_interrupt_ends_the_program_with_its_process_group_and_starts_no_more) {
    const std::string pid_file = at("child.pid");
    // dos_exec blocks until the program ends, so the interrupt has to come from a second thread.
    // It waits at most 400 times 25 ms, 10 seconds, for the file.
    std::thread interrupter([&] {
        for (int i = 0; i < 400 && !fs::exists(pid_file); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        // The shell creates the file before echo writes to it, so the short wait gives the process
        // number time to arrive.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        dos_exec_interrupt(SIGTERM);
    });
    const int code =
        dos_exec("/bin/sh", {"sh", "-c", "sleep 60 & echo $! > " + pid_file + "; wait"});
    interrupter.join();
    // A program ended by a signal is reported as 128 plus its number, here 143.
    EXPECT_EQ(code, 128 + SIGTERM);
    const pid_t grandchild = std::atoi(get(pid_file).c_str());
    // An empty file would give 0, which is no process to look for.
    ASSERT_GT(grandchild, 0);
    // The sleep is not this process's child, so it cannot be waited for directly; its end is
    // polled for up to 5 seconds.
    for (int i = 0; i < 200 && alive(grandchild); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    EXPECT_FALSE(alive(grandchild)) << "the shell's child is left running";
    // The interrupt stays in force after the program has ended and refuses this start; only the
    // reset below lifts it.
    EXPECT_EQ(dos_exec("/bin/sh", {"sh", "-c", "echo started > " + at("late")}), -1);
    EXPECT_FALSE(fs::exists(at("late")));
    machine_reset();
    EXPECT_EQ(dos_exec("/bin/sh", {"sh", "-c", "exit 3"}), 3) << "a new run starts programs";
}

// A program that missed the signal (here: it ignored it for a moment, as a
// command a shell forks just after it would) gets it again while it runs.
void interrupt_the_run(int sig) { dos_exec_interrupt(sig); }

TEST_F(DosFiles, the_signal_reaches_a_program_that_missed_it_the_first_time) {
    const std::string ready = at("ready");
    // A handler as a host's: the signal asks the run to end.
    struct sigaction asking {}, before {};
    asking.sa_handler = interrupt_the_run;
    sigemptyset(&asking.sa_mask);
    sigaction(SIGINT, &asking, &before);
    // Taken before the other thread starts, so that the signal goes to the thread blocked in
    // dos_exec.
    const pthread_t waiting = pthread_self();
    std::thread interrupter([&] {
        for (int i = 0; i < 400 && !fs::exists(ready); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        pthread_kill(waiting, SIGINT);
    });
    // The shell ignores SIGINT for 0.3 seconds after making the file, long enough for the 25 ms
    // poll to send it in that time. The test sends it once, so the sleep of 60 seconds ends early
    // only if dos_exec passes it on again.
    const int code = dos_exec(
        "/bin/sh", {"sh", "-c", "trap '' INT; : > " + ready + "; sleep 0.3; trap - INT; exec sleep 60"});
    // Joining first makes sure the signal has been sent before the old handler returns, whose
    // action could end the test program.
    interrupter.join();
    sigaction(SIGINT, &before, nullptr);
    EXPECT_EQ(code, 128 + SIGINT);
}

}  // namespace
