// Pictures in DEC sixel graphics: a device control string (ESC P ... q ...
// ESC \) that defines the picture's colours as colour registers and then
// draws it in bands six pixels high, one pass of sixels per colour in each
// band. The picture is drawn from the top-left corner of the cursor's cell.
#pragma once

#include <cstdint>

#include "hosts/terminal_output.h"

namespace pc {

// The most colour registers a picture uses, and the widest picture.
constexpr unsigned sixel_register_limit = 256;
constexpr unsigned sixel_width_limit = 8192;

// Sends width x height RGB pixels (3 bytes each, rows one after the other)
// as one sixel picture. Its colours become registers 0, 1, ... in the order
// they are met, when there are no more of them than registers (the
// terminal's number, at most sixel_register_limit); otherwise every pixel
// takes the nearest colour of an even grid of as many colours as fit. Colours
// travel as percentages of full red, green and blue, the precision of sixel.
// Bits of the last band below the picture's height are not set, and the
// picture asks for unset pixels to be left as they are, so nothing below the
// picture is drawn over. Nothing is sent for a picture without pixels or one
// wider than sixel_width_limit.
void sixel_show_image(TermOutput& out, const uint8_t* rgb, unsigned width, unsigned height,
                      unsigned registers);

// The percentage a sixel colour register gives an 8-bit level, rounded.
constexpr unsigned sixel_percent(unsigned level) {
    return (level * 100 + 127) / 255;
}

}  // namespace pc
