// The picture a capture showed on its screen, as grey levels: the capture is
// read with the project's capture reader (through file slot 0, so a scrambled
// capture reads plain), every pixel takes the colour its screen gave it (the
// DAC and the palette registers of a VGA, the fixed colours of an EGA, CGA
// or Hercules), and each colour becomes its luminance. Text captures are
// drawn cell by cell with the built-in 8 x 12 font.
#pragma once

#include <string>
#include <vector>

#include "capture/capture_state.h"
#include "pc/colours.h"

struct GreyPicture {
    int width = 0;
    int height = 0;
    std::vector<float> grey; // width x height, row by row; 0 black to 255 white
};

// The colours the capture's screen showed for pixel values 0 to 255 (graphics
// captures) or attribute colours 0 to 15 (text captures).
void capture_colour_table(const CaptureState& state, const CaptureColours& colours,
                          pc::Rgb table[256]);

// Luminance of a colour, 0 to 255.
float colour_luminance(pc::Rgb colour);

// Reads the capture at the DOS path and renders it. false with a message in
// *error when it cannot be opened, is no capture, describes a screen that
// has no picture, or ends before its last row. The capture is closed again.
bool render_capture(const std::string& dos_path, GreyPicture* picture, std::string* error);
