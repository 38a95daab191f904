// Placeholder until the single-image viewer is built.
#include "pageviewer/single_image_viewer.h"

int single_image_viewer(const char*, int, int) { return 0; }
