// Drawing an open capture back on the screen that was set for it. Both
// restores read the content records that follow the leading records, so the
// caller opens the capture, reads its leading records and sets the screen
// (video mode, display state, palette) first; on a false result it tells the
// user the image could not be read, and what was drawn stays on the screen.
#pragma once

// Writes the text rows of the open capture into the text screen, one
// text-row record per row of the capture state's rows. Rows from the 25th on
// are read but not written; a row's cells past column 80 are cut; a missing
// or bad record leaves its row as it was and the rows after it are still
// read. True when the last row read held at least one cell (false for a
// capture of no rows).
bool restore_text_screen();

// Draws the plane rows of the open capture on the graphics screen through
// the display state's drawing slots, a block of whole screen rows at a time:
// each strip is cleared to colour 0, then plane p of every row is XORed in
// as colour bit p. True when every screen row of the capture state's height
// was drawn. False, with nothing drawn, for a capture too wide for the
// scratch row buffer (after "it's too big" on the message line), for a
// width below 1 pixel or a plane count outside 1 to 8, and when no graphics
// routines are installed; false after the last complete screen row when the
// rows run out (end of the file, a bad or reserved record).
bool restore_graphics_screen();

// Plane-row records read per block for a capture of the given width and
// planes: as many rows as the 1000-byte scratch row buffer holds, rounded
// down to a multiple of 8 and then to whole screen rows, but at least one
// screen row (which may then not fit; the restore refuses such a capture).
// 0 for a width below 1 pixel or a plane count below 1.
int restore_block_records(int width, int bits_per_pixel);
