// From the grey picture to the 1-bit view: the size of the view, resampling,
// contrast and brightness, quarter turns, and dithering to ink and paper.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/qvb_params.h"
#include "tools/qvb_render.h"
#include "tools/qvb_settings.h"

// The view's largest width: a work-file row holds at most 300 bytes.
enum : int { view_width_max = 300 * 8, view_height_max = 32767 };

struct ViewSize {
    int width;
    int height;
};

// The size of the finished view. The screen of the width and height codes
// (-w, -h) is the size the whole picture takes, so that at factor 1 it keeps
// the proportions it had on its own screen there; a code of 0 keeps the
// picture's own dots in that direction. Odd quarter turns (-r) exchange
// width and height. The view is then reduced, proportions kept, until it
// fits the page bounds -s and -f (one dot per hundredth of an inch; 0 is no
// bound) and the work file's 2400 dots across.
ViewSize view_size(int picture_width, int picture_height, const QvbOptions& options);

// The graphics screen the single-image viewer sets on a display adapter,
// and its first view there: the screen less the 8 dots of the scroll bar at
// the right and the 19 lines of the bar and the status line below.
struct ViewerScreen {
    int width;   // dots across
    int height;  // lines down
    int view_width() const { return width - 8; }
    int view_height() const { return height - 19; }
};

// The viewer's screen on the adapter of that name, as the machine names it
// to the programs it starts: "vga" 640 x 480, "ega" 640 x 350, "cga"
// 640 x 200, "hercules" 720 x 348. False for any other name.
bool viewer_screen_for_adapter(const std::string& name, ViewerScreen* screen);

// The size of the finished view for the viewer's screen, in place of the
// width and height codes: every screen fills its 4:3 monitor, so the whole
// picture is seen 4:3 on its own monitor (3:4 after an odd number of quarter
// turns), and the view takes the dots and lines that show that shape on the
// viewer's screen, as large as the first view holds whole (at factor 1). It
// is then reduced, proportions kept, to the page bounds -s and -f and the
// work file's 2400 dots across, as view_size does.
ViewSize view_size_on_screen(const ViewerScreen& screen, const QvbOptions& options);

// Area-averaged resampling to the size (enlarging repeats source dots).
GreyPicture resample(const GreyPicture& picture, int width, int height);

// Turns the picture clockwise by quarter turns (0 to 3).
GreyPicture turn(const GreyPicture& picture, int quarter_turns);

// Contrast about the middle grey (percent, -t times the record's), then
// brightness (percent of full scale, -b plus the record's), then the
// negative (-o1), clamped to 0 to 255.
void adjust_tone(GreyPicture* picture, const QvbOptions& options, const QvbSettings& settings);

// 1-bit rows of the picture, most significant bit leftmost, 1 meaning ink
// (a dark dot); dots behind the width in the last byte are paper. Rows are
// (width + 7) / 8 bytes.
struct BitImage {
    int width = 0;
    int height = 0;
    int bytes_per_row = 0;
    std::vector<uint8_t> rows;

    bool ink(int x, int y) const {
        return ((rows[size_t(y) * size_t(bytes_per_row) + size_t(x >> 3)] >> (7 - (x & 7))) & 1) !=
               0;
    }
};

// Dithers by the record's method and threshold: Floyd-Steinberg or Atkinson
// error diffusion (serpentine or not), or a plain threshold.
BitImage dither(const GreyPicture& picture, const QvbSettings& settings);
