/*
 * Shows a list of text lines in a double-framed box, centred across an 80-column screen and sized
 * to its longest line. A list ends at its first empty string. Callers either leave the box up or
 * wait for a key, and both ways share the same drawing routine.
 */
#include "screen/box.h"
#include "screen/notice.h"
#include "screen/platform.h"
#include "screen/window.h"

// The empty last entry ends the list and is not drawn.
const char* const index_wait_lines[3] = {
    "Please wait one momement",
    "while building index ...",
    "",
};

// The blank row is a single space, because an empty string there would end the list and hide the
// function keys below it.
const char* help_lines[17] = {
    "Home       - go to top of page                1: show full size",
    "End        - go to end of page                2: show half size",
    "Down       - scroll down 1/10 of screen     * 3: show 1/3 size",
    "Shift Down - scroll down one screen           4: show 1/4 size",
    "Up         - scroll up 1/10 of screen         8: show 1/8 size",
    "Shift Up   - scroll up one screen",
    "Left       - scroll left 1/10 of screen       Ctrl Home   - file top",
    "Shift Left - scroll left one screen           Ctrl End    - file bottom",
    "Right      - scroll right 1/10 of screen      PgUp        - prev page",
    "Shift Right- scroll right one screen          PgDn        - next page",
    " ",
    "F1   - this screen",
    "F2   - flip the image top to bottom",
    "F3   - rotate the image counter clockwise by 90 degrees",
    "F4   - rotate the image clockwise by 90 degrees",
    "F5   - return the image to original position                V3.0",
    "",
};

namespace {

// The cap applies to both measuring and drawing, so an overlong line is cut rather than widening
// the box.
int line_length(const char* line) {
    int n = 0;
    while (line[n] != '\0' && n < box_line_length_max) {
        ++n;
    }
    return n;
}

}  // namespace

int draw_line_box(const char* const* lines) {
    int count = 0;
    int maxlen = 0;
    // The count is tested first, so a list without an empty entry is not read past box_lines_max.
    // An empty list still draws a frame, at column 39.
    while (count < box_lines_max && lines[count][0] != '\0') {
        const int n = line_length(lines[count]);
        if (n > maxlen) {
            maxlen = n;
        }
        ++count;
    }
    // Two blank columns on the left of the text inside the frame, one on its
    // right, one blank row above and below.
    const int col = (80 - maxlen) / 2 - 1;
    window_rect window;
    // For index_wait_lines, two lines of 24 characters, col is 27 and the call gets 3, 27, 4 and
    // 25; the text starts at row 4, column 28.
    window_set(&window, 3, col, count + 2, maxlen + 1);
    draw_framed_window(&window, message_attr, double_frame);
    for (int i = 0; i < count; ++i) {
        put_text(lines[i], 4 + i, col + 1, line_length(lines[i]), message_attr);
    }
    return 0;
}

int show_box(const char* const* lines) {
    draw_line_box(lines);
    return 0;
}

uint16_t show_box_wait(const char* const* lines) {
    draw_line_box(lines);
    // The key is kept in a local because notice_box runs before it is returned.
    const uint16_t key = read_key();
    notice_box(lines);
    return key;
}
