// Test support for the window, box and message tests: a host that looks at
// the screen each time the program waits for a key, a 640 x 480 graphics
// screen set up the way the display selection sets it, and readers for text
// cells and rendered character cells.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "font/font8x12.h"
#include "pc/host.h"
#include "pc/machine.h"
#include "screen/display.h"
#include "screen/draw.h"
#include "screen/message.h"
#include "screen/platform.h"
#include "screen/screen_reset.h"
#include "screen/window.h"

namespace window_test {

// Calls on_wait (when set) whenever the program waits for a key, then types
// key.
struct WaitHost : pc::Host {
    std::function<void()> on_wait;
    pc::Key key{27, 0x01, 0};
    int waits = 0;
    void wait_for_key() override {
        ++waits;
        if (on_wait) {
            on_wait();
        }
        pc::key_push(key);
    }
};

struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};
constexpr Rgb black{0, 0, 0};
constexpr Rgb green{0x00, 0xAA, 0x00};   // colour 2 of the 16-colour modes
constexpr Rgb grey{0xAA, 0xAA, 0xAA};    // colour 7

// The machine with the adapter and the screen layer reset.
inline void reset_all(pc::Adapter adapter, WaitHost* host) {
    pc::MachineConfig config;
    config.adapter = adapter;
    screen_reset(config);
    pc::set_host(host);
}

inline void use_font() {
    display.cell_width = 8;
    display.cell_height = 12;
    display.bytes_per_glyph_row = 1;
    display.bytes_per_glyph = 12;
    display.glyph_table = font8x12;
}

// The VGA 640 x 480 16-colour screen, as the display selection sets it.
inline void use_vga_graphics() {
    set_video_mode(0x12);
    planar16_layout.height = 480;
    planar16_layout.width = 640;
    planar16_layout.segment = 0xA000;
    display.display_class = display_graphics;
    display.screen_kind = kind_planar16;
    display.screen_width = 640;
    display.screen_height = 480;
    display.fill_rect = planar16_fill_rect;
    display.xor_bitmap = planar16_xor_bitmap;
    use_font();
}

// The CGA 640 x 200 two-colour screen: 200 lines, so the 25 rows of the
// character grid do not all fit; rows 0 to 15 do.
inline void use_cga2_graphics() {
    set_video_mode(0x06);
    display.display_class = display_graphics;
    display.screen_kind = kind_cga;
    display.screen_width = 640;
    display.screen_height = 200;
    display.fill_rect = cga2_fill_rect;
    display.xor_bitmap = cga2_xor_bitmap;
    use_font();
}

// The characters of a row of the cells the screen shows, without the blanks
// and NULs at its end.
inline std::string shown_row(const uint16_t (&cells)[25][80], int row) {
    std::string line;
    for (uint16_t c : cells[row]) {
        line += char(c & 0xFF);
    }
    while (!line.empty() && (line.back() == ' ' || line.back() == '\0')) {
        line.pop_back();
    }
    return line;
}

// The text cell (character, attribute) at row, col of the 0xB800 page.
inline uint16_t cell(int row, int col) {
    const uint16_t offset = uint16_t((row * 80 + col) * 2);
    return uint16_t(peek_byte(0xB800, offset) | (peek_byte(0xB800, uint16_t(offset + 1)) << 8));
}
inline uint16_t cell_of(uint8_t ch, uint8_t attribute) { return uint16_t(ch | (attribute << 8)); }

// Fills the text page with one cell value, so writes stand out.
inline void fill_text(uint16_t value) {
    for (int i = 0; i < 2000; ++i) {
        poke_byte(0xB800, uint16_t(i * 2), uint8_t(value));
        poke_byte(0xB800, uint16_t(i * 2 + 1), uint8_t(value >> 8));
    }
}

// The characters of one text row from col, count of them.
inline std::string row_text(int row, int col, int count) {
    std::string s;
    for (int i = 0; i < count; ++i) {
        s += char(cell(row, col + i) & 0xFF);
    }
    return s;
}

inline Rgb pixel(const pc::Frame& frame, int x, int y) {
    const size_t at = (size_t(y) * frame.width + size_t(x)) * 3;
    return Rgb{frame.rgb[at], frame.rgb[at + 1], frame.rgb[at + 2]};
}

// True when the 8 x 12 cell at row, col of the frame shows glyph ch of the
// built-in font: ink pixels in ink, the rest in paper.
inline ::testing::AssertionResult cell_shows(const pc::Frame& frame, int row, int col, uint8_t ch,
                                             Rgb ink, Rgb paper) {
    for (int gy = 0; gy < 12; ++gy) {
        const uint8_t bits = font8x12[ch * 12 + gy];
        for (int gx = 0; gx < 8; ++gx) {
            const Rgb want = (bits & (0x80 >> gx)) ? ink : paper;
            const Rgb got = pixel(frame, col * 8 + gx, row * 12 + gy);
            if (!(got == want)) {
                return ::testing::AssertionFailure()
                       << "cell (" << row << ", " << col << ") char " << int(ch) << " pixel ("
                       << gx << ", " << gy << ") is " << int(got.r) << "," << int(got.g) << ","
                       << int(got.b);
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// True when the cells from (row, col) show text, ink on paper.
inline ::testing::AssertionResult cells_show(const pc::Frame& frame, int row, int col,
                                             const std::string& text, Rgb ink, Rgb paper) {
    for (size_t i = 0; i < text.size(); ++i) {
        auto r = cell_shows(frame, row, col + int(i), uint8_t(text[i]), ink, paper);
        if (!r) {
            return r;
        }
    }
    return ::testing::AssertionSuccess();
}

// True when every pixel of the cell is colour.
inline bool cell_is(const pc::Frame& frame, int row, int col, Rgb colour) {
    for (int gy = 0; gy < 12; ++gy) {
        for (int gx = 0; gx < 8; ++gx) {
            if (!(pixel(frame, col * 8 + gx, row * 12 + gy) == colour)) {
                return false;
            }
        }
    }
    return true;
}

inline pc::Frame render() {
    pc::Frame frame;
    pc::render_frame(&frame);
    return frame;
}

}  // namespace window_test
