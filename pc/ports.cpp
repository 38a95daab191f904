// The I/O bus: which device answers a port. The adapter's port groups
// answer only on the adapter that has them; anything else reads 0xFF.
#include "pc/machine_state.h"
#include "pc/vga.h"

namespace pc {

uint8_t port_in(uint16_t port) {
    Adapter a = machine().config.adapter;
    switch (port) {
    case 0x42:
    case 0x43:
    case 0x61: return speaker_port_in(port);
    case 0x3B4:
    case 0x3B5:
    case 0x3B8:
    case 0x3BA:
    case 0x3BF: return a == Adapter::hercules ? herc_port_in(port) : 0xFF;
    case 0x3C0:
    case 0x3C1:
    case 0x3C2:
    case 0x3C4:
    case 0x3C5:
    case 0x3C6:
    case 0x3C7:
    case 0x3C8:
    case 0x3C9:
    case 0x3CC:
    case 0x3CE:
    case 0x3CF: return ega_or_vga() ? vga_port_in(port) : 0xFF;
    case 0x3D4:
    case 0x3D5:
    case 0x3DA:
        if (a == Adapter::cga) return cga_port_in(port);
        return ega_or_vga() ? vga_port_in(port) : 0xFF;
    case 0x3D8:
    case 0x3D9: return 0xFF;   // write-only on the CGA
    default: return 0xFF;
    }
}

void port_out(uint16_t port, uint8_t value) {
    Adapter a = machine().config.adapter;
    switch (port) {
    case 0x42:
    case 0x43:
    case 0x61: speaker_port_out(port, value); break;
    case 0x3B4:
    case 0x3B5:
    case 0x3B8:
    case 0x3BF:
        if (a == Adapter::hercules) herc_port_out(port, value);
        break;
    case 0x3C0:
    case 0x3C2:
    case 0x3C4:
    case 0x3C5:
    case 0x3C6:
    case 0x3C7:
    case 0x3C8:
    case 0x3C9:
    case 0x3CE:
    case 0x3CF:
        if (ega_or_vga()) vga_port_out(port, value);
        break;
    case 0x3D4:
    case 0x3D5:
        if (a == Adapter::cga) {
            cga_port_out(port, value);
        } else if (ega_or_vga()) {
            vga_port_out(port, value);
        }
        break;
    case 0x3D8:
    case 0x3D9:
        if (a == Adapter::cga) cga_port_out(port, value);
        break;
    default: break;
    }
}

// Any other word: the low byte to the port, the high byte to the next one.
[[gnu::noinline]] static void port_out_pair(uint16_t port, uint16_t value) {
    port_out(port, uint8_t(value));
    port_out(uint16_t(port + 1), uint8_t(value >> 8));
}

void port_out16(uint16_t port, uint16_t value) {
    // The index/data pairs of the graphics controller and the sequencer,
    // which the drawing routines write for every byte, go straight to the
    // register: the same as the index write and the data write one by one.
    if (port == 0x3CE && ega_or_vga()) {
        Vga& v = machine().vga;
        v.gc.index = uint8_t(value);
        if (v.gc.index == 8) {
            vga_bit_mask_write(v, uint8_t(value >> 8));
        } else {
            vga_gc_write(v.gc.index, uint8_t(value >> 8));
        }
        return;
    }
    if (port == 0x3C4 && ega_or_vga()) {
        Vga& v = machine().vga;
        v.seq.index = uint8_t(value);
        vga_seq_write(v.seq.index, uint8_t(value >> 8));
        return;
    }
    port_out_pair(port, value);
}

}  // namespace pc
