// The virtual file table: the folder's own state, reached directly only by the
// folder's code and its tests; every other folder goes through the functions of
// fileaccess/vfile.h.
#pragma once

#include "fileaccess/vfile.h"

extern VfileTable vfile_table;
