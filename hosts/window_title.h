// The window's title: the program and the file it shows.
#pragma once

#include <string>

namespace pc {

// "nxview — fax.dcx": the program's name, an em dash and the file, which is
// the first of the program's arguments (args[1] on, up to a null pointer)
// that is not an option (does not begin with '-'), without its directories.
// The name alone when there is none. A byte of the file's name that is not
// part of UTF-8 text, and a control character, are shown as U+FFFD, so that
// the title is text the window system takes.
std::string window_title(const char* program, char* const* args);

}  // namespace pc
