// One reset of the screen layer and the machine beneath it, for a test or a
// fuzz input that starts from a freshly switched-on PC.
#pragma once

#include "pc/machine.h"

// Resets the machine with the configuration, then the platform's text page,
// the display record, the drawing layouts, the text writer (back to the
// display's own) and the message line.
void screen_reset(const pc::MachineConfig& config);
