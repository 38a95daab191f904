// The one file of a run: a capture is shown again in its own video mode, or
// offered for conversion when the display cannot show it; a DCX file is paged
// through; any other file goes to the single-image viewer.
#pragma once

// Handles the file of the name; every failure is reported on the screen and
// the run goes on.
void view_file(const char* name);
// Draws the open capture on the screen set for it: its text rows on a text
// screen, its plane rows on a graphics screen. A restore that fails prints
// "error reading image file" on the console; what was drawn stays.
void restore_capture();

// The boxes of a capture the display cannot show.
extern const char* const mapped_lines[4];     // a text capture
extern const char* const conversion_lines[5]; // a graphics capture
