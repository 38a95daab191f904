// The adapter drawing routines: fill_rect and xor_bitmap for each graphics
// memory layout (installed into the display state's drawing slots), the
// switch of a Hercules card into graphics, and the bit-row operations on
// 1-bit images in memory.
//
// Rectangles and bitmaps are clipped to the layout's screen: rows outside
// 0 .. height - 1 and bytes outside the row are not drawn, so nothing is
// written outside the adapter's memory for the layout.
#pragma once

#include <cstdint>

#include "screen/draw_layouts.h"

// ---- Per-layout drawing routines (slot types of screen/display.h) -----------
void cga4_fill_rect(int16_t y, int16_t rows, int16_t x, int16_t width, int16_t attribute);
void cga4_xor_bitmap(const uint8_t* source, int16_t y, int16_t rows, int16_t x,
                     int16_t bytes_per_row, int16_t attribute);
void cga2_fill_rect(int16_t y, int16_t rows, int16_t x, int16_t width, int16_t attribute);
void cga2_xor_bitmap(const uint8_t* source, int16_t y, int16_t rows, int16_t x,
                     int16_t bytes_per_row, int16_t attribute);
void planar16_fill_rect(int16_t y, int16_t rows, int16_t x, int16_t width, int16_t attribute);
void planar16_xor_bitmap(const uint8_t* source, int16_t y, int16_t rows, int16_t x,
                         int16_t bytes_per_row, int16_t attribute);
void herc_fill_rect(int16_t y, int16_t rows, int16_t x, int16_t width, int16_t attribute);
void herc_xor_bitmap(const uint8_t* source, int16_t y, int16_t rows, int16_t x,
                     int16_t bytes_per_row, int16_t attribute);
void linear256_fill_rect(int16_t y, int16_t rows, int16_t x, int16_t width, int16_t attribute);
void linear256_xor_bitmap(const uint8_t* source, int16_t y, int16_t rows, int16_t x,
                          int16_t bytes_per_row, int16_t attribute);

// ---- Hercules graphics ---------------------------------------------------------
// The CRT controller values for 720 x 348 graphics, registers 0 to 11.
extern const uint8_t herc_graphics_crtc[12];

// Switches a Hercules card to 720 x 348 graphics showing page 0 or 1 and
// clears that page.
void herc_graphics_on(int page);
// Display off (mode_byte to the mode port), CRT controller registers 0 to 11
// from table, count words of fill_word stored from offset 0 of segment, then
// display on (mode_byte + 8).
void herc_load_crtc(uint8_t mode_byte, const uint8_t* table, uint16_t segment,
                    uint16_t fill_word, uint16_t count);

// ---- Bit rows ------------------------------------------------------------------
// bit_run_setup keeps the offsets and count until the next setup; each
// bit_run_or then ORs count bits from src (from bit src_bit) into dst (from
// bit dst_bit). Bits are only set. The source is read one byte past its last
// bit and the destination may receive bits in the byte after its last one:
// callers leave one spare byte after both.
void bit_run_setup(int16_t dst_bit, int16_t src_bit, int16_t count);
void bit_run_or(uint8_t* dst, const uint8_t* src);

// Inverts rows 1-bit rows of width_bits pixels each; the bits past the width
// in a row's last byte become 0. Rows follow one another without gaps.
void invert_rows(uint8_t* buffer, int16_t rows, int16_t width_bits);
