// The option scan of the run flow: the command line read into the run-wide
// settings (fileaccess/run_settings.h).
#pragma once

#include <cstdint>

#include "fileaccess/run_settings.h"

// The decimal value of length characters, taken from the last to the first,
// each adding (code - 48) times a power of ten, in 32-bit arithmetic that
// wraps. The characters are not checked: only digits give a meaningful value
// ("12a" gives 169); an empty text, a null text or a negative length give 0.
int32_t parse_decimal(const char* text, int length);

// Reads the options of the command line into the settings. Every argument
// after the program name (the file name included) is examined: first all of
// them for -S, then all of them, in order, for -E, -I, -L, -O and -Q. The
// letters may be upper or lower case and values follow the letter directly.
// Afterwards a window offset of 0 clears the window length.
void scan_options(int argc, const char* const* argv);

// The text of the last -I option when the setting refused it as too long
// (the setting then keeps what it had); nullptr when no -I was refused.
// scan_options sets it.
const char* refused_intermediate_directory();
