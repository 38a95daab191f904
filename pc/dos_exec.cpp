// Starting another program, ending this one, and DOS character output.
#include <spawn.h>
#include <sys/wait.h>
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

int spawn_and_wait(const std::string& path, std::vector<char*>& argv) {
    ProgramEnvironment environment;
    pid_t pid = 0;
    int code = -1;
    if (!path.empty() && ::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(),
                                       environment.entries.data()) == 0) {
        int status = 0;
        pid_t r;
        do {
            r = ::waitpid(pid, &status, 0);
        } while (r < 0 && errno == EINTR);
        if (r == pid && WIFEXITED(status)) {
            code = WEXITSTATUS(status);
        } else if (r == pid && WIFSIGNALED(status)) {
            // Killed: report it as a shell does, never as success.
            code = 128 + WTERMSIG(status);
        }
    }
    return code;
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
    int code = program_starter(path, args.empty() ? std::vector<std::string>{path} : args);
    // What the started program left open ends with it, as with a process.
    for (int fd : files.fd)
        if (fd > STDERR_FILENO) ::close(fd);
    files = kept;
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

// The run's end writes the one exit line of the trace, once the host is done.
void program_exit(int code) {
    host().finish(code);
    throw ProgramExit{code};
}

}  // namespace pc
