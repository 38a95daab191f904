// Text on a graphics screen: characters drawn on the character grid with the
// font and the drawing slots of the display state.
#pragma once

#include <cstdint>

// Writes count characters at the cell (row, column): each cell is filled with
// the attribute, then its glyph is XORed on in the same attribute. A row that
// does not fit on the screen draws nothing; a run is cut at the right edge.
void draw_graphics_text(int row, int column, const char* text, int count, uint8_t attribute);
