// The two work records and the kept rows of the other copy: the folder's own state, reached
// directly only by the folder's code and its tests; every other folder goes through the functions
// of pageviewer/work_file.h.
#pragma once

#include "pageviewer/work_file.h"

extern WorkFiles work_files;
