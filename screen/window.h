// Text windows on the 80 x 25 character grid: rectangles of cells that are
// cleared and framed, and put_text, the one routine through which every
// message, box and frame reaches the screen. In text modes the cells are
// written into text memory; in graphics modes they are drawn as pixels with
// the built-in font, so every window works on every screen type.
#pragma once

#include <cstdint>

// Messages, status lines and boxes (frame and lines): black on green.
constexpr uint8_t message_attr = 0x20;
// What a message is overwritten with when it is removed: black on light grey.
constexpr uint8_t erase_attr = 0x70;

// Rows row .. row + height - 1 and columns col .. col + width - 1.
struct window_rect {
    uint8_t row;
    uint8_t col;
    uint8_t height;
    uint8_t width;
};

// Frame characters, in order: top-left, top edge, top-right, left edge,
// right edge, bottom-left, bottom-right, bottom edge.
extern const char double_frame[8];

// Stores the four values, each truncated to 8 bits.
void window_set(window_rect* window, int row, int col, int height, int width);
// dst = the frame rectangle around src: one row above and below, two columns
// on each side, kept in place on a side where there is no room.
void window_outset(window_rect* dst, const window_rect* src);
// Fills the window with blanks in the attribute.
void window_clear(const window_rect* window, uint8_t attribute);
// Clears the window and draws a frame on its outermost rows and columns.
void draw_frame(const window_rect* window, uint8_t attribute, const char* frame_chars);
// draw_frame on the outset of the window, so the frame lies outside it.
void draw_framed_window(const window_rect* window, uint8_t attribute, const char* frame_chars);

// ---- put_text ----------------------------------------------------------------

// Writes length characters of text at (row, col) in one attribute.
using text_writer = void (*)(const char* text, int row, int col, int length, uint8_t attribute);

// Writes through the text writer in force (put_text_display unless a program
// installed its own).
void put_text(const char* text, int row, int col, int length, uint8_t attribute);
// Installs the routine put_text calls; nullptr brings back put_text_display.
// hotkey installs one that writes through the BIOS.
void set_text_writer(text_writer writer);
// The viewer's writer: text memory in text modes (cut at column 80), the
// built-in font in graphics modes, nothing for any other display class.
void put_text_display(const char* text, int row, int col, int length, uint8_t attribute);
