// qvb: the format program nxview starts to convert a capture its display
// cannot show (see qvb --help).
#include <cstdio>
#include <string>
#include <vector>

#include "tools/qvb_run.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string out;
    std::string err;
    const int code = qvb_run(args, &out, &err);
    std::fputs(out.c_str(), stdout);
    std::fputs(err.c_str(), stderr);
    return code;
}
