// Pictures in kitty's graphics protocol: an image is sent as escape commands
// (ESC _ G control data ; payload ESC \) whose payload is the image's RGB
// bytes in base64, cut into chunks the terminal takes one at a time. An image
// sent again under the same id takes the place of the one before and of its
// placement, so a part of the screen is brought up to date by sending that
// part alone.
#pragma once

#include <cstddef>
#include <cstdint>

#include "hosts/terminal_output.h"

namespace pc {

// The most base64 bytes one command may carry.
constexpr size_t kitty_chunk_limit = 4096;

// Sends width x height RGB pixels (3 bytes each, rows one after the other)
// as image id and shows it with its top-left corner at the cursor, which
// stays where it is. The terminal is asked not to answer. Nothing is sent for
// an image without pixels or for id 0, which the protocol keeps for images
// without an id.
void kitty_show_image(TermOutput& out, uint32_t id, const uint8_t* rgb, unsigned width,
                      unsigned height);

// Removes every image from the screen and the terminal's memory.
void kitty_delete_all(TermOutput& out);

// The base64 of count bytes into text (4 * ceil(count / 3) characters, not
// terminated); returns the characters written.
size_t base64_encode(const uint8_t* bytes, size_t count, char* text);

}  // namespace pc
