#include "screen/window.h"

#include "screen/display.h"

namespace {

// Window rows are at most one screen line wide.
constexpr int line_max = 80;

}  // namespace

const char double_frame[8] = {'\xC9', '\xCD', '\xBB', '\xBA', '\xBA', '\xC8', '\xBC', '\xCD'};

void window_set(window_rect* window, int row, int col, int height, int width) {
    window->row = uint8_t(row);
    window->col = uint8_t(col);
    window->height = uint8_t(height);
    window->width = uint8_t(width);
}

void window_outset(window_rect* dst, const window_rect* src) {
    *dst = *src;
    if (src->row > 0) {
        dst->row = uint8_t(src->row - 1);
        dst->height = uint8_t(src->height + 2);
    }
    if (src->col > 1) {
        dst->col = uint8_t(src->col - 2);
        dst->width = uint8_t(src->width + 4);
    }
}

void window_clear(const window_rect* window, uint8_t attribute) {
    const DisplayState& d = display;
    if (d.display_class == display_graphics) {
        if (d.fill_rect == nullptr) {
            return;
        }
        // The drawing routines cut the rectangle at the screen's edges, so a
        // box laid out for 25 rows may reach past the bottom of a 200-line
        // screen.
        d.fill_rect(int16_t(window->row * d.cell_height), int16_t(window->height * d.cell_height),
                    int16_t(window->col * d.cell_width), int16_t(window->width * d.cell_width),
                    attribute);
        return;
    }
    char blanks[line_max];
    const int width = window->width < line_max ? window->width : line_max;
    for (int i = 0; i < width; ++i) {
        blanks[i] = ' ';
    }
    for (int r = 0; r < window->height; ++r) {
        put_text(blanks, window->row + r, window->col, width, attribute);
    }
}

// A window narrower or lower than 2 cells has no inside; its frame is drawn
// as far as it goes (the top row, the bottom row only when it is a different
// row) and never reaches outside the window.
void draw_frame(const window_rect* window, uint8_t attribute, const char* frame_chars) {
    window_clear(window, attribute);
    const int width = window->width < line_max ? window->width : line_max;
    if (width == 0 || window->height == 0) {
        return;
    }
    const int last = width - 1;
    const int bottom = window->row + window->height - 1;
    char line[line_max];

    auto edge_line = [&](char left, char middle, char right) {
        line[0] = left;
        for (int i = 1; i < last; ++i) {
            line[i] = middle;
        }
        if (last > 0) {
            line[last] = right;
        }
    };

    edge_line(frame_chars[0], frame_chars[1], frame_chars[2]);
    put_text(line, window->row, window->col, width, attribute);
    for (int r = window->row + 1; r < bottom; ++r) {
        put_text(&frame_chars[3], r, window->col, 1, attribute);
        if (last > 0) {
            put_text(&frame_chars[4], r, window->col + last, 1, attribute);
        }
    }
    if (bottom > window->row) {
        edge_line(frame_chars[5], frame_chars[7], frame_chars[6]);
        put_text(line, bottom, window->col, width, attribute);
    }
}

void draw_framed_window(const window_rect* window, uint8_t attribute, const char* frame_chars) {
    window_rect outer;
    window_outset(&outer, window);
    draw_frame(&outer, attribute, frame_chars);
}
