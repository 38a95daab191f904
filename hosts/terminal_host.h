// The terminal host: the emulated screen drawn in the terminal the program
// was started from, keys decoded from the terminal's escape sequences. The
// terminal is put in raw mode on the alternate screen while the program runs
// and given back as it was on every way out, signals included; console output
// is held back until then and printed after it.
#pragma once

#include <memory>
#include <string>

#include "hosts/host_options.h"
#include "pc/host.h"

namespace pc {

// Takes over the terminal on standard input and output for the program
// called name. Graphics screens are shown as the terminal answers it can
// show them, or as chosen (--graphics). nullptr, with the reason in *error,
// when they are not a terminal.
std::unique_ptr<Host> make_terminal_host(const char* name, GraphicsChoice graphics,
                                         std::string* error);

} // namespace pc
