// The menu's windows and items: the folder's own state, reached directly only by the
// folder's code and its tests; every other folder goes through the functions of
// hotkey/hotkey_menu.h.
#pragma once

#include "hotkey/hotkey_menu.h"

extern MenuObjects menu_objects;
