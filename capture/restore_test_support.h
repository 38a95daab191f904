// Shared by the restore tests: the machine set to a screen the way the
// display selection sets it (mode, layout record, display state, drawing
// slots, the built-in font for the message line), captures made with the
// writer, and a record of the texts shown through put_text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "capture/capture_restore.h"
#include "capture/capture_test_support.h"
#include "font/font8x12.h"
#include "screen/draw.h"
#include "screen/draw_test_util.h"
#include "tools/capture_writer.h"

namespace restore_test {

using draw_test::Layout;

// A graphics screen type, the adapter that shows it and what selecting it
// sets.
struct GraphicsScreen {
    const char* name;
    int screen_type;
    pc::Adapter adapter;
    uint8_t mode;
    Layout layout;
    int herc_page;
    uint16_t width;
    uint16_t height;
};

inline const GraphicsScreen graphics_screens[] = {
    {"Hercules page 0", 3, pc::Adapter::hercules, 0x07, Layout::herc, 0, 720, 348},
    {"Hercules page 1", 4, pc::Adapter::hercules, 0x07, Layout::herc, 1, 720, 348},
    {"EGA 640x350 16 colours", 5, pc::Adapter::ega, 0x10, Layout::planar16, 0, 640, 350},
    {"EGA 640x350 4 colours", 6, pc::Adapter::ega, 0x10, Layout::planar16, 0, 640, 350},
    {"EGA 320x200 16 colours", 7, pc::Adapter::ega, 0x0D, Layout::planar16, 0, 320, 200},
    {"EGA 640x200 16 colours", 8, pc::Adapter::ega, 0x0E, Layout::planar16, 0, 640, 200},
    {"EGA 640x350 2 colours", 9, pc::Adapter::ega, 0x09, Layout::planar16, 0, 640, 350},
    {"VGA 640x480 16 colours", 10, pc::Adapter::vga, 0x12, Layout::planar16, 0, 640, 480},
    {"VGA 320x200 256 colours", 11, pc::Adapter::vga, 0x13, Layout::linear256, 0, 320, 200},
    {"CGA 640x200", 12, pc::Adapter::cga, 0x06, Layout::cga2, 0, 640, 200},
    {"CGA 320x200 4 colours", 13, pc::Adapter::cga, 0x04, Layout::cga4, 0, 320, 200},
};

inline const GraphicsScreen& graphics_screen(int screen_type) {
    for (const GraphicsScreen& s : graphics_screens) {
        if (s.screen_type == screen_type) {
            return s;
        }
    }
    return graphics_screens[0];
}

// Resets the machine with the screen's adapter and sets the screen. Call
// before the capture is opened: the reset closes the machine's files.
inline void use_graphics_screen(const GraphicsScreen& s) {
    pc::machine_reset(pc::MachineConfig{s.adapter, 512});
    platform_reset();
    draw_layouts_reset();
    display_reset();
    set_video_mode(s.mode);
    const draw_test::Routines routines = draw_test::routines(s.layout);
    switch (s.layout) {
    case Layout::herc:
        herc_graphics_on(s.herc_page);
        herc_layout.bank_table = herc_bank_table[s.herc_page];
        break;
    case Layout::planar16:
        planar16_layout.width = s.width;
        planar16_layout.height = s.height;
        planar16_layout.segment = 0xA000;
        break;
    case Layout::linear256:
        linear256_layout.width = s.width;
        linear256_layout.height = s.height;
        break;
    case Layout::cga2:
    case Layout::cga4:
        break;
    }
    display.display_class = display_graphics;
    display.screen_width = s.width;
    display.screen_height = s.height;
    display.fill_rect = routines.fill;
    display.xor_bitmap = routines.xor_bitmap;
    display.cell_width = 8;
    display.cell_height = 12;
    display.bytes_per_glyph_row = 1;
    display.bytes_per_glyph = 12;
    display.glyph_table = font8x12;
}

// A text screen: the BIOS mode and the segment the cell writers use.
inline void use_text_screen(pc::Adapter adapter, uint8_t mode, uint16_t segment) {
    pc::machine_reset(pc::MachineConfig{adapter, 512});
    platform_reset();
    display_reset();
    set_video_mode(mode);
    display.text_segment = segment;
    set_text_segment(segment);
}

// The texts put_text was asked to show, without trailing blanks and without
// the all-blank texts with which the message line erases itself; shown on
// the screen as usual.
inline std::vector<std::string> shown_texts;

inline void recording_writer(const char* text, int row, int col, int length, uint8_t attribute) {
    std::string s(text, size_t(length));
    s.erase(s.find_last_not_of(' ') + 1);
    if (!s.empty()) {
        shown_texts.push_back(s);
    }
    put_text_display(text, row, col, length, attribute);
}

inline void record_shown_texts() {
    shown_texts.clear();
    set_text_writer(recording_writer);
}

// A test picture of colour values: varied rows, with a band of equal rows
// so that repeat-row records occur as well as packed rows.
inline std::vector<uint8_t> test_picture(int width, int height, int bits_per_pixel) {
    std::vector<uint8_t> pixels(size_t(width) * size_t(height));
    const int mask = (1 << bits_per_pixel) - 1;
    for (int y = 0; y < height; ++y) {
        const int source_y = (y >= 40 && y < 60) ? 40 : y;
        for (int x = 0; x < width; ++x) {
            const int v = (x * 7 + source_y * 13) ^ (x >> 3) ^ (source_y * source_y) ^ (x / 50);
            pixels[size_t(y) * size_t(width) + size_t(x)] = uint8_t(v & mask);
        }
    }
    return pixels;
}

// A graphics capture of the given size and planes (adapter group 0).
inline CaptureState graphics_state(int width, int height, int bits_per_pixel) {
    CaptureState state;
    capture_state_defaults(&state);
    capture_state_for_group(0, width, height, bits_per_pixel, &state);
    return state;
}

// The leading records of a capture, for content written record by record.
inline CaptureWriter capture_start(const CaptureState& state) {
    CaptureWriter writer;
    CaptureColours colours{};
    for (int i = 0; i < colour_map_size; ++i) {
        colours.colour_map[i] = uint8_t(i);
    }
    write_leading_records(&writer, state, colours, "SCR-DUMP");
    return writer;
}

} // namespace restore_test
