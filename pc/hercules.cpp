// Hercules ports: mode control, configuration switch, CRT controller.
//
// 0x3B8 mode control:  p . b . v . g .   g = graphics, v = video on, b = blink, p = page 1
// 0x3BF configuration: . . . . . . u a   a = graphics allowed, u = upper 32 KB (page 1) enabled
// 0x3BA status:        v . . . . . . .   vertical retrace (active low), toggling on each read
//
// As on the card, the graphics and page bits of the mode control take effect
// only when the configuration switch allows them.
#include "pc/machine_state.h"

namespace pc {

static uint8_t effective_mode() {
    const Hercules& h = machine().herc;
    uint8_t mode = h.mode;
    if (!(h.config & 0x01)) mode &= uint8_t(~0x02);
    if (!(h.config & 0x02)) mode &= uint8_t(~0x80);
    return mode;
}

bool herc_graphics() { return (effective_mode() & 0x02) != 0; }
bool herc_video_on() { return (effective_mode() & 0x08) != 0; }
uint32_t herc_page_base() { return (effective_mode() & 0x80) ? 0xB8000 : 0xB0000; }

void herc_port_out(uint16_t port, uint8_t value) {
    Hercules& h = machine().herc;
    switch (port) {
    case 0x3B4: h.crtc.index = value; break;
    case 0x3B5: crtc_data_write(h.crtc, value); break;
    case 0x3B8:
        h.mode = value;
        video_changed();
        break;
    case 0x3BF:
        h.config = value & 0x03;
        video_changed();
        break;
    default: break;
    }
}

uint8_t herc_port_in(uint16_t port) {
    Hercules& h = machine().herc;
    switch (port) {
    case 0x3B4: return h.crtc.index;
    case 0x3B5: return crtc_data_read(h.crtc);
    case 0x3BA:
        h.status ^= 0x89;
        return h.status;
    default: return 0xFF;
    }
}

}  // namespace pc
