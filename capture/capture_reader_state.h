// The capture reader's own state: the folder's own state, reached directly only by the
// folder's code and its tests; every other folder goes through the functions of
// capture/capture_reader.h.
#pragma once

#include "capture/capture_reader.h"

extern CaptureReader capture_reader;
