/*
 * Gives the shared row buffer its storage, zeroed at program start.
 */
#include "screen/scratch.h"

uint8_t scratch_row[scratch_row_size + 1];
