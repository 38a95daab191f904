#include "hosts/screen_text.h"

#include "hosts/cp437.h"

namespace pc {

namespace {

// A cell that shows nothing but its background.
bool blank_cell(uint16_t cell) {
    uint8_t ch = uint8_t(cell & 0xFF);
    return ch == 0x00 || ch == 0x20 || ch == 0xFF;
}

unsigned used_columns(const uint16_t row[80]) {
    unsigned n = 80;
    while (n > 0 && blank_cell(row[n - 1])) --n;
    return n;
}

void append_row(std::string* out, const uint16_t row[80], unsigned columns) {
    for (unsigned c = 0; c < columns; ++c) append_cp437(out, uint8_t(row[c] & 0xFF));
    out->push_back('\n');
}

// The adapter's colour bits are blue, green, red from bit 0; ANSI counts red,
// green, blue.
unsigned ansi_colour(unsigned rgbi) { return ((rgbi & 1) << 2) | (rgbi & 2) | ((rgbi & 4) >> 2); }

std::string sgr_colour(uint8_t attr) {
    unsigned fg = attr & 0x0F;
    unsigned bg = (attr >> 4) & 0x07;   // bit 7 is blink, not a colour
    return "\x1b[0;" + std::to_string((fg & 8 ? 90 : 30) + ansi_colour(fg & 7)) + ";" +
           std::to_string(40 + ansi_colour(bg)) + "m";
}

// Monochrome attributes: 0x00 and 0x08 hide the character, 0x70 is reverse
// video, foreground 1 underlines, bit 3 brightens.
std::string sgr_mono(uint8_t attr) {
    if ((attr & 0x77) == 0x70) return "\x1b[0;30;47m";
    if ((attr & 0x77) == 0x00) return "\x1b[0;30;40m";
    std::string s = "\x1b[0;";
    if ((attr & 0x07) == 0x01) s += "4;";
    s += (attr & 0x08) ? "97;40m" : "37;40m";
    return s;
}

}  // namespace

std::string text_screen_plain(const uint16_t cells[25][80]) {
    std::string out;
    for (unsigned r = 0; r < 25; ++r) append_row(&out, cells[r], used_columns(cells[r]));
    return out;
}

std::string text_screen_ansi(const uint16_t cells[25][80], bool mono) {
    std::string out;
    for (unsigned r = 0; r < 25; ++r) {
        int last_attr = -1;
        for (unsigned c = 0; c < 80; ++c) {
            uint8_t attr = uint8_t(cells[r][c] >> 8);
            if (attr != last_attr) {
                out += mono ? sgr_mono(attr) : sgr_colour(attr);
                last_attr = attr;
            }
            append_cp437(&out, uint8_t(cells[r][c] & 0xFF));
        }
        out += "\x1b[0m\n";
    }
    return out;
}

std::string text_rows_left(const uint16_t cells[25][80]) {
    unsigned first = 0;
    while (first < 25 && used_columns(cells[first]) == 0)
        ++first;
    unsigned end = 25;
    while (end > first && used_columns(cells[end - 1]) == 0)
        --end;
    std::string out;
    for (unsigned r = first; r < end; ++r)
        append_row(&out, cells[r], used_columns(cells[r]));
    return out;
}

}  // namespace pc
