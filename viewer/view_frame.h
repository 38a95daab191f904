// The frame shared by the two page viewers: the viewer's graphics screen is
// set before the viewer runs, and the text screen and the video mode of
// before are set again after it.
#pragma once

// Views the image file of the name in the single-image viewer.
int view_single_image(const char* name);
// Pages through the DCX file open in the slot.
int view_pages(int slot);
