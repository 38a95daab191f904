// The text of a text screen as UTF-8: for the .txt and .ans screenshots and
// for the rows a program leaves on screen when it ends.
#pragma once

#include <cstdint>
#include <string>

namespace pc {

// 25 lines, each ended by a line feed, trailing blanks cut.
std::string text_screen_plain(const uint16_t cells[25][80]);
// 25 lines of 80 cells with ANSI colour escapes for each cell's attribute
// (monochrome attributes when mono is set); colours are reset at each line end.
std::string text_screen_ansi(const uint16_t cells[25][80], bool mono);
// The rows from the first to the last holding anything but blanks (blank
// rows between them kept), trailing blanks cut; empty when the screen is
// blank.
std::string text_rows_left(const uint16_t cells[25][80]);

}  // namespace pc
