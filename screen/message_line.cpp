// The message line (row 24): messages that wait for a key and are then
// erased, and the status line that stays until it is replaced.
#include <cstddef>

#include "screen/display.h"
#include "screen/format.h"
#include "screen/message.h"
#include "screen/notice.h"
#include "screen/platform.h"
#include "screen/window.h"

namespace {

constexpr int bottom_row = 24;

// A waiting message is at most 79 characters, a status line at most 119.
constexpr int message_max = 79;
constexpr int status_max = 119;

struct StatusLine {
    uint16_t length;   // of the status line shown on row 24, 0 when none
};
StatusLine status{0};

// Blanks enough for the longest status line.
struct Blanks {
    char text[status_max];
    Blanks() {
        for (char& c : text) {
            c = ' ';
        }
    }
};
const Blanks blanks;

int text_length(const char* text) {
    int n = 0;
    while (text[n] != '\0') {
        ++n;
    }
    return n;
}

// Composes text1, a blank and text2 into line, cut to size - 1 characters.
int compose(char* line, size_t size, const char* text1, const char* text2) {
    format_string_n(line, size, "%s %s", text1, text2);
    return text_length(line);
}

}  // namespace

uint16_t status_length() { return status.length; }

// On a graphics screen too short for 25 rows of cells (the 200-line CGA and
// 320 x 200 screens hold 16 rows of 12-pixel cells) the last whole row of
// cells: a message drawn below the screen would never be seen while the
// program waits for its key.
int message_row() {
    if (display.display_class != display_graphics || display.cell_height == 0) {
        return bottom_row;
    }
    const int fitting = display.screen_height / display.cell_height;
    return fitting > bottom_row || fitting < 1 ? bottom_row : fitting - 1;
}

void message_reset() { status.length = 0; }

void message_wait(const char* text1, const char* text2) {
    char line[message_max + 1];
    const int n = compose(line, sizeof line, text1, text2);
    put_text(line, message_row(), 0, n, message_attr);
    read_key();
    notice_message(text1, text2);
    put_text(blanks.text, message_row(), 0, n, erase_attr);
}

void message_wait_number(const char* text, int n) {
    char number[20];   // "%d" of a 16-bit value is at most 6 characters
    format_string(number, "%d", n);
    message_wait(text, number);
}

void status_line(const char* text1, const char* text2) {
    if (status.length != 0) {
        put_text(blanks.text, message_row(), 0, status.length, erase_attr);
    }
    char line[status_max + 1];
    const int n = compose(line, sizeof line, text1, text2);
    status.length = uint16_t(n);
    put_text(line, message_row(), 0, n, message_attr);
}

void status_number(const char* text, int n) {
    char number[20];
    format_string(number, "%d", n);
    status_line(text, number);
}
