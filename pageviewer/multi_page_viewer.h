// The viewer of the pages of a DCX file.
#pragma once

// Pages through the DCX file open in the slot, starting at factor 3 in both
// directions and orientation 0. 0 for a file without pages.
int multi_page_viewer(int slot);

// Sets every field to its start value (factor 3, orientation 0, page 0, all
// positions 0, redraw, interrupted and the index box pending). Also for test
// fixtures.
void multi_page_reset();
