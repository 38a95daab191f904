// The built-in font: 256 glyphs of 8 × 12 pixels with the shapes of code
// page 437. Glyph c starts at byte 12 × c; each byte is one glyph row, its
// most significant bit the leftmost pixel. The system draws text on graphics
// screens with it, and the emulated PC draws its text modes with it.
#pragma once

#include <cstdint>

constexpr int font_cell_width = 8;
constexpr int font_cell_height = 12;

extern const uint8_t font8x12[256 * 12];

// The twelve rows of the glyph of character c.
inline const uint8_t* font_glyph(uint8_t c) { return font8x12 + font_cell_height * c; }
