#include "screen/graphics_text.h"

#include "screen/display.h"

void draw_graphics_text(int row, int column, const char* text, int count, uint8_t attribute) {
    const DisplayState& d = display;
    // Without a font (font_setup not run) or drawing slots there is nothing
    // to draw with, and a cell width of 0 would divide by zero below.
    if (d.cell_width == 0 || d.cell_height == 0 || d.glyph_table == nullptr ||
        d.fill_rect == nullptr || d.xor_bitmap == nullptr || count <= 0) {
        return;
    }
    const int y = row * d.cell_height;
    if (y + d.cell_height > d.screen_height) {
        return;
    }
    int x = column * d.cell_width;
    if (x > d.screen_width) {
        return;
    }
    if (x + count * d.cell_width > d.screen_width) {
        count = (d.screen_width - x) / d.cell_width;
    }
    d.fill_rect(int16_t(y), int16_t(d.cell_height), int16_t(x), int16_t(count * d.cell_width),
                attribute);
    for (int i = 0; i < count; ++i) {
        const uint8_t code = uint8_t(text[i]);
        d.xor_bitmap(d.glyph_table + code * d.bytes_per_glyph, int16_t(y), int16_t(d.cell_height),
                     int16_t(x), int16_t(d.bytes_per_glyph_row), attribute);
        x += d.cell_width;
    }
}
