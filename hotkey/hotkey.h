// The hot-key setup program: what runs between the command line and the exit.
#pragma once

#include <cstdint>

// hotkey's put_text: every text goes through the BIOS character service,
// cut at column 80; a length that is 0, or becomes 0 or less, writes nothing.
void put_text_bios(const char* text, int row, int col, int length, uint8_t attribute);

// Sets the program's state and its menu to their start values; tests call it.
void hotkey_reset();

// The whole run: the screen, the menu dialogue, the final line. Always 0.
int hotkey_main(int argc, char** argv);
