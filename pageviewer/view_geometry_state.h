// The view geometry and the pane table: the folder's own state, reached directly only by the
// folder's code and its tests; every other folder goes through the functions of
// pageviewer/view_geometry.h.
#pragma once

#include "pageviewer/view_geometry.h"

extern ViewGeometry view_geometry;
extern Pane pane_table[pane_table_size];
