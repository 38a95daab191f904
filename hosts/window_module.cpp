// Loads the window host from its module, nxwindow.so in the program's own
// directory (never from the current directory or a search path, so no file
// of someone else's is ever run).
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "hosts/window_host.h"

namespace pc {

namespace {

#ifdef NX_HAVE_SDL2
using WindowOpen = Host* (*)(const char* name, const std::string* title, std::string* error);

std::string program_directory() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "";
    path[n] = '\0';
    std::string dir(path);
    const size_t slash = dir.rfind('/');
    return slash == std::string::npos ? "" : dir.substr(0, slash + 1);
}
#endif

}  // namespace

std::unique_ptr<Host> make_window_host(const char* name, const std::string& title,
                                       std::string* error) {
#ifndef NX_HAVE_SDL2
    (void)name;
    (void)title;
    *error = "this build has no window display (SDL2 was not found)";
    return nullptr;
#else
    // Loaded once and kept: the window's libraries stay mapped to the end.
    static void* module = nullptr;
    if (module == nullptr) {
        const std::string path = program_directory() + "nxwindow.so";
        module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            const char* why = dlerror();
            *error = "the window display could not be loaded (" +
                     std::string(why != nullptr ? why : path) + ")";
            return nullptr;
        }
    }
    auto open = reinterpret_cast<WindowOpen>(dlsym(module, "nx_window_host_open"));
    if (open == nullptr) {
        *error = "the window module has no entry nx_window_host_open";
        return nullptr;
    }
    return std::unique_ptr<Host>(open(name, &title, error));
#endif
}

}  // namespace pc
