// The programs of the web page: nxview and hotkey run on the emulated PC in
// the page (hosts/web_host.cpp), and when nxview starts the format program it
// runs inside the page too. The page (nxview_page.js) calls these functions.
#include <emscripten.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "hosts/run.h"
#include "hosts/screenshot.h"
#include "hotkey/hotkey.h"
#include "pc/machine.h"
#include "pc/program_start.h"
#include "tools/qvb_run.h"
#include "viewer/nxview.h"

namespace {

// The page runs the format program on a copy of the memory it will put back
// afterwards, and closes the files it left open: to nxview the format program
// is a program of its own, as a process would be.
EM_JS(int, page_run_in_own_memory, (int argc, char** argv),
      { return Module.page.runInOwnMemory(argc, argv); });

bool is_format_program(const std::string& path) {
    size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    struct stat st;
    return strcasecmp(name.c_str(), "qvb.exe") == 0 && ::stat(path.c_str(), &st) == 0 &&
           S_ISREG(st.st_mode);
}

// The page holds no other host program: anything else cannot be started.
int start_in_page(const std::string& path, const std::vector<std::string>& args) {
    if (!is_format_program(path)) return -1;
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return page_run_in_own_memory(int(args.size()), argv.data());
}

}  // namespace

extern "C" {

// Runs "nxview" or "hotkey" with the arguments, one a line (host options
// among them, as on a command line), to its end; returns its exit status.
EMSCRIPTEN_KEEPALIVE int nx_run(const char* program, const char* arguments) {
    std::string name = program;
    std::vector<std::string> words{name};
    std::string all = arguments;
    size_t at = 0;
    while (at <= all.size() && !all.empty()) {
        size_t end = all.find('\n', at);
        if (end == std::string::npos) end = all.size();
        if (end > at) words.push_back(all.substr(at, end - at));
        at = end + 1;
    }
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    pc::set_program_starter(start_in_page);
    if (name == "hotkey")
        return pc::run_program(int(words.size()), argv.data(), hotkey_main, "hotkey");
    return pc::run_program(int(words.size()), argv.data(), nxview_main, "nxview");
}

// The format program, as its own main (tools/qvb_main.cpp) runs it: the
// machine that starts it names its display adapter in the environment.
EMSCRIPTEN_KEEPALIVE int nx_qvb(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string out;
    std::string err;
    const int code = qvb_run(args, &out, &err, std::getenv(pc::adapter_variable));
    std::fputs(out.c_str(), stdout);
    std::fputs(err.c_str(), stderr);
    std::fflush(stdout);
    std::fflush(stderr);
    return code;
}

// The screen as it is now, written as --screenshot writes it; 1 when written,
// else 0 with the reason on standard error.
EMSCRIPTEN_KEEPALIVE int nx_screenshot(const char* path) {
    std::string error;
    if (pc::write_screenshot(path, pc::ShotForm::png, &error)) return 1;
    std::fprintf(stderr, "%s\n", error.c_str());
    return 0;
}

}  // extern "C"
