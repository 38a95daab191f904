// What the monitor shows: the screen as an RGB frame at the mode's own size
// (text modes as 80 × 25 cells of the 8 × 12 font), with the colours each
// adapter's monitor gives its colour numbers.
//
// Blinking is not shown: with blinking enabled (the BIOS default) the
// attribute's bit 7 is the blink bit, so the background takes bits 4-6 only
// and the character is drawn steadily; with blinking disabled bit 7 is the
// background intensity. The cursor is not drawn.
#include "font/font8x12.h"
#include "pc/colours.h"
#include "pc/machine_state.h"
#include "pc/video_modes.h"

namespace pc {

namespace {

enum class Shown : uint8_t { blank, colour_text, mono_text, cga4, cga2, planar, linear256, herc_graphics };

struct Screen {
    Shown shown;
    unsigned width, height;
    const ModeInfo* info;   // EGA/VGA: the mode in force
};

constexpr unsigned text_width = 80 * 8;
constexpr unsigned text_height = 25 * 12;

Screen screen_shown() {
    const Machine& m = machine();
    switch (m.config.adapter) {
    case Adapter::hercules: {
        bool graphics = herc_graphics();
        Screen s{graphics ? Shown::herc_graphics : Shown::mono_text, graphics ? 720u : text_width,
                 graphics ? 348u : text_height, nullptr};
        if (!herc_video_on()) s.shown = Shown::blank;
        return s;
    }
    case Adapter::cga: {
        uint8_t mode = m.cga.mode;
        Screen s{Shown::colour_text, text_width, text_height, nullptr};
        if (mode & 0x02) s = (mode & 0x10) ? Screen{Shown::cga2, 640, 200, nullptr} : Screen{Shown::cga4, 320, 200, nullptr};
        if (!(mode & 0x08)) s.shown = Shown::blank;
        return s;
    }
    case Adapter::ega:
    case Adapter::vga: break;
    }
    const ModeInfo* info = mode_info(m.mode);
    if (info == nullptr) return Screen{Shown::blank, text_width, text_height, nullptr};
    switch (info->layout) {
    case ModeLayout::text: return Screen{Shown::colour_text, info->width, info->height, info};
    case ModeLayout::cga4: return Screen{Shown::cga4, info->width, info->height, info};
    case ModeLayout::cga2: return Screen{Shown::cga2, info->width, info->height, info};
    case ModeLayout::planar: return Screen{Shown::planar, info->width, info->height, info};
    case ModeLayout::linear256: return Screen{Shown::linear256, info->width, info->height, info};
    }
    return Screen{Shown::blank, text_width, text_height, nullptr};
}

// ---- Colours -------------------------------------------------------------------

Rgb dac_colour(uint8_t entry) {
    const Dac& d = machine().vga.dac;
    const uint8_t* c = d.rgb[entry & d.pel_mask];
    return Rgb{dac_to_8(c[0]), dac_to_8(c[1]), dac_to_8(c[2])};
}

// An EGA/VGA colour number (0..15) through the attribute palette: on the VGA
// on to the DAC, on the EGA straight to the monitor, which reads it as a
// CGA-type colour in the 200-line modes.
Rgb palette_colour(uint8_t number, bool low_lines) {
    const Machine& m = machine();
    const AttributeController& a = m.vga.attr;
    uint8_t value = a.data[number & 0x0F];
    if (m.config.adapter == Adapter::ega) return low_lines ? cga_monitor_colour(value) : ega_colour(value);
    uint8_t select = a.data[0x14];
    uint8_t entry = uint8_t((value & 0x3F) | ((select & 0x0C) << 4));
    if (a.data[0x10] & 0x80) entry = uint8_t((entry & 0xCF) | ((select & 0x03) << 4));
    return dac_colour(entry);
}

Rgb text_colour(uint8_t number) {
    const Machine& m = machine();
    if (m.config.adapter == Adapter::cga) return rgbi_colour(number);
    return palette_colour(number, false);
}

bool blink_enabled() {
    const Machine& m = machine();
    switch (m.config.adapter) {
    case Adapter::cga: return (m.cga.mode & 0x20) != 0;
    case Adapter::hercules: return (m.herc.mode & 0x20) != 0;
    case Adapter::ega:
    case Adapter::vga: break;
    }
    return (m.vga.attr.data[0x10] & 0x08) != 0;
}

constexpr Rgb black{0, 0, 0};
constexpr Rgb mono_normal{0xAA, 0xAA, 0xAA};
constexpr Rgb mono_bright{0xFF, 0xFF, 0xFF};

struct CellLook {
    Rgb fg, bg;
    bool underline;
};

// Monochrome attributes: 0x70 is reverse video (black on the normal colour),
// 0x00 and 0x08 show nothing, foreground 1 is underlined, bit 3 intensifies.
CellLook mono_look(uint8_t attr, bool blink) {
    bool bright_bg = !blink && (attr & 0x80);
    if ((attr & 0x77) == 0x70) return CellLook{black, bright_bg ? mono_bright : mono_normal, false};
    if ((attr & 0x77) == 0x00) return CellLook{black, black, false};
    return CellLook{(attr & 0x08) ? mono_bright : mono_normal, black, (attr & 0x07) == 0x01};
}

CellLook colour_look(uint8_t attr, bool blink) {
    uint8_t bg = blink ? (attr >> 4) & 0x07 : (attr >> 4) & 0x0F;
    return CellLook{text_colour(attr & 0x0F), text_colour(bg), false};
}

// ---- Drawing -------------------------------------------------------------------

struct Canvas {
    Frame* frame;
    void put(unsigned x, unsigned y, Rgb c) {
        uint8_t* p = frame->rgb.data() + (size_t(y) * frame->width + x) * 3;
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
    }
};

uint32_t text_base() {
    const Machine& m = machine();
    bool mono = m.config.adapter == Adapter::hercules || m.mode == 7;
    return mono ? 0xB0000 : 0xB8000;
}

// The cell of the page shown, read from text memory. The page start stays
// inside the 32 KB text window whatever the BIOS data area holds.
uint16_t text_cell(unsigned index) {
    const Machine& m = machine();
    uint32_t offset = (uint32_t(bda_word(0x4E)) + index * 2) & 0x7FFF;
    if (m.config.adapter == Adapter::cga) offset &= 0x3FFF;
    uint32_t address = text_base() + offset;
    return uint16_t(m.memory[address] | (m.memory[address + 1] << 8));
}

void draw_text(Canvas& canvas, bool mono) {
    bool blink = blink_enabled();
    for (unsigned cell = 0; cell < 80 * 25; ++cell) {
        uint16_t word = text_cell(cell);
        uint8_t attr = uint8_t(word >> 8);
        CellLook look = mono ? mono_look(attr, blink) : colour_look(attr, blink);
        const uint8_t* glyph = font_glyph(uint8_t(word));
        unsigned x0 = (cell % 80) * 8, y0 = (cell / 80) * 12;
        for (unsigned r = 0; r < 12; ++r) {
            uint8_t bits = (look.underline && r == 11) ? 0xFF : glyph[r];
            for (unsigned b = 0; b < 8; ++b) canvas.put(x0 + b, y0 + r, (bits >> (7 - b)) & 1 ? look.fg : look.bg);
        }
    }
}

// The four colours of the CGA's 320 × 200 mode from its colour select and
// mode control registers.
void cga4_colours(Rgb colours[4]) {
    const Machine& m = machine();
    if (m.config.adapter != Adapter::cga) {
        for (uint8_t i = 0; i < 4; ++i) colours[i] = palette_colour(i, true);
        return;
    }
    uint8_t select = m.cga.colour;
    uint8_t intense = (select & 0x10) ? 8 : 0;
    static constexpr uint8_t palette0[3] = {2, 4, 6}, palette1[3] = {3, 5, 7}, mono[3] = {3, 4, 7};
    const uint8_t* set = (m.cga.mode & 0x04) ? mono : (select & 0x20) ? palette1 : palette0;
    colours[0] = rgbi_colour(select & 0x0F);
    for (unsigned i = 0; i < 3; ++i) colours[i + 1] = rgbi_colour(uint8_t(set[i] | intense));
}

void cga2_colours(Rgb colours[2]) {
    const Machine& m = machine();
    if (m.config.adapter != Adapter::cga) {
        colours[0] = palette_colour(0, true);
        colours[1] = palette_colour(1, true);
        return;
    }
    colours[0] = black;
    colours[1] = rgbi_colour(m.cga.colour & 0x0F);
}

// CGA memory: even rows at 0xB8000, odd rows at 0xBA000, 80 bytes a row.
uint8_t cga_byte(unsigned x_byte, unsigned y) {
    return machine().memory[0xB8000 + (y & 1) * 0x2000 + (y >> 1) * 80 + x_byte];
}

void draw_cga4(Canvas& canvas) {
    Rgb colours[4];
    cga4_colours(colours);
    for (unsigned y = 0; y < 200; ++y) {
        for (unsigned x = 0; x < 320; ++x) {
            unsigned shift = 6 - 2 * (x & 3);
            canvas.put(x, y, colours[(cga_byte(x / 4, y) >> shift) & 3]);
        }
    }
}

void draw_cga2(Canvas& canvas) {
    Rgb colours[2];
    cga2_colours(colours);
    for (unsigned y = 0; y < 200; ++y) {
        for (unsigned x = 0; x < 640; ++x) canvas.put(x, y, colours[(cga_byte(x / 8, y) >> (7 - (x & 7))) & 1]);
    }
}

void draw_planar(Canvas& canvas, const ModeInfo& info) {
    const Vga& v = machine().vga;
    Rgb colours[16];
    for (uint8_t i = 0; i < 16; ++i) colours[i] = palette_colour(i, info.low_lines);
    uint8_t enable = v.attr.data[0x12] & 0x0F;
    unsigned bytes_per_row = info.width / 8;
    for (unsigned y = 0; y < info.height; ++y) {
        for (unsigned x = 0; x < info.width; ++x) {
            unsigned offset = (y * bytes_per_row + x / 8) & 0xFFFF;
            unsigned bit = 7 - (x & 7);
            uint8_t number = 0;
            for (unsigned p = 0; p < 4; ++p) number |= uint8_t(((vga_plane_byte(v, p, offset) >> bit) & 1) << p);
            canvas.put(x, y, colours[number & enable]);
        }
    }
}

void draw_linear256(Canvas& canvas) {
    const Vga& v = machine().vga;
    for (unsigned y = 0; y < 200; ++y) {
        for (unsigned x = 0; x < 320; ++x) {
            unsigned offset = y * 320 + x;
            canvas.put(x, y, dac_colour(vga_plane_byte(v, offset & 3, offset >> 2)));
        }
    }
}

// Hercules graphics: row y in bank y & 3 of the page shown, 90 bytes a row.
void draw_herc(Canvas& canvas) {
    const Machine& m = machine();
    uint32_t base = herc_page_base();
    for (unsigned y = 0; y < 348; ++y) {
        const uint8_t* row = m.memory + base + 0x2000 * (y & 3) + 90 * (y >> 2);
        for (unsigned x = 0; x < 720; ++x) canvas.put(x, y, (row[x / 8] >> (7 - (x & 7))) & 1 ? mono_bright : black);
    }
}

}  // namespace

void render_frame(Frame* frame) {
    Screen s = screen_shown();
    frame->width = s.width;
    frame->height = s.height;
    frame->rgb.assign(size_t(s.width) * s.height * 3, 0);
    Canvas canvas{frame};
    switch (s.shown) {
    case Shown::blank: break;
    case Shown::colour_text: draw_text(canvas, false); break;
    case Shown::mono_text: draw_text(canvas, true); break;
    case Shown::cga4: draw_cga4(canvas); break;
    case Shown::cga2: draw_cga2(canvas); break;
    case Shown::planar: draw_planar(canvas, *s.info); break;
    case Shown::linear256: draw_linear256(canvas); break;
    case Shown::herc_graphics: draw_herc(canvas); break;
    }
}

bool screen_is_text() {
    Shown shown = screen_shown().shown;
    if (shown == Shown::blank) {
        // A screen switched off still holds text when its mode is a text one.
        const Machine& m = machine();
        if (m.config.adapter == Adapter::hercules) return !herc_graphics();
        if (m.config.adapter == Adapter::cga) return !(m.cga.mode & 0x02);
        const ModeInfo* info = mode_info(m.mode);
        return info != nullptr && info->layout == ModeLayout::text;
    }
    return shown == Shown::colour_text || shown == Shown::mono_text;
}

bool screen_is_monochrome() { return machine().config.adapter == Adapter::hercules; }

void text_cells(uint16_t cells[25][80]) {
    bool text = screen_is_text();
    for (unsigned cell = 0; cell < 80 * 25; ++cell) cells[cell / 80][cell % 80] = text ? text_cell(cell) : 0x0720;
}

uint64_t video_generation() { return machine().generation; }

}  // namespace pc
