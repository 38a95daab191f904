// The viewer of the pages of a DCX file.
#pragma once

// Pages through the DCX file open in the slot, starting at factor 3 in both
// directions and orientation 0. 0 for a file without pages.
int multi_page_viewer(int slot);
