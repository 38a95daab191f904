// The strips of rows and columns waiting to be drawn: the folder's own state, reached directly only by the
// folder's code and its tests; every other folder goes through the functions of
// pageviewer/strip.h.
#pragma once

#include "pageviewer/strip.h"

extern RowStrip row_strip;
extern ColumnStrip column_strip;
