// One reset of every store of the system, for a test or a fuzz input that
// starts from a freshly switched-on PC with nothing of an earlier run left.
#pragma once

#include "pc/machine.h"

// Resets the machine with the configuration and the screen layer, the file
// slots, the scrambling, the written and virtual files, the capture reader
// and its stores, the page decoder, the view geometry and drawing, the work
// files, the multi-page viewer and the settings. The host is left as it is.
void system_reset(const pc::MachineConfig& config);
