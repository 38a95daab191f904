// Where the window host puts the emulated screen: at the 4:3 shape a PC
// monitor gave every mode, scaled by whole multiples where the window holds
// them. Free of SDL, so the arithmetic is tested on its own.
#pragma once

namespace pc {

struct Size {
    unsigned width = 0;
    unsigned height = 0;
};

struct Placement {
    unsigned x = 0, y = 0, width = 0, height = 0;
};

// The screen's shape on the monitor at its smallest whole size: as wide as
// the mode has pixels and three quarters of that high (320 x 200 and 640 x 200
// stretched, 640 x 480 square, Hercules 720 x 348 as 720 x 540).
Size monitor_shape(unsigned frame_width, unsigned frame_height);

// The screen's place in a window (or drawable) of the given size: the largest
// whole multiple of the monitor shape that fits, centred; when not even one
// fits, the largest 4:3 rectangle that does.
Placement place_screen(unsigned frame_width, unsigned frame_height, unsigned window_width,
                       unsigned window_height);

// The size a window opens at for a frame: the largest whole multiple of the
// monitor shape that fits in four fifths of the space the desktop offers, or
// when not even one does, the largest 4:3 size that fits there. A desktop of
// unknown size (0 x 0) gets the shape doubled while it stays under 640
// pixels wide.
Size window_size_for(unsigned frame_width, unsigned frame_height, Size desktop);

} // namespace pc
