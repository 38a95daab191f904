// Host options: the words of a program's command line that begin with "--".
// They choose the host, the adapter and memory, the key script, screenshots
// and the trace; they are taken out before the program sees its arguments.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "hosts/keyscript.h"
#include "pc/machine.h"
#include "hosts/screenshot.h"

namespace pc {

enum class Display { automatic, window, terminal, headless };

// How the terminal shows graphics screens: what it answers it can show, or
// kitty's graphics protocol, sixel or half-block cells as chosen.
enum class GraphicsChoice { automatic, kitty, sixel, blocks };

struct HostOptions {
    Display display = Display::automatic;
    GraphicsChoice graphics = GraphicsChoice::automatic;
    MachineConfig machine;
    KeyScript keys;
    std::string screenshot;            // file name or pattern with %d; empty: none
    ShotForm screenshot_form = ShotForm::png;
    std::string trace;                 // empty: no trace
    bool help = false;
    bool version = false;
    // The program's argument list: argv[0], the words that are not host
    // options, then a null pointer (so args.size() - 1 is the program's argc).
    std::vector<char*> args;
};

// The most conventional memory --memory may give (the 640 KB below video memory).
constexpr unsigned memory_limit_kb = 640;

// Takes the host options out of argv. False on a bad option, with the reason
// in *error.
bool parse_host_options(int argc, char** argv, HostOptions* options, std::string* error);

// What the machine the program runs on offers for a display.
struct DisplaySurroundings {
    bool have_window = false;      // the build has the window host (SDL2)
    bool graphical = false;        // a graphical display is available
    bool terminals = false;        // standard input and output are terminals
};

DisplaySurroundings display_surroundings();

// The display a run uses: the one asked for, else the window where one can be
// shown, else the terminal, else headless; a screenshot without a display
// asked for runs headless.
Display choose_display(Display requested, bool screenshot, const DisplaySurroundings& around);

const char* display_name(Display display);

void print_host_help(FILE* out, const char* name);
void print_host_version(FILE* out, const char* name);

}  // namespace pc
