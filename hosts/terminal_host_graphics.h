// The terminal host's pictures: a graphics screen shown at full resolution
// in a terminal that shows pixels, through kitty's graphics protocol or
// sixel. The picture is the screen at its monitor's 4:3 shape, scaled by the
// largest whole multiple the terminal holds, or down to fit when not even
// one does, and centred on cell boundaries. It is sent in bands of whole
// cell rows, and a paint sends again only the bands whose pixels changed:
// under kitty each band is an image of its own, sent again under its id;
// under sixel a band is drawn over the one before.
#pragma once

#include <cstddef>
#include <cstdint>

#include "hosts/terminal_answers.h"
#include "hosts/terminal_host_paint.h"
#include "hosts/terminal_sixel.h"
#include "pc/machine.h"

namespace pc {

// A terminal that shows pixels: its cells, the pixels of its text area, and
// what it said of its pictures.
struct PictureTerminal {
    TermGraphics graphics = TermGraphics::blocks;
    unsigned columns = 0, rows = 0;
    unsigned width = 0, height = 0;
    unsigned registers = sixel_register_limit;       // sixel colour registers
    unsigned largest_width = 0, largest_height = 0;  // sixel's largest picture, 0 when not told
};

// The largest picture; a larger terminal shows it within that. A terminal
// whose cells are larger than picture_cell_limit gets no picture.
constexpr unsigned picture_width_limit = 7680;
constexpr unsigned picture_height_limit = 4320;
constexpr unsigned picture_cell_limit = 256;

struct PicturePlace {
    unsigned column = 0, row = 0;  // the top-left cell
    unsigned width = 0, height = 0;
    bool operator==(const PicturePlace&) const = default;
};

// Where the picture of a frame_width x frame_height screen goes; width 0
// when the terminal has no pixels to show it in. A sixel picture keeps off
// the last row, since a picture that reaches the bottom may scroll the
// screen, and within the largest picture the terminal named.
PicturePlace picture_place(unsigned frame_width, unsigned frame_height,
                           const PictureTerminal& terminal);

// Cell rows a band holds: one under kitty; under sixel as many as make the
// band a whole number of six-pixel sixel rows, so that no band draws into
// the next.
unsigned picture_band_rows(const PictureTerminal& terminal);

// The first kitty image id of the bands; band b is this + b.
constexpr uint32_t picture_first_id = 0x4E580000u;

// A terminal of this kind whose content is unknown.
void pictures_reset(const PictureTerminal& terminal, TermWrite write);
// The terminal no longer shows the picture as sent (it was cleared, resized
// or given back): the next paint sends it whole.
void pictures_invalidate();

// Brings the picture on the terminal to the frame, sending only the bands
// that changed, and flushes. False when the terminal cannot show it (no
// pixel size known), when nothing is sent.
bool paint_picture(const Frame& frame);

// Takes the picture off the terminal before text is shown: kitty's images
// are deleted; the caller clears the screen, which takes sixel's away.
void remove_picture();

// Whether a picture is on the terminal.
bool picture_shown();

// How many bands the last paint sent.
unsigned picture_bands_sent();

}  // namespace pc
