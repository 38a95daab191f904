// The settings record itself: written only by fileaccess/run_settings.cpp,
// and by tests that set up a run directly.
#pragma once

#include "fileaccess/run_settings.h"

extern Settings settings;
