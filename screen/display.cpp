/*
 * Defines the single shared display record and the function that puts it back to an 80 by 25 text
 * screen.
 */
#include "screen/display.h"

DisplayState display;

void display_reset() {
    display.message_attribute = 0x20;
    display.erase_attribute = 0x70;
    display.display_class = display_text;
    display.screen_kind = kind_colour_text;
    display.text_segment = 0xB800;
    display.rows = 25;
    display.columns = 80;
    display.bytes_per_glyph = 0;
    display.bytes_per_glyph_row = 0;
    display.cell_width = 0;
    display.cell_height = 0;
    display.glyph_table = nullptr;
    display.screen_width = 0;
    display.screen_height = 0;
    // Both slots stay null until graphics routines are installed, so neither may be called after a
    // reset.
    display.fill_rect = nullptr;
    display.xor_bitmap = nullptr;
}
