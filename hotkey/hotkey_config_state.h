// The hot-key setup state: the folder's own state, reached directly only by the
// folder's code and its tests; every other folder goes through the functions of
// hotkey/hotkey_config.h.
#pragma once

#include "hotkey/hotkey_config.h"

extern HotkeyState hotkey_state;
