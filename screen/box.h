// Boxes of centred lines in a double-line frame: the help screen, the notice
// shown while an index is built, conversion prompts and failures.
//
// A line list is an ordered list of NUL-terminated strings ended by an empty
// string (not by a null pointer); a line holding one blank is an ordinary,
// visually empty line.
#pragma once

#include <cstdint>

// The most lines and the widest line a box holds: 19 lines put the bottom of
// the frame on row 24, and 74 characters put its sides on columns 0 and 78.
// Further lines are left out and longer lines cut, so no box is ever laid out
// off the screen or across its own frame.
constexpr int box_lines_max = 19;
constexpr int box_line_length_max = 74;

// Draws the lines centred in a framed window that starts at row 2, in
// message_attr; the inside of the frame is cleared. Returns 0.
int draw_line_box(const char* const* lines);
// draw_line_box; returns 0.
int show_box(const char* const* lines);
// draw_line_box, then waits for a key and returns its key code.
uint16_t show_box_wait(const char* const* lines);

// Shown while the seek index of a DCX file is built.
extern const char* const index_wait_lines[3];
// The single-image viewer's help screen, sixteen lines. Entry help_line_cut
// is the single blank before the function keys; the viewer makes it empty to
// end the list there (the function keys do not fit on a 200-line screen) and
// sets it back to " " otherwise.
extern const char* help_lines[17];
constexpr int help_line_cut = 10;
