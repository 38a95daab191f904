#include "hosts/terminal_sixel.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace pc {

namespace {

// Colour to register, open addressing; a slot holds the colour with
// occupied set in bit 24, so that black is a key like any other.
constexpr unsigned table_size = 1024;  // four times the most registers
constexpr uint32_t occupied = 0x01000000u;

struct Sixel {
    uint32_t keys[table_size];
    uint8_t values[table_size];
    uint32_t colours[sixel_register_limit];  // RGB of each register
    unsigned count;
    bool grid;        // too many colours: an even grid of levels instead
    unsigned levels;  // levels of red, green and blue in the grid
    uint8_t band[6][sixel_width_limit];
    // The registers a band uses, and the columns each one spans there.
    bool used[sixel_register_limit];
    uint8_t order[sixel_register_limit];
    unsigned used_count;
    unsigned first[sixel_register_limit];
    unsigned last[sixel_register_limit];
};

// 2.1 MB of bands, set before every use; kept out of the start-up of runs
// that never show a picture, as the painter's cells are.
alignas(Sixel) unsigned char sixel_storage[sizeof(Sixel)];
Sixel& s = *reinterpret_cast<Sixel*>(sixel_storage);

uint32_t rgb_at(const uint8_t* p) {
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

unsigned slot_of(uint32_t colour) {
    uint32_t h = colour * 2654435761u;
    return (h >> 22) & (table_size - 1);
}

// The register of a colour already in the table, or -1.
int find(uint32_t colour) {
    for (unsigned i = slot_of(colour);; i = (i + 1) & (table_size - 1)) {
        if (s.keys[i] == (colour | occupied)) return s.values[i];
        if (s.keys[i] == 0) return -1;
    }
}

void insert(uint32_t colour, uint8_t value) {
    unsigned i = slot_of(colour);
    while (s.keys[i] != 0)
        i = (i + 1) & (table_size - 1);
    s.keys[i] = colour | occupied;
    s.values[i] = value;
}

// Registers for the picture's colours in the order met; false when there are
// more colours than registers.
bool collect_colours(const uint8_t* rgb, size_t pixels, unsigned registers) {
    std::fill(std::begin(s.keys), std::end(s.keys), 0u);
    s.count = 0;
    uint32_t last = 0xFFFFFFFFu;
    for (size_t i = 0; i < pixels; ++i) {
        uint32_t c = rgb_at(rgb + i * 3);
        if (c == last) continue;
        last = c;
        if (find(c) >= 0) continue;
        if (s.count == registers) return false;
        insert(c, uint8_t(s.count));
        s.colours[s.count++] = c;
    }
    return true;
}

unsigned grid_level(unsigned v) {
    return (v * (s.levels - 1) + 127) / 255;
}

void make_grid(unsigned registers) {
    s.grid = true;
    s.levels = 2;
    while ((s.levels + 1) * (s.levels + 1) * (s.levels + 1) <= registers)
        ++s.levels;
    s.count = s.levels * s.levels * s.levels;
    for (unsigned r = 0; r < s.levels; ++r)
        for (unsigned g = 0; g < s.levels; ++g)
            for (unsigned b = 0; b < s.levels; ++b) {
                auto level = [](unsigned l) { return l * 255 / (s.levels - 1); };
                s.colours[(r * s.levels + g) * s.levels + b] =
                    level(r) << 16 | level(g) << 8 | level(b);
            }
}

uint8_t register_of(const uint8_t* p) {
    if (!s.grid) return uint8_t(find(rgb_at(p)));
    return uint8_t((grid_level(p[0]) * s.levels + grid_level(p[1])) * s.levels + grid_level(p[2]));
}

void put_number(TermOutput& out, unsigned n) {
    char text[16];
    int length = std::snprintf(text, sizeof text, "%u", n);
    out.put(text, size_t(length));
}

// count times the sixel character c, repeated by DECGRI where that is shorter.
void put_run(TermOutput& out, char c, unsigned count) {
    if (count >= 4) {
        out.put("!", 1);
        put_number(out, count);
        out.put(&c, 1);
        return;
    }
    for (unsigned i = 0; i < count; ++i)
        out.put(&c, 1);
}

// The sixels of one register in the current band of rows rows, from its
// first column to its last; the columns before are skipped as blanks.
void put_register_row(TermOutput& out, uint8_t reg, unsigned rows) {
    put_run(out, '?', s.first[reg]);
    char run_char = 0;
    unsigned run = 0;
    for (unsigned x = s.first[reg]; x <= s.last[reg]; ++x) {
        unsigned bits = 0;
        for (unsigned r = 0; r < rows; ++r)
            if (s.band[r][x] == reg) bits |= 1u << r;
        char c = char(0x3F + bits);
        if (c == run_char) {
            ++run;
            continue;
        }
        put_run(out, run_char, run);
        run_char = c;
        run = 1;
    }
    put_run(out, run_char, run);
}

void put_band(TermOutput& out, const uint8_t* rgb, unsigned width, unsigned top, unsigned rows) {
    s.used_count = 0;
    for (unsigned r = 0; r < rows; ++r) {
        const uint8_t* p = rgb + (size_t(top + r) * width) * 3;
        uint32_t last_colour = 0xFFFFFFFFu;
        uint8_t last_reg = 0;
        for (unsigned x = 0; x < width; ++x, p += 3) {
            uint32_t c = rgb_at(p);
            if (c != last_colour) {
                last_colour = c;
                last_reg = register_of(p);
            }
            s.band[r][x] = last_reg;
            if (!s.used[last_reg]) {
                s.used[last_reg] = true;
                s.order[s.used_count++] = last_reg;
                s.first[last_reg] = x;
            }
            s.first[last_reg] = std::min(s.first[last_reg], x);
            s.last[last_reg] = std::max(s.last[last_reg], x);
        }
    }
    for (unsigned i = 0; i < s.used_count; ++i) {
        uint8_t reg = s.order[i];
        if (i > 0) out.put("$", 1);  // back to the band's left edge
        out.put("#", 1);
        put_number(out, reg);
        put_register_row(out, reg, rows);
        s.used[reg] = false;
        s.last[reg] = 0;
    }
}

}  // namespace

void sixel_show_image(TermOutput& out, const uint8_t* rgb, unsigned width, unsigned height,
                      unsigned registers) {
    if (width == 0 || height == 0 || width > sixel_width_limit) return;
    registers = std::clamp(registers, 8u, sixel_register_limit);
    s.grid = false;
    if (!collect_colours(rgb, size_t(width) * height, registers)) make_grid(registers);
    std::fill(std::begin(s.used), std::end(s.used), false);
    std::fill(std::begin(s.last), std::end(s.last), 0u);

    // P2 = 1: pixels left unset keep what the screen showed. The raster
    // attributes give square pixels and the picture's size.
    char head[64];
    std::snprintf(head, sizeof head, "\x1bP0;1;0q\"1;1;%u;%u", width, height);
    out.put(head);
    for (unsigned i = 0; i < s.count; ++i) {
        uint32_t c = s.colours[i];
        char def[48];
        std::snprintf(def, sizeof def, "#%u;2;%u;%u;%u", i, sixel_percent(c >> 16),
                      sixel_percent((c >> 8) & 0xFF), sixel_percent(c & 0xFF));
        out.put(def);
    }
    for (unsigned top = 0; top < height; top += 6) {
        if (top > 0) out.put("-", 1);  // the next band
        put_band(out, rgb, width, top, std::min(6u, height - top));
    }
    out.put("\x1b\\", 2);
}

}  // namespace pc
