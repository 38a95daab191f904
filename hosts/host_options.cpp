/*
 * Splits a command line into host options and the program's own arguments, and settles which
 * display a run gets. parse_host_options walks the words and hands each option to parse_option,
 * which checks it and stores it in HostOptions; the first bad one ends the walk with a reason in
 * *error. choose_display decides from the requested display and what display_surroundings finds.
 * The program's words are kept as pointers from argv, not copies, so those strings must outlive
 * the options.
 */
#include "hosts/host_options.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#ifndef NX_VERSION
#define NX_VERSION "unknown"
#endif

namespace pc {

namespace {

// An unknown word leaves *out as it was. "automatic" is refused as well: it is had only by leaving
// the option out.
bool parse_display(const std::string& value, Display* out) {
    if (value == "window") *out = Display::window;
    else if (value == "terminal") *out = Display::terminal;
    else if (value == "headless") *out = Display::headless;
    else return false;
    return true;
}

bool parse_graphics(const std::string& value, GraphicsChoice* out) {
    if (value == "kitty") *out = GraphicsChoice::kitty;
    else if (value == "sixel") *out = GraphicsChoice::sixel;
    else if (value == "blocks") *out = GraphicsChoice::blocks;
    else return false;
    return true;
}

// The length and digit checks come before std::stoul, so it cannot throw: no empty text or sign
// reaches it, and the number is at most 9999. "0640" gives 640, "641" fails the limit and "00640"
// is refused for its length.
bool parse_memory(const std::string& value, unsigned* out) {
    if (value.empty() || value.size() > 4 ||
        value.find_first_not_of("0123456789") != std::string::npos)
        return false;
    unsigned kb = unsigned(std::stoul(value));
    if (kb > memory_limit_kb) return false;
    *out = kb;
    return true;
}

// One "--name=value" or "--name" word.
bool parse_option(const std::string& word, HostOptions* o, std::string* error) {
    // Only the first '=' separates, so "--trace=a=b" gives the name "--trace" and the value "a=b".
    // Without one, eq is npos and substr takes the whole word.
    size_t eq = word.find('=');
    std::string name = word.substr(0, eq);
    bool has_value = eq != std::string::npos;
    std::string value = has_value ? word.substr(eq + 1) : std::string();

    if (name == "--help" || name == "--version") {
        if (has_value) {
            *error = name + " takes no value";
            return false;
        }
        (name == "--help" ? o->help : o->version) = true;
        return true;
    }
    // The chain below ends in a plain else that stores the trace file. A name added here without a
    // branch of its own would land there.
    static const char* const valued[] = {"--display", "--graphics",   "--adapter", "--memory",
                                         "--keys",    "--screenshot", "--trace",   "--fault"};
    bool known = false;
    for (const char* v : valued) known = known || name == v;
    if (!known) {
        *error = "unknown option " + word;
        return false;
    }
    // An empty key script is allowed: "--keys=" passes this test, "--keys" alone does not.
    if (!has_value || (value.empty() && name != "--keys")) {
        *error = name + " needs a value (" + name + "=...)";
        return false;
    }
    if (name == "--display") {
        if (!parse_display(value, &o->display)) {
            *error = "--display must be window, terminal or headless, not \"" + value + "\"";
            return false;
        }
    } else if (name == "--graphics") {
        if (!parse_graphics(value, &o->graphics)) {
            *error = "--graphics must be kitty, sixel or blocks, not \"" + value + "\"";
            return false;
        }
    } else if (name == "--adapter") {
        if (!adapter_from_name(value, &o->machine.adapter)) {
            *error = "--adapter must be vga, ega, cga or hercules, not \"" + value + "\"";
            return false;
        }
    } else if (name == "--memory") {
        if (!parse_memory(value, &o->machine.memory_kb)) {
            *error = "--memory must be a number of KB from 0 to " +
                     std::to_string(memory_limit_kb) + ", not \"" + value + "\"";
            return false;
        }
    } else if (name == "--keys") {
        std::string why;
        if (!parse_key_script(value, &o->keys, &why)) {
            *error = "--keys: " + why;
            return false;
        }
    } else if (name == "--screenshot") {
        if (!shot_form_from_path(value, &o->screenshot_form)) {
            *error = "--screenshot must name a .png, .txt or .ans file, not \"" + value + "\"";
            return false;
        }
        std::string why;
        // The file name is stored only once both its ending and its pattern pass, so a refused
        // pattern leaves screenshot as it was.
        if (!shot_pattern_check(value, &why)) {
            *error = "--screenshot=" + value + ": " + why;
            return false;
        }
        o->screenshot = value;
    } else if (name == "--fault") {
        std::string why;
        if (!parse_fault_plan(value, &o->machine.faults, &why)) {
            *error = "--fault: " + why;
            return false;
        }
    } else {
        o->trace = value;
    }
    return true;
}

// A variable set to the empty string counts as not set. getenv returns null for a missing one, so
// that test comes first.
bool environment_set(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && v[0] != 0;
}

}  // namespace

// Starts from fresh defaults, so nothing carries over from an earlier call. On failure the options
// before the bad word are already stored and args lacks its closing null pointer, so *options is
// complete only when the result is true.
bool parse_host_options(int argc, char** argv, HostOptions* options, std::string* error) {
    *options = HostOptions{};
    if (argc > 0) options->args.push_back(argv[0]);
    bool ended = false;
    for (int i = 1; i < argc; ++i) {
        const char* word = argv[i];
        // Only the first "--" is dropped; a later one goes to the program. From "prog --memory=256
        // -x -- --help", args becomes prog, -x, --help and the null pointer.
        if (!ended && std::strcmp(word, "--") == 0) {
            ended = true;
        } else if (!ended && std::strncmp(word, "--", 2) == 0) {
            if (!parse_option(word, options, error)) return false;
        } else {
            options->args.push_back(argv[i]);
        }
    }
    options->args.push_back(nullptr);
    return true;
}

DisplaySurroundings display_surroundings() {
    DisplaySurroundings around;
#ifdef NX_HAVE_SDL2
    around.have_window = true;
#endif
    around.graphical = environment_set("DISPLAY") || environment_set("WAYLAND_DISPLAY");
    // Both streams must be terminals: with the output sent to a file this is false, and a run
    // without a window then falls to headless.
    around.terminals = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
    return around;
}

// The order of the tests is the order of preference. A screenshot is tested before the
// surroundings, so it runs headless even on a desktop, while a display asked for by name wins over
// it.
Display choose_display(Display requested, bool screenshot, const DisplaySurroundings& around) {
    if (requested != Display::automatic) return requested;
    if (screenshot) return Display::headless;
    if (around.have_window && around.graphical) return Display::window;
    if (around.terminals) return Display::terminal;
    return Display::headless;
}

// The switch has no default case, so a compiler that warns about unhandled enumerators can point
// out a newly added Display.
const char* display_name(Display display) {
    switch (display) {
    case Display::window: return "window";
    case Display::terminal: return "terminal";
    case Display::headless: return "headless";
    case Display::automatic: break;
    }
    return "automatic";
}

// The text is a printf format, so a percent sign meant for the reader is doubled: "%%03d" prints
// as %03d. The arguments fill the two names in the first line, then the memory limit; the
// defaults, such as 512, are plain text and do not follow a change in the code.
void print_host_help(FILE* out, const char* name) {
    std::fprintf(out,
                 "Usage: %s [host options] [arguments of %s]\n"
                 "\n"
                 "Host options begin with \"--\"; \"--\" alone ends them.\n"
                 "  --display=window|terminal|headless\n"
                 "                     where the screen is shown (default: a window when a\n"
                 "                     graphical display is available, else the terminal when\n"
                 "                     standard input and output are terminals, else headless)\n"
                 "  --graphics=kitty|sixel|blocks\n"
                 "                     how the terminal shows graphics screens: at full\n"
                 "                     resolution through kitty's graphics protocol or sixel,\n"
                 "                     or in half-block cells (default: what the terminal\n"
                 "                     answers it can show)\n"
                 "  --adapter=vga|ega|cga|hercules\n"
                 "                     the display adapter (default vga)\n"
                 "  --memory=KB        conventional memory free for the program (default 512,\n"
                 "                     at most %u)\n"
                 "  --keys=LIST        keys typed when the program waits, separated by commas or\n"
                 "                     blanks: Esc Return Space Tab Backspace Up Down Left Right\n"
                 "                     Home End PgUp PgDn Ins Del Comma F1..F10 or one character;\n"
                 "                     Shift+ Ctrl+ Alt+ before a key, *N after it repeats it,\n"
                 "                     ! before it types it ahead (Down*5,Shift+Down,!Esc);\n"
                 "                     once the keys are used up, a headless run types Esc\n"
                 "  --screenshot=FILE  write the screen to FILE each time the program waits for\n"
                 "                     a key: .png, .txt or .ans; %%d in FILE numbers the files\n"
                 "                     from 0, with printf's flags and width (%%03d: 000, 001);\n"
                 "                     %%%% is a %%; without --display, the run is headless\n"
                 "  --trace=FILE       write one line per platform event to FILE\n"
                 "  --fault=PLAN       for testing: DOS file operations that fail, entries\n"
                 "                     kind:n[:error] (write:3, open:1:device, any:40)\n"
                 "  --help             print this help and exit\n"
                 "  --version          print the version and exit\n"
                 "\n"
                 "Exit status: the program's own; 2 for a bad host option or a trace or\n"
                 "screenshot that cannot be written, 3 for a headless run that does not end.\n",
                 name, name, memory_limit_kb);
}

void print_host_version(FILE* out, const char* name) {
    std::fprintf(out, "%s %s\n", name, NX_VERSION);
}

}  // namespace pc
