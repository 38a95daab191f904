// The entry of a program on the emulated PC: host options are taken out of
// the argument list, the machine and host are set up, the program runs, and
// the host is finished with its exit code.
#pragma once

namespace pc {

using ProgramMain = int (*)(int argc, char** argv);

// The exit status of a run that failed in the host itself, not in the
// program: a bad host option, a trace or screenshot that cannot be written.
constexpr int host_error_status = 2;

// name: the program's name for --help and --version ("nxview", "hotkey").
int run_program(int argc, char** argv, ProgramMain program, const char* name);

}  // namespace pc
