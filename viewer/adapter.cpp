// Which display adapter is in force, and which captured screens it can show.
#include "fileaccess/run_settings.h"
#include "screen/platform.h"
#include "viewer/display_select.h"

const uint8_t adapter_table[6] = {
    adapter_find,       // 0: none requested
    adapter_none,       // 1: Z
    adapter_vga,        // 2: V
    adapter_ega,        // 3: E
    adapter_cga,        // 4: C
    adapter_hercules,   // 5: H
};

int detect_adapter() {
    // A screen code outside the table (none is ever set) is taken as none
    // requested rather than read past the table's end.
    const int code = run_settings().current_screen;
    int a = code >= 0 && code < int(sizeof adapter_table) ? int(adapter_table[code]) : int(adapter_find);
    if (a == adapter_find) {
        if (ega_save_table() != 0) {
            a = vga_present() ? adapter_vga : adapter_ega;
        } else {
            a = crtc_port() == 0x3B4 ? adapter_hercules : adapter_cga;
        }
    }
    return a;
}

int can_show(int screen_type) {
    const int a = detect_adapter();
    const bool hercules = a == adapter_hercules;
    const bool ega_or_vga = a == adapter_ega || a == adapter_vga;
    const bool vga = a == adapter_vga;
    const bool colour = ega_or_vga || a == adapter_cga;
    switch (screen_type) {
    case screen_mono_text:
    case screen_herc_page0:
    case screen_herc_page1:
        return hercules;
    case screen_colour_text:
    case screen_cga_640x200x2:
    case screen_cga_320x200x4:
        return colour;
    case screen_ega_640x350x16:
    case screen_ega_640x350x4:
    case screen_ega_320x200x16:
    case screen_ega_640x200x16:
    case screen_ega_640x350x2:
        return ega_or_vga;
    case screen_vga_640x480x16:
    case screen_vga_320x200x256:
        return vga;
    case 14:
        return 0;
    default:
        // Numbers without a screen (0, 16, ...) pass on an EGA or VGA;
        // j_set_screen then stops the viewer with its message.
        return ega_or_vga;
    }
}
