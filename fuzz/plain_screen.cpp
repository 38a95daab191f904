/*
 * Keeps a screen in memory, one byte per pixel, so that a fuzz run can draw through the display's
 * routines and then read back what was drawn. plain_screen_install resets the program and points
 * the display's fill and XOR routines at the ones here; until then the screen is 0 by 0 and every
 * drawing is clipped away. Both routines also maintain a grid of text cells beside the pixels. All
 * of it is one static screen, so an install wipes the drawing before it. PlainHost supplies the
 * keys, its script first and then Esc.
 */
#include "fuzz/plain_screen.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "font/font8x12.h"
#include "fuzz/fuzz_support.h"
#include "screen/display.h"

namespace fuzz {

namespace {

constexpr int max_width = 720;
constexpr int max_height = 480;
constexpr int text_rows = max_height / 12;
constexpr int text_columns = max_width / 8;

struct Plain {
    int width = 0;
    int height = 0;
    // Rows are packed at the current width, not at max_width: the pixel at x, y is pixels[y *
    // width + x].
    uint8_t pixels[max_width * max_height];
    char text[text_rows][text_columns];
};

Plain plain;

void clear_text(int y, int rows, int x, int width) {
    const int first_row = std::max(0, y / 12);
    const int last_row = std::min(text_rows - 1, (y + rows - 1) / 12);
    const int first_column = std::max(0, x / 8);
    const int last_column = std::min(text_columns - 1, (x + width - 1) / 8);
    for (int r = first_row; r <= last_row; ++r) {
        for (int c = first_column; c <= last_column; ++c) {
            plain.text[r][c] = ' ';
        }
    }
}

void plain_fill_rect(int16_t y, int16_t rows, int16_t x, int16_t width, int16_t attribute) {
    // As the adapters' routines: a count of 0 or less draws one row.
    const int count = rows > 0 ? rows : 1;
    const int y0 = std::max(0, int(y));
    const int y1 = std::min(plain.height, y + count);
    const int x0 = std::max(0, int(x));
    // Unlike the row count, a width of 0 or less draws nothing. The ends are exclusive: x -5 with
    // width 20 fills columns 0 to 14.
    const int x1 = std::min(plain.width, x + int(width));
    if (y0 >= y1 || x0 >= x1) {
        return;
    }
    for (int r = y0; r < y1; ++r) {
        std::memset(plain.pixels + r * plain.width + x0, uint8_t(attribute), size_t(x1 - x0));
    }
    clear_text(y0, y1 - y0, x0, x1 - x0);
}

void plain_xor_bitmap(const uint8_t* source, int16_t y, int16_t rows, int16_t x,
                      int16_t bytes_per_row, int16_t attribute) {
    const int count = rows > 0 ? rows : 1;
    if (bytes_per_row <= 0) {
        return;
    }
    for (int r = 0; r < count; ++r) {
        const int py = y + r;
        if (py < 0 || py >= plain.height) {
            continue;
        }
        const uint8_t* row = source + r * bytes_per_row;
        uint8_t* out = plain.pixels + py * plain.width;
        for (int byte = 0; byte < bytes_per_row; ++byte) {
            const uint8_t bits = row[byte];
            for (int i = 0; bits != 0 && i < 8; ++i) {
                const int px = x + byte * 8 + i;
                // Bit 7 is the leftmost pixel: a first byte of 0x81 at x 16 flips columns 16 and
                // 23.
                if (px >= 0 && px < plain.width && ((bits >> (7 - i)) & 1) != 0) {
                    out[px] = uint8_t(out[px] ^ attribute);
                }
            }
        }
    }
    // A glyph of the font drawn into a whole cell is a character of text.
    const uint8_t* font = display.glyph_table;
    // The character is known by the glyph's address alone: at 12 bytes a glyph, offset 780 is code
    // 65, 'A'.
    if (font != nullptr && source >= font && source < font + 256 * display.bytes_per_glyph &&
        (source - font) % display.bytes_per_glyph == 0 && rows == display.cell_height &&
        y % 12 == 0 && x % 8 == 0 && y >= 0 && x >= 0 && y / 12 < text_rows &&
        x / 8 < text_columns) {
        const int code = int((source - font) / display.bytes_per_glyph);
        plain.text[y / 12][x / 8] = code >= 32 && code < 127 ? char(code) : '?';
    }
}

}  // namespace

PlainScreenSize plain_screen_size(unsigned choice) {
    // Mostly small: a painting costs what the screen holds, and the views'
    // rules are the same at every size. The widest and tallest adapter
    // screens stay among them.
    static const PlainScreenSize sizes[] = {
        {96, 64, kind_planar16}, {160, 100, kind_cga},      {264, 150, kind_planar16},
        {136, 348, kind_herc},   {720, 40, kind_herc},      {320, 200, kind_planar16},
        {640, 200, kind_cga},    {640, 480, kind_planar16},
    };
    // Any choice is valid, as it wraps around the 8 sizes: 11 picks index 3, 136 by 348.
    return sizes[choice % (sizeof sizes / sizeof sizes[0])];
}

void plain_screen_install(const PlainScreenSize& size, unsigned memory_kb,
                          const pc::FaultPlan& faults) {
    fuzz_reset_all(pc::Adapter::vga, memory_kb, faults);
    plain.width = std::min(size.width, max_width);
    plain.height = std::min(size.height, max_height);
    std::memset(plain.pixels, 0, sizeof plain.pixels);
    std::memset(plain.text, ' ', sizeof plain.text);
    display.display_class = display_graphics;
    display.screen_kind = size.kind;
    display.screen_width = uint16_t(plain.width);
    display.screen_height = uint16_t(plain.height);
    display.cell_width = font_cell_width;
    display.cell_height = font_cell_height;
    display.bytes_per_glyph_row = 1;
    display.bytes_per_glyph = font_cell_height;
    display.glyph_table = font8x12;
    display.fill_rect = plain_fill_rect;
    display.xor_bitmap = plain_xor_bitmap;
}

// Colours are reduced to 0 or 1, and whatever part of the view lies beyond the screen stays 0.
std::vector<uint8_t> plain_view(int view_width, int view_height) {
    std::vector<uint8_t> view(size_t(view_width) * size_t(view_height), 0);
    for (int y = 0; y < view_height && y < plain.height; ++y) {
        for (int x = 0; x < view_width && x < plain.width; ++x) {
            view[size_t(y) * size_t(view_width) + size_t(x)] =
                plain.pixels[y * plain.width + x] != 0 ? 1 : 0;
        }
    }
    return view;
}

std::string plain_text_row(int row) {
    if (row < 0 || row >= text_rows) {
        return std::string();
    }
    std::string text(plain.text[row], size_t(std::min(text_columns, plain.width / 8)));
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

// on_wait runs before the next key is pushed, so it sees the screen as the earlier keys left it.
// Keys marked in ahead go in together with the one before them: marks 0, 1, 1, 0 give three keys
// on the first wait and one on the second.
void PlainHost::wait_for_key() {
    ++waits;
    if (on_wait != nullptr) {
        on_wait(context);
    }
    if (next < keys.size()) {
        pc::key_push(keys[next++]);
        while (next < keys.size() && ahead[next]) {
            pc::key_push(keys[next++]);
        }
        return;
    }
    // Once the script is used up each wait gets an Esc; the 41st fails the check, which bounds a
    // program that ignores it.
    check(++escs <= 40, "a program that does not end on Esc");
    pc::key_push(pc::Key{27, 0x01, 0});
}

// Script keys can also arrive here, from the same position as in wait_for_key: with poll_key_after
// 3, on polls 3, 6 and 9. Past poll_budget an 'x' is pushed whenever no key is pending, so a loop
// that only polls still gets one; a negative budget turns this off.
void PlainHost::poll() {
    ++polls;
    if (poll_key_after > 0 && polls % poll_key_after == 0 && next < keys.size()) {
        pc::key_push(keys[next++]);
    } else if (poll_budget >= 0 && polls > poll_budget && !pc::key_available()) {
        pc::key_push(pc::Key{'x', 0x2D, 0});
    }
}

}  // namespace fuzz
