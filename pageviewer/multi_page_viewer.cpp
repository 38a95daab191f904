// Placeholder until the multi-page viewer is built.
#include "pageviewer/multi_page_viewer.h"

int multi_page_viewer(int) { return 0; }
