// How the machine starts another program (the format program). By default it
// is a host program at the mapped path, started as a process of its own and
// waited for. A build without processes (the web page) installs a starter
// that runs the program inside this one instead; everything else about the
// start stays the same: the mapped path and argument list it is given, the
// host's hand-over of the screen, the trace line and the exit code.
#pragma once

#include <string>
#include <vector>

namespace pc {

// Runs the program at host_path with the argument list (its name first) and
// returns its exit code, or -1 when it could not be started. It shares this
// process but must behave as a program of its own: the machine keeps the
// files this program has open out of its reach while it runs, and the starter
// leaves this program's memory as it found it (the web page puts back the
// memory the started program ran in).
using ProgramStarter = int (*)(const std::string& host_path, const std::vector<std::string>& args);

// nullptr (the default): start host programs as processes.
void set_program_starter(ProgramStarter starter);

}  // namespace pc
