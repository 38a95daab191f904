// CGA ports: the CRT controller, mode control and colour select.
//
// 0x3D8 mode control:  . . b h v w g t   t = 80 columns, g = graphics, w = black and white,
//                                         v = video on, h = 640 dots, b = blink
// 0x3D9 colour select: . . p i c c c c   c = background (320) / foreground (640) colour,
//                                         i = intensified colours, p = palette 1
// 0x3DA status:        . . . . v . . d   retrace bits, toggling on each read
#include "pc/machine_state.h"

namespace pc {

void cga_port_out(uint16_t port, uint8_t value) {
    Cga& c = machine().cga;
    switch (port) {
    case 0x3D4: c.crtc.index = value; break;
    case 0x3D5: crtc_data_write(c.crtc, value); break;
    case 0x3D8:
        c.mode = value & 0x3F;
        video_changed();
        break;
    case 0x3D9:
        c.colour = value & 0x3F;
        video_changed();
        break;
    default: break;
    }
}

uint8_t cga_port_in(uint16_t port) {
    Cga& c = machine().cga;
    switch (port) {
    case 0x3D4: return c.crtc.index;
    case 0x3D5: return crtc_data_read(c.crtc);
    case 0x3DA:
        c.status ^= 0x09;
        return c.status;
    default: return 0xFF;
    }
}

}  // namespace pc
