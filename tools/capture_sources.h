// What scrcap makes a capture from: an indexed-colour image for a graphics
// screen, or the cells of a text screen (a dump of text memory or a plain
// text file in one attribute).
#pragma once

#include "capture/capture_state.h"
#include "tools/png_io.h"

#include <cstdint>
#include <string>
#include <vector>

enum : int { text_dump_size = 80 * 25 * 2 };

// Checks the image against the screen the state describes (same width and
// height, every index below 2 to the power of the bits per pixel) and makes
// the colours: the image's palette becomes the DAC (scaled from 0-255 to the
// DAC's 0-63), palette register i selects DAC register i, the colour map is
// the identity.
bool graphics_colours_from_image(const IndexedImage& image, const CaptureState& state,
                                 CaptureColours* colours, std::string* error);

// The 80 × 25 cells of a 4000-byte dump of text memory (character,
// attribute pairs, row by row).
bool text_cells_from_dump(const std::vector<uint8_t>& dump, std::vector<uint8_t>* cells,
                          std::string* error);

// 80 × 25 cells from a plain text file: one line per row (CR LF or LF), each
// byte a code-page-437 character, lines cut at 80 characters and the screen
// at 25 rows; everything else blank. All cells take the one attribute.
void text_cells_from_plain(const std::vector<uint8_t>& text, uint8_t attribute,
                           std::vector<uint8_t>* cells);
