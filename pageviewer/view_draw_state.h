// The single-image painting state: the folder's own state, reached directly only by the
// folder's code and its tests; every other folder goes through the functions of
// pageviewer/view_draw.h.
#pragma once

#include "pageviewer/view_draw.h"

extern ViewDraw view_draw;
