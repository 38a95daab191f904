// The window host: an SDL2 window that shows the emulated screen at its
// monitor's 4:3 shape, types the keys pressed in it into the BIOS queue,
// sounds the speaker, and ends the program as if Esc were typed until it
// exits when the window is closed. Built only when the build has SDL2.
#pragma once

#include <memory>
#include <string>

#include "pc/host.h"

namespace pc {

// Opens the window for the program called name, with the title given.
// nullptr, with the reason in *error, when there is no display to open it on
// or the build has no window.
//
// The window host lives in a module of its own, nxwindow.so beside the
// program, which links SDL2; it is loaded only here, so a headless or
// terminal run maps none of SDL's libraries (X11, Wayland, the sound
// servers). The module takes the machine from the program that loads it.
std::unique_ptr<Host> make_window_host(const char* name, const std::string& title,
                                       std::string* error);

} // namespace pc
