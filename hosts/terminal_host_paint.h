// The terminal host's picture: the emulated screen as terminal cells, and the
// escapes that bring the terminal to it, writing only the cells that differ
// from what the terminal shows. Text screens become 80 x 25 cells in the
// terminal's own colours with code page 437 as Unicode; graphics screens
// become half-block cells (two pixels a cell), reduced to fit the terminal at
// the monitor's 4:3 shape. A terminal without colours gets the attributes of
// a monochrome screen instead (bright, underline, reverse) and graphics as
// block characters of the lit pixels.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pc/machine.h"

namespace pc {

enum class ColourDepth : uint8_t { monochrome, basic16, palette256, truecolor };

// A colour as the painter writes it: one of the terminal's 16 colours
// (0 black, 1 red, ... 7 white, 8..15 bright), an RGB value with
// term_rgb_flag set, or the terminal's default.
using TermColour = uint32_t;
constexpr TermColour term_default = 0xFFFFFFFFu;
constexpr TermColour term_rgb_flag = 0x01000000u;

struct TermCell {
    char32_t ch = U' ';
    TermColour fg = term_default;
    TermColour bg = term_default;
    bool underline = false;
    bool bold = false;
    bool reverse = false;
    bool operator==(const TermCell&) const = default;
};

// The largest terminal drawn on; a larger one is drawn in its top-left part.
constexpr unsigned term_max_columns = 400;
constexpr unsigned term_max_rows = 200;

// Where the painter's output goes (the terminal, or a test's buffer).
using TermWrite = void (*)(const char* bytes, size_t count);

// A terminal of the given size whose content is unknown: the next paint
// writes every cell.
void painter_reset(unsigned columns, unsigned rows, ColourDepth depth, TermWrite write);
// The content is unknown again (the terminal was resized or given back).
void painter_invalidate();

// Brings the terminal to the screen and flushes the output.
void paint_text_screen(const uint16_t cells[25][80], bool mono);
void paint_graphics_screen(const Frame& frame);

// What the painter believes cell (column, row) shows.
TermCell painter_cell(unsigned column, unsigned row);

// The colour depth a terminal offers: none when its terminfo entry names
// fewer than 8 colours; else 24-bit colour when COLORTERM says so, 16 colours
// on the Linux console, and 256 otherwise (tmux and screen translate those
// for the terminal they run in).
ColourDepth colour_depth_from(const char* term, const char* colorterm, int terminfo_colours);

} // namespace pc
