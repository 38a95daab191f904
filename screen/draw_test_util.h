// Test helpers for the drawing routines: set the machine up in a layout's
// mode and read pixels and memory back the way the adapter stores them.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/machine.h"
#include "screen/display.h"
#include "screen/draw.h"
#include "screen/platform.h"

namespace draw_test {

enum class Layout { cga4, cga2, planar16, herc, linear256 };

inline void start(pc::Adapter adapter, uint8_t mode) {
    pc::machine_reset(pc::MachineConfig{adapter, 512});
    platform_reset();
    draw_layouts_reset();
    display_reset();
    set_video_mode(mode);
}

// The machine in the layout's mode with its record set as the display
// selection sets it.
inline void start(Layout layout) {
    switch (layout) {
    case Layout::cga4: start(pc::Adapter::cga, 4); break;
    case Layout::cga2: start(pc::Adapter::cga, 6); break;
    case Layout::planar16:
        start(pc::Adapter::vga, 0x12);
        planar16_layout.height = 480;
        planar16_layout.width = 640;
        planar16_layout.segment = 0xA000;
        break;
    case Layout::herc:
        start(pc::Adapter::hercules, 7);
        herc_graphics_on(0);
        herc_layout.bank_table = herc_bank_table[0];
        break;
    case Layout::linear256: start(pc::Adapter::vga, 0x13); break;
    }
}

// One plane's byte through the graphics controller's read map select.
inline uint8_t plane_byte(int plane, uint16_t offset, uint16_t segment = 0xA000) {
    out_word(0x3CE, uint16_t((plane << 8) | 4));
    const uint8_t value = peek_byte(segment, offset);
    out_word(0x3CE, 0x0004);
    return value;
}

inline void plane_fill(uint8_t value) {
    // Default controller state: a CPU write goes to all four planes as is.
    for (unsigned offset = 0; offset < 0x10000; ++offset) {
        poke_byte(0xA000, uint16_t(offset), value);
    }
}

// The pixel value at (x, y) as the layout stores it.
inline int pixel(Layout layout, int x, int y) {
    switch (layout) {
    case Layout::cga4: {
        const uint8_t b = peek_byte(cga_bank_table[y & 1], uint16_t((y >> 1) * 80 + x / 4));
        return (b >> (6 - 2 * (x & 3))) & 3;
    }
    case Layout::cga2: {
        const uint8_t b = peek_byte(cga_bank_table[y & 1], uint16_t((y >> 1) * 80 + x / 8));
        return (b >> (7 - (x & 7))) & 1;
    }
    case Layout::herc: {
        const uint8_t b =
            peek_byte(herc_layout.bank_table[y & 3], uint16_t((y >> 2) * 90 + x / 8));
        return (b >> (7 - (x & 7))) & 1;
    }
    case Layout::planar16: {
        const uint16_t offset = uint16_t(y * (planar16_layout.width / 8) + x / 8);
        int colour = 0;
        for (int plane = 0; plane < 4; ++plane) {
            colour |= ((plane_byte(plane, offset, planar16_layout.segment) >> (7 - (x & 7))) & 1)
                      << plane;
        }
        return colour;
    }
    case Layout::linear256:
        return peek_byte(0xA000, uint16_t(y * linear256_layout.width + x));
    }
    return -1;
}

// Every byte of the adapter's memory for the layout (all four planes for
// planar16), to compare before and after a call.
inline std::vector<uint8_t> snapshot(Layout layout) {
    std::vector<uint8_t> bytes;
    switch (layout) {
    case Layout::cga4:
    case Layout::cga2:
        for (uint32_t a = 0xB8000; a < 0xBC000; ++a) bytes.push_back(pc::mem_read(a));
        break;
    case Layout::herc:
        for (uint32_t a = 0xB0000; a < 0xC0000; ++a) bytes.push_back(pc::mem_read(a));
        break;
    case Layout::linear256:
        for (uint32_t a = 0xA0000; a < 0xB0000; ++a) bytes.push_back(pc::mem_read(a));
        break;
    case Layout::planar16:
        for (int plane = 0; plane < 4; ++plane) {
            out_word(0x3CE, uint16_t((plane << 8) | 4));
            for (uint32_t a = 0xA0000; a < 0xB0000; ++a) bytes.push_back(pc::mem_read(a));
        }
        out_word(0x3CE, 0x0004);
        break;
    }
    return bytes;
}

struct Routines {
    fill_rect_routine fill;
    xor_bitmap_routine xor_bitmap;
    int width;
    int height;
    const char* name;
};

inline Routines routines(Layout layout) {
    switch (layout) {
    case Layout::cga4: return {cga4_fill_rect, cga4_xor_bitmap, 320, 200, "cga4"};
    case Layout::cga2: return {cga2_fill_rect, cga2_xor_bitmap, 640, 200, "cga2"};
    case Layout::planar16:
        return {planar16_fill_rect, planar16_xor_bitmap, 640, 480, "planar16"};
    case Layout::herc: return {herc_fill_rect, herc_xor_bitmap, 720, 348, "herc"};
    case Layout::linear256:
        return {linear256_fill_rect, linear256_xor_bitmap, 320, 200, "linear256"};
    }
    return {};
}

constexpr Layout all_layouts[] = {Layout::cga4, Layout::cga2, Layout::planar16, Layout::herc,
                                  Layout::linear256};

}  // namespace draw_test
