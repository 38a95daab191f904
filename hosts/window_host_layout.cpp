/*
 * Fits the emulated frame into a window at 4:3, by whole multiples where possible. The opening
 * window size comes from the same placement, run on four fifths of the desktop.
 */
#include "hosts/window_host_layout.h"

#include <algorithm>

namespace pc {

Size monitor_shape(unsigned frame_width, unsigned frame_height) {
    if (frame_width == 0 || frame_height == 0) return Size{640, 480};
    // Adding 2 rounds to the nearest line, and keeps the height at least 1 for the divisions in
    // place_screen. A 320x200 frame gives 320x240.
    return Size{frame_width, (frame_width * 3 + 2) / 4};
}

Placement place_screen(unsigned frame_width, unsigned frame_height, unsigned window_width,
                       unsigned window_height) {
    Size shape = monitor_shape(frame_width, frame_height);
    // The tighter direction decides: 320x240 in 1000x800 gives 3, so 960x720 at (20, 40).
    unsigned n = std::min(window_width / shape.width, window_height / shape.height);
    Placement p;
    if (n >= 1) {
        p.width = shape.width * n;
        p.height = shape.height * n;
    } else {
        // Smaller than the screen's own size: keep 4:3 and use what there is.
        p.width = std::min(window_width, window_height * 4 / 3);
        p.height = std::min(window_height, p.width * 3 / 4);
    }
    p.x = (window_width - p.width) / 2;
    p.y = (window_height - p.height) / 2;
    return p;
}

Size window_size_for(unsigned frame_width, unsigned frame_height, Size desktop) {
    if (desktop.width == 0 || desktop.height == 0) {
        Size shape = monitor_shape(frame_width, frame_height);
        unsigned n = 1;
        // With the desktop size unknown, a 320-wide frame doubles to 640x480, while a 720-wide one
        // stays at 1.
        while (shape.width * (n + 1) <= 640)
            ++n;
        return Size{shape.width * n, shape.height * n};
    }
    Placement p = place_screen(frame_width, frame_height, desktop.width * 4 / 5,
                               desktop.height * 4 / 5);
    // A tiny desktop can round down to zero.
    return Size{std::max(p.width, 1u), std::max(p.height, 1u)};
}

} // namespace pc
