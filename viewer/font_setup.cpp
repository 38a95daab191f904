// The built-in 8 x 12 font for text on graphics screens.
#include "font/font8x12.h"
#include "screen/display.h"
#include "viewer/display_select.h"

void font_setup() {
    display.cell_width = 8;
    display.cell_height = 12;
    display.bytes_per_glyph_row = uint16_t((display.cell_width + 7) / 8);
    display.bytes_per_glyph = uint16_t(display.bytes_per_glyph_row * display.cell_height);
    display.glyph_table = font8x12;
}
