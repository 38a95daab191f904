// Test support for the display selection tests: one reset of every store, on
// a machine with the given adapter, and a host that looks at the screen
// whenever the program waits for a key.
#pragma once

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "capture/capture_state.h"
#include "fileaccess/run_settings_state.h"
#include "pc/host.h"
#include "pc/machine.h"
#include "screen/display.h"
#include "screen/draw.h"
#include "screen/message.h"
#include "screen/platform.h"
#include "screen/window.h"
#include "screen/window_test_support.h"
#include "viewer/display_select.h"
#include "viewer/settings.h"
#include "viewer/system_reset.h"

namespace display_test {

struct WaitHost : pc::Host {
    std::function<void()> on_wait;
    int waits = 0;
    void wait_for_key() override {
        ++waits;
        if (on_wait) {
            on_wait();
        }
        pc::key_push(pc::Key{27, 0x01, 0});
    }
};

// Every store of the system, on a machine with the adapter.
inline void reset_all(pc::Adapter adapter, WaitHost* host) {
    pc::MachineConfig config;
    config.adapter = adapter;
    system_reset(config);
    pc::set_host(host);
}

// The text of row 24 from column 0, count characters, on the 0xB800 page.
inline std::string bottom_row(int count) {
    std::string s;
    for (int i = 0; i < count; ++i) {
        s += char(peek_byte(0xB800, uint16_t((24 * 80 + i) * 2)));
    }
    return s;
}

using window_test::pixel;
using window_test::Rgb;

// The colour EGA colour number v shows on a 350-line screen.
inline Rgb ega_rgb(int v) {
    auto level = [](int primary, int secondary) {
        return uint8_t((primary ? 0xAA : 0) + (secondary ? 0x55 : 0));
    };
    return Rgb{level(v & 4, v & 32), level(v & 2, v & 16), level(v & 1, v & 8)};
}

inline const char* adapter_label(pc::Adapter a) { return pc::adapter_name(a); }

}  // namespace display_test
