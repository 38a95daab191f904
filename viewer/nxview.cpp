// Start screen of the viewer until the run flow takes its place: a title
// line, a word on what the program does, and a wait for a key.
#include "viewer/nxview.h"

#include <cstring>

#include "screen/platform.h"

namespace {

void put_line(const char* text, int row, uint8_t attribute) {
    write_text(text, row, 0, int(std::strlen(text)), attribute);
}

}  // namespace

int nxview_main(int, char**) {
    set_text_segment(get_video_mode() == 7 ? 0xB000 : 0xB800);
    char title[81];
    std::memset(title, ' ', 80);
    title[80] = 0;
    std::memcpy(title + 2, "nxview", 6);
    put_line(title, 0, 0x1F);
    put_line("Shows screen-capture files in their video mode and pages through DCX files.", 2,
             0x07);
    put_line("Press a key to end.", 4, 0x07);
    read_key();
    return 0;
}
