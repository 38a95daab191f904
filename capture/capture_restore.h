// Drawing an open capture back on the screen that was set for it.
#pragma once

// Writes the text rows of the open capture into the text screen. True when
// the last row read held at least one cell.
bool restore_text_screen();
// Draws the plane rows of the open capture on the graphics screen. True when
// every screen row was drawn.
bool restore_graphics_screen();
