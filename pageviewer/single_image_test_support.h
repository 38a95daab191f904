// For the single-image viewer tests that run the viewer in this process: a
// viewer screen set up as the display selection sets it (CGA 640 x 200,
// VGA 640 x 480, Hercules 720 x 348), and a host that types keys from a
// script at each wait (keys marked ahead are queued with the key before
// them, so they are waiting while the viewer paints) and lets the test look
// at the machine at every wait and every poll.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fileaccess/slot.h"
#include "fileaccess/vfile.h"
#include "fileaccess/wfile.h"
#include "font/font8x12.h"
#include "hosts/keyscript.h"
#include "pageviewer/strip.h"
#include "pageviewer/view_draw.h"
#include "pageviewer/view_draw_state.h"
#include "pageviewer/view_geometry.h"
#include "pageviewer/view_geometry_state.h"
#include "pc/host.h"
#include "pc/machine.h"
#include "screen/display.h"
#include "screen/draw.h"
#include "screen/message.h"
#include "screen/platform.h"
#include "screen/window.h"
#include "viewer/system_reset.h"

namespace single_image_test {

struct ScriptHost : pc::Host {
    pc::KeyScript keys;
    size_t next = 0;
    int waits = 0;
    long polls = 0;
    int escs = 0;
    std::function<void()> on_wait; // before the key of the wait is typed
    std::function<void()> on_poll;

    void script(const std::string& text) {
        std::string error;
        keys.clear();
        next = 0;
        ASSERT_TRUE(pc::parse_key_script(text, &keys, &error)) << error;
    }
    // A key as the keyboard gives it, appended to the script.
    void add(uint8_t ch, uint8_t scan, uint8_t shift, bool ahead = false) {
        pc::ScriptKey k;
        k.key = pc::Key{ch, scan, shift};
        k.ahead = ahead;
        keys.push_back(k);
    }
    void wait_for_key() override {
        ++waits;
        if (on_wait) on_wait();
        if (next < keys.size()) {
            pc::key_push(keys[next++].key);
            while (next < keys.size() && keys[next].ahead)
                pc::key_push(keys[next++].key);
            return;
        }
        // A viewer that does not end on Esc would loop here for ever.
        if (++escs > 20) std::abort();
        pc::key_push(pc::Key{27, 0x01, 0});
    }
    void poll() override {
        ++polls;
        if (on_poll) on_poll();
    }
};

enum class Screen { cga, vga, hercules };

inline const char* screen_name(Screen s) {
    return s == Screen::cga ? "cga" : s == Screen::vga ? "vga" : "hercules";
}

// The machine with the adapter and its viewer screen set, everything the
// viewer touches reset.
inline void use_screen(Screen s, unsigned memory_kb = 512) {
    pc::MachineConfig config;
    config.adapter = s == Screen::cga   ? pc::Adapter::cga
                     : s == Screen::vga ? pc::Adapter::vga
                                        : pc::Adapter::hercules;
    config.memory_kb = memory_kb;
    system_reset(config);
    display.cell_width = font_cell_width;
    display.cell_height = font_cell_height;
    display.bytes_per_glyph_row = 1;
    display.bytes_per_glyph = font_cell_height;
    display.glyph_table = font8x12;
    display.display_class = display_graphics;
    switch (s) {
    case Screen::cga:
        set_video_mode(6);
        display.screen_kind = kind_cga;
        display.screen_width = 640;
        display.screen_height = 200;
        display.fill_rect = cga2_fill_rect;
        display.xor_bitmap = cga2_xor_bitmap;
        break;
    case Screen::vga:
        set_video_mode(0x12);
        planar16_layout.height = 480;
        planar16_layout.width = 640;
        planar16_layout.segment = 0xA000;
        display.screen_kind = kind_planar16;
        display.screen_width = 640;
        display.screen_height = 480;
        display.fill_rect = planar16_fill_rect;
        display.xor_bitmap = planar16_xor_bitmap;
        break;
    case Screen::hercules:
        herc_graphics_on(0);
        herc_layout.bank_table = herc_bank_table[0];
        display.screen_kind = kind_herc;
        display.screen_width = 720;
        display.screen_height = 348;
        display.fill_rect = herc_fill_rect;
        display.xor_bitmap = herc_xor_bitmap;
        break;
    }
}

// A temporary directory for the test's files.
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "nxsiv-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) path = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string at(const std::string& name) const { return (path / name).string(); }
};

} // namespace single_image_test
