// The video BIOS services the programs call (INT 10h).
#include "pc/machine_state.h"
#include "pc/video_modes.h"

namespace pc {

void bios_set_mode(uint8_t mode) { video_set_mode(mode, true); }

uint8_t bios_get_mode() { return bda_byte(0x49); }

bool bios_display_combination() { return machine().config.adapter == Adapter::vga; }

// Function 1000h: only an EGA or VGA BIOS has it; it writes the attribute
// controller register (the 16 palette registers and the overscan colour).
void bios_set_palette_register(uint8_t index, uint8_t value) {
    if (!ega_or_vga() || index > 0x11 || index == 0x10) return;
    vga_attr_write(index, value);
    trace("palette %u 0x%02x", index, value & 0x3F);
}

// Function 1012h: a VGA BIOS only. Entries past 255 are not there.
void bios_set_dac_block(unsigned first, unsigned count, const uint8_t* rgb) {
    if (machine().config.adapter != Adapter::vga || first > 255) return;
    if (count > 256 - first) count = 256 - first;
    for (unsigned i = 0; i < count; ++i) {
        vga_dac_write(first + i, rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
    }
    trace("dac %u %u", first, count);
}

static void crtc_cursor_shape(uint16_t cx) {
    Machine& m = machine();
    Crtc* crtc = nullptr;
    switch (m.config.adapter) {
    case Adapter::cga: crtc = &m.cga.crtc; break;
    case Adapter::hercules: crtc = &m.herc.crtc; break;
    case Adapter::ega:
    case Adapter::vga: crtc = &m.vga.crtc; break;
    }
    crtc->data[0x0A] = uint8_t(cx >> 8);
    crtc->data[0x0B] = uint8_t(cx);
}

void bios_set_cursor_shape(uint16_t cx) {
    bda_set_word(0x60, cx);
    crtc_cursor_shape(cx);
}

// The BIOS keeps a cursor for each of eight pages: column in the low byte,
// row in the high byte.
void bios_set_cursor_position(uint8_t page, uint8_t row, uint8_t col) {
    if (page >= 8) return;
    bda_set_word(0x50 + 2 * page, uint16_t((row << 8) | col));
}

void bios_get_cursor(uint8_t page, uint16_t* shape, uint16_t* position) {
    *shape = bda_word(0x60);
    *position = page < 8 ? bda_word(0x50 + 2 * page) : 0;
}

// Function 09h in a text mode: count copies of the character and attribute
// from the cursor on; the cursor stays. The copies stop at the end of the
// page rather than running into the next one.
void bios_write_char_attr(uint8_t page, uint8_t ch, uint8_t attr, uint16_t count) {
    uint8_t mode = bios_get_mode();
    if ((mode != 3 && mode != 7) || page >= 8) return;
    uint16_t position = bda_word(0x50 + 2 * page);
    unsigned row = position >> 8, col = position & 0xFF;
    if (row >= 25 || col >= 80) return;
    unsigned cell = row * 80 + col;
    if (count > 2000 - cell) count = uint16_t(2000 - cell);
    uint32_t base = (mode == 7 ? 0xB0000 : 0xB8000) + uint32_t(page) * bda_word(0x4C);
    for (unsigned i = 0; i < count; ++i) {
        uint32_t address = base + 2 * (cell + i);
        mem_write(address, ch);
        mem_write(address + 1, attr);
    }
}

}  // namespace pc
