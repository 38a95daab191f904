// The viewer of one reduced image held in a work file.
#pragma once

// Views the work file of the name starting at reduction factors zx and zy.
// Returns the result of ending virtual file control (callers ignore it).
int single_image_viewer(const char* file_name, int zx, int zy);
