#include "hosts/terminal_host_paint.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <cstdlib>

#include "hosts/cp437.h"
#include "hosts/window_host_layout.h"

namespace pc {

namespace {

constexpr size_t out_size = 16384;
constexpr char32_t upper_half = U'\u2580';
constexpr char32_t lower_half = U'\u2584';
constexpr char32_t full_block = U'\u2588';
constexpr char32_t unknown_cell = 0xFFFFFFFF;

struct Painter {
    unsigned columns;
    unsigned rows;
    ColourDepth depth;
    TermWrite write;
    TermCell shown[term_max_rows][term_max_columns];
    TermCell want[term_max_rows][term_max_columns];
    // The terminal's cursor and pen as the output has left them.
    bool cursor_known;
    unsigned cursor_row, cursor_column;
    bool pen_known;
    TermCell pen;
    char out[out_size];
    size_t out_length;
};

// The painter's 2.5 MB of cells are set by painter_reset before any paint;
// kept as plain bytes (an aggregate's storage, so the cells live in it) they
// cost nothing at start-up, where a global Painter would fill every cell with
// its default before main, in every run, headless ones included.
alignas(Painter) unsigned char painter_storage[sizeof(Painter)];
Painter& painter = *reinterpret_cast<Painter*>(painter_storage);

void flush() {
    if (painter.out_length != 0 && painter.write != nullptr)
        painter.write(painter.out, painter.out_length);
    painter.out_length = 0;
}

void put(const char* s, size_t n) {
    if (painter.out_length + n > out_size) flush();
    std::memcpy(painter.out + painter.out_length, s, n);
    painter.out_length += n;
}

void put(const char* s) {
    put(s, std::strlen(s));
}

void put_utf8(char32_t c) {
    char b[4];
    size_t n;
    if (c < 0x80) {
        b[0] = char(c);
        n = 1;
    } else if (c < 0x800) {
        b[0] = char(0xC0 | (c >> 6));
        b[1] = char(0x80 | (c & 0x3F));
        n = 2;
    } else {
        b[0] = char(0xE0 | (c >> 12));
        b[1] = char(0x80 | ((c >> 6) & 0x3F));
        b[2] = char(0x80 | (c & 0x3F));
        n = 3;
    }
    put(b, n);
}

// The standard look of the 16 terminal colours, to pick the nearest for RGB
// on a 16-colour terminal.
constexpr uint8_t basic_rgb[16][3] = {
    {0, 0, 0},          {0xAA, 0, 0},       {0, 0xAA, 0},       {0xAA, 0x55, 0},
    {0, 0, 0xAA},       {0xAA, 0, 0xAA},    {0, 0xAA, 0xAA},    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0xFF, 0x55, 0x55}, {0x55, 0xFF, 0x55}, {0xFF, 0xFF, 0x55},
    {0x55, 0x55, 0xFF}, {0xFF, 0x55, 0xFF}, {0x55, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF},
};

unsigned distance(int r1, int g1, int b1, int r2, int g2, int b2) {
    return unsigned((r1 - r2) * (r1 - r2) + (g1 - g2) * (g1 - g2) + (b1 - b2) * (b1 - b2));
}

unsigned nearest_basic(int r, int g, int b) {
    unsigned best = 0, best_d = ~0u;
    for (unsigned i = 0; i < 16; ++i) {
        unsigned d = distance(r, g, b, basic_rgb[i][0], basic_rgb[i][1], basic_rgb[i][2]);
        if (d < best_d) {
            best = i;
            best_d = d;
        }
    }
    return best;
}

// xterm's 256 colours: a 6 x 6 x 6 cube from 16 and 24 greys from 232.
unsigned nearest_256(int r, int g, int b) {
    static const int levels[6] = {0, 95, 135, 175, 215, 255};
    auto level = [](int v) {
        unsigned best = 0;
        for (unsigned i = 1; i < 6; ++i)
            if (std::abs(v - levels[i]) < std::abs(v - levels[best])) best = i;
        return best;
    };
    unsigned lr = level(r), lg = level(g), lb = level(b);
    unsigned cube = 16 + 36 * lr + 6 * lg + lb;
    unsigned cube_d = distance(r, g, b, levels[lr], levels[lg], levels[lb]);
    int grey_step = std::clamp(((r + g + b) / 3 - 8 + 5) / 10, 0, 23);
    int grey = 8 + 10 * grey_step;
    unsigned grey_d = distance(r, g, b, grey, grey, grey);
    return grey_d < cube_d ? 232 + unsigned(grey_step) : cube;
}

void put_colour(TermColour c, bool background) {
    char s[32];
    if (c == term_default) return;
    if ((c & term_rgb_flag) == 0) {
        unsigned base = background ? (c >= 8 ? 100 : 40) : (c >= 8 ? 90 : 30);
        std::snprintf(s, sizeof s, ";%u", base + (c & 7));
        put(s);
        return;
    }
    int r = int((c >> 16) & 0xFF), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
    switch (painter.depth) {
    case ColourDepth::truecolor:
        std::snprintf(s, sizeof s, ";%u;2;%d;%d;%d", background ? 48u : 38u, r, g, b);
        break;
    case ColourDepth::palette256:
        std::snprintf(s, sizeof s, ";%u;5;%u", background ? 48u : 38u, nearest_256(r, g, b));
        break;
    case ColourDepth::basic16:
        put_colour(nearest_basic(r, g, b), background);
        return;
    case ColourDepth::monochrome:
        return; // its cells carry no colour
    }
    put(s);
}

void set_pen(const TermCell& cell) {
    if (painter.pen_known && painter.pen.fg == cell.fg && painter.pen.bg == cell.bg &&
        painter.pen.underline == cell.underline && painter.pen.bold == cell.bold &&
        painter.pen.reverse == cell.reverse)
        return;
    put("\x1b[0");
    if (cell.bold) put(";1");
    if (cell.underline) put(";4");
    if (cell.reverse) put(";7");
    put_colour(cell.fg, false);
    put_colour(cell.bg, true);
    put("m");
    painter.pen = cell;
    painter.pen_known = true;
}

void write_cell(unsigned row, unsigned column, const TermCell& cell) {
    if (!painter.cursor_known || painter.cursor_row != row || painter.cursor_column != column) {
        char s[24];
        std::snprintf(s, sizeof s, "\x1b[%u;%uH", row + 1, column + 1);
        put(s);
    }
    set_pen(cell);
    put_utf8(cell.ch);
    painter.cursor_row = row;
    painter.cursor_column = column + 1;
    // At the right edge the terminal's cursor waits to wrap: place it anew.
    painter.cursor_known = painter.cursor_column < painter.columns;
}

// Writes the cells of want that differ from shown.
void write_differences() {
    for (unsigned r = 0; r < painter.rows; ++r) {
        for (unsigned c = 0; c < painter.columns; ++c) {
            if (painter.want[r][c] == painter.shown[r][c]) continue;
            write_cell(r, c, painter.want[r][c]);
            painter.shown[r][c] = painter.want[r][c];
        }
    }
    flush();
}

void clear_want() {
    for (unsigned r = 0; r < painter.rows; ++r)
        for (unsigned c = 0; c < painter.columns; ++c)
            painter.want[r][c] = TermCell{};
}

// The adapter's colour bits are blue, green, red from bit 0; the terminal
// counts red, green, blue; bit 3 is the bright half in both.
TermColour terminal_colour(unsigned pc_colour) {
    return ((pc_colour & 1) << 2) | (pc_colour & 2) | ((pc_colour & 4) >> 2) | (pc_colour & 8);
}

TermCell text_cell(uint16_t value, bool mono) {
    uint8_t ch = uint8_t(value & 0xFF);
    uint8_t attr = uint8_t(value >> 8);
    TermCell cell;
    cell.ch = cp437_to_unicode(ch);
    if (mono) {
        // Monochrome attributes: 0x70 reverse video, 0x00 and 0x08 hidden,
        // foreground 1 underlined, bit 3 bright.
        if ((attr & 0x77) == 0x70) {
            cell.fg = 0;
            cell.bg = 7;
        } else if ((attr & 0x77) == 0x00) {
            cell.fg = 0;
            cell.bg = 0;
        } else {
            cell.fg = (attr & 0x08) ? 15 : 7;
            cell.bg = 0;
            cell.underline = (attr & 0x07) == 0x01;
        }
        return cell;
    }
    cell.fg = terminal_colour(attr & 0x0F);
    cell.bg = terminal_colour((attr >> 4) & 0x07); // bit 7 blinks
    return cell;
}

// How bright one of the 16 colours looks, 0 to 255.
unsigned brightness(TermColour c) {
    const uint8_t* rgb = basic_rgb[c & 15];
    return (299 * rgb[0] + 587 * rgb[1] + 114 * rgb[2]) / 1000;
}

// A cell of the 16 colours as a screen without colours shows it: the lighter
// of its two colours is the ink, so light paper is reverse video; a bright
// foreground is bold; ink and paper alike hide the character, as on the
// screen.
TermCell without_colour(const TermCell& cell) {
    TermCell plain;
    plain.ch = cell.ch;
    plain.underline = cell.underline;
    if (cell.fg == cell.bg) {
        plain.ch = U' ';
        plain.underline = false;
        return plain;
    }
    plain.reverse = brightness(cell.bg) > brightness(cell.fg);
    plain.bold = !plain.reverse && (cell.fg & 8) != 0;
    return plain;
}

bool lit(TermColour rgb) {
    unsigned r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    return 299 * r + 587 * g + 114 * b >= 128 * 1000;
}

// The average colour of the frame's pixels in [x0, x1) x [y0, y1).
TermColour average(const Frame& f, unsigned x0, unsigned x1, unsigned y0, unsigned y1) {
    unsigned long sum[3] = {0, 0, 0};
    unsigned long n = 0;
    for (unsigned y = y0; y < y1; ++y) {
        const uint8_t* p = f.rgb.data() + (size_t(y) * f.width + x0) * 3;
        for (unsigned x = x0; x < x1; ++x, p += 3) {
            sum[0] += p[0];
            sum[1] += p[1];
            sum[2] += p[2];
        }
        n += x1 - x0;
    }
    if (n == 0) return term_rgb_flag;
    return term_rgb_flag | TermColour((sum[0] / n) << 16) | TermColour((sum[1] / n) << 8) |
           TermColour(sum[2] / n);
}

} // namespace

