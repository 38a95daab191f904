// The seek index of scrambled files: the folder's own state, reached directly only by the
// folder's code and its tests; every other folder goes through the functions of
// fileaccess/seek_index.h.
#pragma once

#include "fileaccess/seek_index.h"

extern SeekIndex seek_index;
