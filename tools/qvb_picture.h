// From the grey picture to the 1-bit view: the size of the view, resampling,
// contrast and brightness, quarter turns, and dithering to ink and paper.
#pragma once

#include <cstdint>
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
