// The display state: the record of the screen in use, filled when a screen
// type is selected. The message line, boxes and the page viewers read it;
// all graphics drawing goes through its two drawing slots.
#pragma once

#include <cstdint>

// fill_rect(y, rows, x, width, attribute)
using fill_rect_routine = void (*)(int16_t y, int16_t rows, int16_t x, int16_t width,
                                   int16_t attribute);
// xor_bitmap(source, y, rows, x, bytes_per_row, attribute)
using xor_bitmap_routine = void (*)(const uint8_t* source, int16_t y, int16_t rows, int16_t x,
                                    int16_t bytes_per_row, int16_t attribute);

enum : uint8_t { display_text = 1, display_graphics = 2 };

// Screen kinds.
enum : uint8_t {
    kind_planar16 = 0,
    kind_herc = 1,
    kind_mono_text = 2,
    kind_colour_text = 3,
    kind_linear256 = 4,
    kind_cga = 5,
};

struct DisplayState {
    uint8_t message_attribute;   // 0x20
    uint8_t erase_attribute;     // 0x70
    uint8_t display_class;       // display_text or display_graphics
    uint8_t screen_kind;
    uint16_t text_segment;
    uint16_t rows;               // 25
    uint16_t columns;            // 80
    uint16_t bytes_per_glyph;
    uint16_t bytes_per_glyph_row;
    uint16_t cell_width;
    uint16_t cell_height;
    const uint8_t* glyph_table;
    uint16_t screen_width;
    uint16_t screen_height;
    fill_rect_routine fill_rect;
    xor_bitmap_routine xor_bitmap;
};

extern DisplayState display;

// Sets every field to its start value: text class, no drawing slots.
void display_reset();
