// Starting another program, ending this one, and DOS character output.
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "pc/host.h"
#include "pc/machine_state.h"

extern char** environ;

namespace pc {

void dos_putc(uint8_t ch) { host().console(char(ch)); }

namespace {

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

}  // namespace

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