void painter_reset(unsigned columns, unsigned rows, ColourDepth depth, TermWrite write) {
    painter.columns = std::clamp(columns, 1u, term_max_columns);
    painter.rows = std::clamp(rows, 1u, term_max_rows);
    painter.depth = depth;
    painter.write = write;
    painter.out_length = 0;
    painter_invalidate();
}

void painter_invalidate() {
    for (auto& row : painter.shown)
        for (TermCell& cell : row)
            cell = TermCell{unknown_cell, 0, 0, false};
    painter.cursor_known = false;
    painter.pen_known = false;
}

TermCell painter_cell(unsigned column, unsigned row) {
    if (column >= term_max_columns || row >= term_max_rows) return TermCell{};
    return painter.shown[row][column];
}

void paint_text_screen(const uint16_t cells[25][80], bool mono) {
    clear_want();
    unsigned rows = std::min(25u, painter.rows);
    unsigned columns = std::min(80u, painter.columns);
    for (unsigned r = 0; r < rows; ++r)
        for (unsigned c = 0; c < columns; ++c) {
            TermCell cell = text_cell(cells[r][c], mono);
            painter.want[r][c] =
                painter.depth == ColourDepth::monochrome ? without_colour(cell) : cell;
        }
    write_differences();
}

void paint_graphics_screen(const Frame& frame) {
    clear_want();
    if (frame.width == 0 || frame.height == 0) {
        write_differences();
        return;
    }
    // Two pixels a cell, one above the other, and cells about twice as high
    // as wide: the pixels are square, so the 4:3 shape is kept in pixels.
    Size shape = monitor_shape(frame.width, frame.height);
    unsigned width = std::min(painter.columns, shape.width);
    unsigned height = std::max(1u, width * 3 / 4);
    if (height > painter.rows * 2) {
        height = painter.rows * 2;
        width = std::max(1u, std::min(painter.columns, height * 4 / 3));
    }
    unsigned cell_rows = (height + 1) / 2;
    unsigned left = (painter.columns - width) / 2;
    unsigned top = (painter.rows - cell_rows) / 2;
    auto pixel = [&](unsigned x, unsigned y) {
        unsigned x0 = x * frame.width / width;
        unsigned x1 = std::max(x0 + 1, (x + 1) * frame.width / width);
        unsigned y0 = y * frame.height / height;
        unsigned y1 = std::max(y0 + 1, (y + 1) * frame.height / height);
        return average(frame, x0, std::min(x1, frame.width), y0, std::min(y1, frame.height));
    };
    for (unsigned r = 0; r < cell_rows; ++r) {
        for (unsigned x = 0; x < width; ++x) {
            TermColour upper = pixel(x, 2 * r);
            TermColour lower = 2 * r + 1 < height ? pixel(x, 2 * r + 1) : term_default;
            TermCell& cell = painter.want[top + r][left + x];
            if (painter.depth == ColourDepth::monochrome) {
                // The lit pixels of the two as block characters.
                bool up = lit(upper), down = lower != term_default && lit(lower);
                cell = TermCell{};
                cell.ch = up ? (down ? full_block : upper_half) : (down ? lower_half : U' ');
            } else if (upper == lower)
                cell = TermCell{U' ', upper, upper, false};
            else
                cell = TermCell{upper_half, upper, lower, false};
        }
    }
    write_differences();
}

ColourDepth colour_depth_from(const char* term, const char* colorterm, int terminfo_colours) {
    if (terminfo_colours < 8) return ColourDepth::monochrome;
    if (colorterm != nullptr &&
        (std::strstr(colorterm, "truecolor") || std::strstr(colorterm, "24bit")))
        return ColourDepth::truecolor;
    if (term != nullptr && std::strcmp(term, "linux") == 0) return ColourDepth::basic16;
    return ColourDepth::palette256;
}

} // namespace pc
