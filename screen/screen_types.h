// The adapter codes and screen types the display selection, the viewers and
// the conversion share.
#pragma once

// Adapter codes. The code of an adapter with graphics is also the screen type
// of its graphics screen for the page viewers.
enum : int {
    adapter_find = 0,  // adapter table entry of screen code 0: find out at run time
    adapter_hercules = 3,
    adapter_ega = 5,
    adapter_vga = 10,
    adapter_cga = 12,
    adapter_none = 14,
};

// Screen types, the numbers j_set_screen takes.
enum : int {
    screen_mono_text = 1,
    screen_colour_text = 2,
    screen_herc_page0 = 3,
    screen_herc_page1 = 4,
    screen_ega_640x350x16 = 5,
    screen_ega_640x350x4 = 6,
    screen_ega_320x200x16 = 7,
    screen_ega_640x200x16 = 8,
    screen_ega_640x350x2 = 9,
    screen_vga_640x480x16 = 10,
    screen_vga_320x200x256 = 11,
    screen_cga_640x200x2 = 12,
    screen_cga_320x200x4 = 13,
    screen_type_count = 14,  // types are 1 .. screen_type_count - 1
    // What a 640-pixel 256-colour capture asks for: a number without a screen,
    // which j_set_screen refuses.
    screen_640x200x256 = 16,
};
