// Starting another program, ending this one, and DOS character output.
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc/host.h"
#include "pc/machine_state.h"
#include "pc/program_start.h"

extern char** environ;

namespace pc {

void dos_putc(uint8_t ch) { host().console(char(ch)); }

namespace {

// Set once by a build that runs started programs inside this process; not
// part of the machine, so a machine reset leaves it.
ProgramStarter program_starter = nullptr;

// The environment a started program gets: this program's own, with the
// machine's display adapter named in NX_ADAPTER (as --adapter names it), so
// that a program can tell the screen it will be shown on as a DOS program
// learns it from the BIOS. A value the environment held before is replaced.
struct ProgramEnvironment {
    std::string adapter;
    std::vector<char*> entries;

    ProgramEnvironment() {
        adapter = std::string(adapter_variable) + "=" + adapter_name(machine_config().adapter);
        const size_t name_length = std::strlen(adapter_variable);
        for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
            const bool same_name =
                std::strncmp(*e, adapter_variable, name_length) == 0 && (*e)[name_length] == '=';
            if (!same_name) entries.push_back(*e);
        }
        entries.push_back(adapter.data());
        entries.push_back(nullptr);
    }
};

// A program started inside this process reads this process's environment:
// the adapter is named there while it runs, and what was there before is
// put back afterwards.
struct AdapterNamed {
    bool had = false;
    std::string before;

