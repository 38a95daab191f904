// The one page decoder: the folder's own state, reached directly only by the
// folder's code and its tests; every other folder goes through the functions of
// pageviewer/page_access.h.
#pragma once

#include "pageviewer/page_access.h"

extern PageDecoder page_decoder;
