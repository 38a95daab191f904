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

// The graphics screen type (3 to 13) for an image when none is given: of the
// screens of the image's size whose bits per pixel hold its highest colour
// index, the one with the fewest colours (Hercules page 0 for 720 x 348).
// 0 with a message naming the sizes when no screen has the image's size.
int screen_type_for_image(const IndexedImage& image, std::string* error);
// What a screen type is, for messages: "VGA 320 x 200, 256 colours".
std::string screen_type_name(int screen_type);

// The 80 × 25 cells of a 4000-byte dump of text memory (character,
// attribute pairs, row by row).
bool text_cells_from_dump(const std::vector<uint8_t>& dump, std::vector<uint8_t>* cells,
                          std::string* error);

// 80 × 25 cells from a plain text file: one line per row (CR LF or LF), each
// byte a code-page-437 character, lines cut at 80 characters and the screen
// at 25 rows; everything else blank. All cells take the one attribute.
void text_cells_from_plain(const std::vector<uint8_t>& text, uint8_t attribute,
                           std::vector<uint8_t>* cells);

// A plain text file that is valid UTF-8 (a byte-order mark at its start is
// dropped) turned into code page 437: every character becomes the byte whose
// glyph it is (the box drawing, shades, accents and the glyphs of the control
// bytes, as the screenshots write them). False with the line and column of
// the first character that has no code page 437 glyph. A file that is not
// valid UTF-8 is taken as code page 437 already and left as it is; *was_utf8
// says which.
bool cp437_from_utf8(const std::vector<uint8_t>& text, std::vector<uint8_t>* cp437, bool* was_utf8,
                     std::string* error);