    AdapterNamed() {
        if (const char* value = std::getenv(adapter_variable)) {
            had = true;
            before = value;
        }
        ::setenv(adapter_variable, adapter_name(machine_config().adapter), 1);
    }
    ~AdapterNamed() {
        if (had) ::setenv(adapter_variable, before.c_str(), 1);
        else ::unsetenv(adapter_variable);
    }
};

// The signals that ask a run to end; held back while the program is being
// started, so that one arriving then reaches it once it runs.
struct InterruptsHeld {
    sigset_t set;
    sigset_t old;
    InterruptsHeld() {
        sigemptyset(&set);
        sigaddset(&set, SIGINT);
        sigaddset(&set, SIGTERM);
        sigaddset(&set, SIGHUP);
        pthread_sigmask(SIG_BLOCK, &set, &old);
    }
    ~InterruptsHeld() { pthread_sigmask(SIG_SETMASK, &old, nullptr); }
};

// Starts the program in a process group of its own, with the signal mask
// the run had before the signals were held back. 0 when it could not start.
pid_t start_program(const std::string& path, char* const* argv, char* const* envp,
                    const sigset_t& mask) {
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setsigmask(&attributes, &mask);
    pid_t pid = 0;
    const int started = ::posix_spawn(&pid, path.c_str(), nullptr, &attributes, argv, envp);
    posix_spawnattr_destroy(&attributes);
    return started == 0 ? pid : 0;
}

// A format program that is a shell script forks its commands: one forked
// just after the signal reached the process group never got it, and the
// shell waits for it, as a shell should. So once the run was asked to end,
// the signal goes to the group again, now and then, while the program runs.
constexpr long resend_interval_ms = 100;
constexpr int resend_limit = 20;

// A descriptor that polls readable once the process has ended; -1 where the
// system has none (a kernel before 5.3, a build without processes).
int process_descriptor(pid_t pid) {
#ifdef SYS_pidfd_open
    return int(syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

// Waits until the program has ended and gives its exit code. The signals
// that ask the run to end are held back but while the wait sleeps (ppoll
// lets them in atomically), so none comes between a look at the run's state
// and the sleep. The process stays unreaped until the run has stopped
// pointing at it, so a handler never sends to a process id free again.
int wait_for_program(pid_t pid) {
    InterruptsHeld held;
    const int pidfd = process_descriptor(pid);
    int resent = 0;
    for (;;) {
        const int sig = machine().run.interrupted;
        const bool insist = sig != 0 && resent < resend_limit;
        if (pidfd >= 0) {
            pollfd ended{pidfd, POLLIN, 0};
            const timespec pause{0, resend_interval_ms * 1000000L};
            const int n = ::ppoll(&ended, 1, insist ? &pause : nullptr, &held.old);
            if (n > 0) break;
            if (n < 0 && errno != EINTR) break;
            if (n < 0) continue;
        } else {
            // No process descriptor (a kernel before 5.3): a wait that the
            // signals may interrupt, and a pause while the run insists.
            pthread_sigmask(SIG_SETMASK, &held.old, nullptr);
            siginfo_t info{};
            const int r =
                ::waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT | (insist ? WNOHANG : 0));
            if (r == 0 && info.si_pid == 0) {
                timespec pause{0, resend_interval_ms * 1000000L};
                nanosleep(&pause, nullptr);
            }
            pthread_sigmask(SIG_BLOCK, &held.set, nullptr);
            if (r == 0 && info.si_pid == pid) break;
            if (r < 0 && errno != EINTR) break;
            if (r < 0) continue;
        }
        if (insist) {
            kill(-pid, sig);
            kill(-pid, SIGCONT);
            ++resent;
        }
    }
    if (pidfd >= 0) close(pidfd);
    machine().run.child = 0;
    int status = 0;
    pid_t done;
    do {
        done = ::waitpid(pid, &status, 0);
    } while (done < 0 && errno == EINTR);
    if (done != pid) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // Killed: report it as a shell does, never as success.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// Starts the program as a process and waits for it. A run asked to end by a
// signal starts nothing more.
int spawn_and_wait(const std::string& path, std::vector<char*>& argv) {
    ProgramEnvironment environment;
    pid_t pid = 0;
    {
        InterruptsHeld held;
        if (!path.empty() && machine().run.interrupted == 0) {
            pid = start_program(path, argv.data(), environment.entries.data(), held.old);
            machine().run.child = pid;
        }
    }
    return pid > 0 ? wait_for_program(pid) : -1;
}

// A program started in this process resets the machine as any program does
// at its start, which would close the files this program has open: they are
// taken out of the file table while it runs and put back afterwards.
int start_in_process(const std::string& path, const std::vector<std::string>& args) {
    if (path.empty()) return -1;
    AdapterNamed named;
    DosFiles& files = machine().files;
    DosFiles kept = files;
    for (int& fd : files.fd)
        fd = -1;
    // Nor may its reset remove this program's own directory: the started
    // program sees none, and this program's comes back afterwards.
    DosRun& run = machine().run;
    const int made = run.made;
    const int parent_fd = run.parent_fd;
    char name[sizeof run.name];
    std::memcpy(name, run.name, sizeof name);
    run.made = 0;
    int code = program_starter(path, args.empty() ? std::vector<std::string>{path} : args);
    // What the started program left open ends with it, as with a process.
    for (int fd : files.fd)
        if (fd > STDERR_FILENO) ::close(fd);
    files = kept;
    run.parent_fd = parent_fd;
    std::memcpy(run.name, name, sizeof name);
    run.made = made;
    return code;
}

}  // namespace

void set_program_starter(ProgramStarter starter) { program_starter = starter; }

// The program is started directly from its path with the argument list, so
// no argument can be read as a command by a shell.
int dos_exec(const char* program, const std::vector<std::string>& args) {
    std::string path = dos_host_path(program);
    std::vector<char*> argv;
    std::string own_name = path;
    if (args.empty()) argv.push_back(own_name.data());
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    std::string listed;
    for (size_t i = 1; i < args.size(); ++i) listed += " " + args[i];

    std::fflush(stdout);
    host().other_program_starts();
    int code =
        program_starter != nullptr ? start_in_process(path, args) : spawn_and_wait(path, argv);
    host().other_program_ended();
    trace("exec %s%s -> %d", path.c_str(), listed.c_str(), code);
    return code;
}

void dos_exec_interrupt(int sig) {
    DosRun& r = machine().run;
    r.interrupted = sig;
    const pid_t child = r.child;
    if (child > 0) {
        kill(-child, sig);
        // A program stopped (reading the terminal from the background, say)
        // acts on the signal once it runs on.
        kill(-child, SIGCONT);
    }
}

void dos_exec_end_now() {
    DosRun& r = machine().run;
    r.interrupted = SIGKILL;
    const pid_t child = r.child;
    if (child <= 0) return;
    kill(-child, SIGKILL);
    int status;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    r.child = 0;
}

// The run's end writes the one exit line of the trace, once the host is done.
void program_exit(int code) {
    host().finish(code);
    throw ProgramExit{code};
}

}  // namespace pc
