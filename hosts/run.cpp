#include "hosts/run.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "hosts/closing.h"
#include "hosts/headless_host.h"
#include "hosts/host_options.h"
#include "hosts/screen_text.h"
#include "hosts/session.h"
#include "hosts/terminal_host.h"
#include "hosts/window_host.h"
#include "hosts/window_title.h"
#include "pc/host.h"
#include "pc/machine.h"
#ifdef __EMSCRIPTEN__
#include "hosts/web_host.h"
#endif

namespace pc {

namespace {

// The one place that maps a display to its host. A host that cannot be set
// up (no display to show a window on, a terminal that cannot show the
// screen) gives way to the next one the automatic choice would take, saying
// why; a window asked for by name is not replaced: nullptr, the reason said.
std::unique_ptr<Host> make_host(Display display, const HostOptions& options, const char* name) {
    const bool window_asked_for = options.display == Display::window;
#ifdef __EMSCRIPTEN__
    // In a web page the page's canvas is the one display.
    (void)display;
    (void)window_asked_for;
    return make_web_host(name);
#endif
    std::string why;
    if (display == Display::window) {
        if (std::unique_ptr<Host> h =
                make_window_host(name, window_title(name, options.args.data()), &why))
            return h;
        if (window_asked_for) {
            std::fprintf(stderr, "%s: %s\n", name, why.c_str());
            return nullptr;
        }
        display = display_surroundings().terminals ? Display::terminal : Display::headless;
        std::fprintf(stderr, "%s: %s; running %s\n", name, why.c_str(),
                     display == Display::terminal ? "in the terminal" : "headless");
    }
    if (display == Display::terminal) {
        if (std::unique_ptr<Host> h = make_terminal_host(name, options.graphics, &why)) return h;
        std::fprintf(stderr, "%s: %s; running headless\n", name, why.c_str());
    }
    return std::make_unique<HeadlessHost>(name);
}

// A window or headless run shows nothing once the program has ended, so the
// text rows it left on screen (hotkey's result line) go to standard output.
void print_text_left() {
    if (!screen_is_text()) return;
    static uint16_t cells[25][80];
    text_cells(cells);
    std::string text = text_rows_left(cells);
    std::fwrite(text.data(), 1, text.size(), stdout);
}

// Runs the program; the host is finished whichever way it ends.
int run_with_host(const HostOptions& options, ProgramMain program) {
    std::vector<char*> args = options.args;
    try {
        int code = program(int(args.size()) - 1, args.data());
        host().finish(code);
        return code;
    } catch (const ProgramExit& e) {
        // program_exit has finished the host already.
        return e.code;
    } catch (...) {
        host().finish(1);
        throw;
    }
}

// The host belongs to one run: whichever way the run ends, the machine stops
// pointing at it.
struct HostInstalled {
    explicit HostInstalled(Host* h) { set_host(h); }
    ~HostInstalled() { set_host(nullptr); }
};

}  // namespace

int run_program(int argc, char** argv, ProgramMain program, const char* name) {
    HostOptions options;
    std::string error;
    if (!parse_host_options(argc, argv, &options, &error)) {
        std::fprintf(stderr, "%s: %s\nTry '%s --help' for the host options.\n", name,
                     error.c_str(), name);
        return host_error_status;
    }
    if (options.help) {
        print_host_help(stdout, name);
        return 0;
    }
    if (options.version) {
        print_host_version(stdout, name);
        return 0;
    }
    if (!options.trace.empty() && !set_trace_file(options.trace)) {
        std::fprintf(stderr, "%s: cannot write the trace %s: %s\n", name, options.trace.c_str(),
                     std::strerror(errno));
        return host_error_status;
    }

    Display display =
        choose_display(options.display, !options.screenshot.empty(), display_surroundings());
    // The machine first: a signal from here on is noted in it, so that no
    // format program starts after it.
    machine_reset(options.machine);
    closing_begin(name);
    std::unique_ptr<Host> h = make_host(display, options, name);
    if (h == nullptr) {
        closing_end();
        trace("exit 2");
        if (!options.trace.empty()) set_trace_file("");
        return 2;
    }
    SessionSettings settings;
    settings.name = name;
    settings.keys = std::move(options.keys);
    settings.screenshot = options.screenshot;
    settings.screenshot_form = options.screenshot_form;
    Session session(*h, std::move(settings));
    HostInstalled installed(&session);
    session.start();

    int code = 0;
    try {
        code = run_with_host(options, program);
    } catch (...) {
        dos_remove_run_directory();
        closing_end();
        throw;
    }
    // What the run made goes with it, however it ended.
    dos_remove_run_directory();

    // A screenshot that could not be written is an error of the host, told
    // apart from whatever the program said with its status.
    if (!session.end_run()) code = host_error_status;
    if (!h->keeps_text_after_exit()) print_text_left();
    std::fflush(stdout);
    // A run that a signal asked to end exits as a shell expects of it.
    if (closing_signal() != 0) code = 128 + closing_signal();
    h.reset();
    closing_end();
    trace("exit %d", code);
    if (!options.trace.empty()) set_trace_file("");
    return code;
}

}  // namespace pc
