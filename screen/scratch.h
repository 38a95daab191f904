// The scratch row buffer: one buffer for a row or a block of rows, shared by
// the graphics restore, the page viewers, the work-file builder and the row
// transforms. They use it in turn; each finishes with it before another
// starts, so nothing in it survives a call into another part.
#pragma once

#include <cstdint>

enum : int { scratch_row_size = 1000 };

// One spare byte follows the 1000 usable ones: the bit-run copy reads one
// byte past the last bit of its source and may set bits in one byte past the
// last of its destination.
extern uint8_t scratch_row[scratch_row_size + 1];
