// Start screen of the hot-key setup until the menu takes its place: a title
// line and a wait for a key.
#include "hotkey/hotkey.h"

#include <cstring>

#include "screen/platform.h"

int hotkey_main(int, char**) {
    set_text_segment(get_video_mode() == 7 ? 0xB000 : 0xB800);
    char title[81];
    std::memset(title, ' ', 80);
    title[80] = 0;
    std::memcpy(title + 2, "hotkey", 6);
    write_text(title, 0, 0, 80, 0x1F);
    const char* hint = "Press a key to end.";
    write_text(hint, 2, 0, int(std::strlen(hint)), 0x07);
    read_key();
    return 0;
}
