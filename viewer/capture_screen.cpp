// Giving an open capture its screen: the screen type from the capture state,
// the mode, and the capture's palette.
#include "capture/capture_state.h"
#include "screen/platform.h"
#include "viewer/display_select.h"

int capture_screen_type(const CaptureState& s) {
    switch (s.adapter_group) {
    case group_ega_vga_16:
        if (s.height == 200) {
            return s.width == 320 ? screen_ega_320x200x16 : screen_ega_640x200x16;
        }
        if (s.height == 350) {
            if (s.bits_per_pixel == 4) {
                return screen_ega_640x350x16;
            }
            return s.bits_per_pixel == 1 ? screen_ega_640x350x2 : screen_ega_640x350x4;
        }
        if (s.height == 480) {
            return screen_vga_640x480x16;
        }
        return 0;
    case group_hercules:
        return screen_herc_page0;
    case group_mono_text:
        return screen_mono_text;
    case group_colour_text:
        return screen_colour_text;
    case group_256:
        if (s.width == 320) {
            return screen_vga_320x200x256;
        }
        return s.width == 640 ? screen_640x200x256 : 0;
    case group_cga:
        if (s.width == 320) {
            return screen_cga_320x200x4;
        }
        return s.width == 640 ? screen_cga_640x200x2 : 0;
    default:
        return 0;
    }
}

namespace {

// The palette is loaded from the stores whether or not the capture held
// palette and DAC records; stores no record filled hold zeros. Without an EGA
// or VGA BIOS there are no palette registers to load.
void load_capture_palette(const CaptureState& s) {
    if (ega_save_table() == 0) {
        return;
    }
    const uint8_t* palette = capture_colours.palette;
    const uint8_t* dac = capture_colours.dac;
    if (s.adapter_group != group_256) {
        for (int i = 0; i < palette_size; ++i) {
            set_palette_register(uint8_t(i), palette[i]);
        }
    }
    if (vga_present()) {
        set_dac_block(dac, 256);
        return;
    }
    // An EGA has no DAC: each palette register gets the EGA colour nearest to
    // the DAC triple its palette entry points at. Entries are bytes, so the
    // triple at 3 x entry always lies inside the 768-byte store.
    for (int i = 0; i < palette_size; ++i) {
        const int c = palette[i];
        const uint8_t* rgb = dac + 3 * c;
        set_palette_register(uint8_t(i), nearest_ega_colour(c, rgb[0], rgb[2], rgb[1]));
    }
}

}  // namespace

int choose_capture_screen() {
    const CaptureState& s = capture_state;
    const int type = capture_screen_type(s);
    if (!can_show(type)) {
        return 0;
    }
    j_set_screen(type);
    load_capture_palette(s);
    return 1;
}
