// The format program qvb: started by the viewer as "qvb @PARAMETER-FILE", it
// reads the parameter line, the settings record and the capture, and writes
// the 1-bit view "view.dat" into the intermediate directory.
#pragma once

#include <string>
#include <vector>

enum : int {
    qvb_exit_written = 0,
    qvb_exit_capture = 1,  // the capture cannot be read, or is damaged
    qvb_exit_usage = 2,    // a bad command line, parameter file or parameter line
    qvb_exit_output = 3,   // the view file could not be written whole
};

extern const char qvb_help[];

// Runs the program on its arguments (without the program's name). adapter
// is the display adapter the machine that started it names (the value of
// NX_ADAPTER), or null or empty when none was named, as when it is started
// from a shell: the view is then sized by the width and height codes. What it
// prints goes to *out (help, version) and *err (messages, each line starting
// "qvb: "). Returns the exit code; 0 only when "view.dat" was written whole.
int qvb_run(const std::vector<std::string>& args, std::string* out, std::string* err,
            const char* adapter = nullptr);
