// qvb: the format program nxview starts to convert a capture its display
// cannot show (see qvb --help).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "tools/qvb_run.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string out;
    std::string err;
    // The emulated PC that starts the program names its display adapter.
    const int code = qvb_run(args, &out, &err, std::getenv(pc::adapter_variable));
    std::fputs(out.c_str(), stdout);
    std::fputs(err.c_str(), stderr);
    return code;
}
