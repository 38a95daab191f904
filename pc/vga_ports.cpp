// EGA/VGA ports: the sequencer, graphics controller, attribute controller,
// DAC and CRT controller index/data pairs are decoded here and nowhere else.
//
// 0x3C0 attribute index / data (one flip-flop, reset by reading 0x3DA)
// 0x3C1 attribute data read
// 0x3C2 miscellaneous output (write), input status 0 (read)
// 0x3C4 / 0x3C5 sequencer index / data
// 0x3C6 DAC pixel mask, 0x3C7 DAC read index, 0x3C8 DAC write index, 0x3C9 DAC data
// 0x3CC miscellaneous output (read)
// 0x3CE / 0x3CF graphics controller index / data
// 0x3D4 / 0x3D5 CRT controller index / data, 0x3DA input status 1
//
// ATTR 0x10 mode:        . l . . b . . g   g = graphics, b = blink, l = 256 colours
// ATTR 0x12 plane enable:. . . . p p p p
#include "pc/machine_state.h"
#include "pc/vga.h"

namespace pc {

static constexpr uint8_t seq_mask[5] = {0x03, 0x3D, 0x0F, 0x3F, 0x0E};
static constexpr uint8_t gc_mask[9] = {0x0F, 0x0F, 0x0F, 0x1F, 0x03, 0x7B, 0x0F, 0x0F, 0xFF};
static constexpr uint8_t attr_mask[0x15] = {0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F,
                                            0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F,
                                            0xEF, 0xFF, 0x3F, 0x0F, 0x0F};

// The derived fields of one register, worked out when it is written.
static void derive_write_kind(Vga& v) {
    const VgaDerived& d = v.derived;
    v.derived.set_reset_all_planes =
        d.write_mode == 0 && d.enable_set_reset == 0x0F && d.map_mask == 0x0F;
}

void vga_derive_seq(uint8_t index) {
    Vga& v = machine().vga;
    if (index == 2) {
        v.derived.map_mask = v.seq.data[2] & 0x0F;
        v.derived.map_mask_word = vga_plane_bytes(v.derived.map_mask);
        derive_write_kind(v);
    }
}

void vga_derive_gc(uint8_t index) {
    Vga& v = machine().vga;
    VgaDerived& d = v.derived;
    switch (index) {
    case 0:
        d.set_reset_word = vga_plane_bytes(v.gc.data[0]);
        break;
    case 1:
        d.enable_set_reset = v.gc.data[1] & 0x0F;
        d.enable_word = vga_plane_bytes(d.enable_set_reset);
        derive_write_kind(v);
        break;
    case 2: d.colour_compare = v.gc.data[2] & 0x0F; break;
    case 3:
        d.rotate = v.gc.data[3] & 7;
        d.function = (v.gc.data[3] >> 3) & 3;
        break;
    case 4: d.read_map = v.gc.data[4] & 3; break;
    case 5:
        d.write_mode = v.gc.data[5] & 3;
        d.read_mode = (v.gc.data[5] >> 3) & 1;
        derive_write_kind(v);
        break;
    case 7: d.colour_dont_care = v.gc.data[7] & 0x0F; break;
    case 8:
        d.bit_mask = v.gc.data[8];
        d.bit_mask_word = vga_each_plane(d.bit_mask);
        break;
    default: break;
    }
}

void vga_seq_write(uint8_t index, uint8_t value) {
    Vga& v = machine().vga;
    if (index >= sizeof seq_mask) return;
    v.seq.data[index] = value & seq_mask[index];
    vga_derive_seq(index);
    if (index == 4) video_window_update();
}

void vga_gc_write(uint8_t index, uint8_t value) {
    Vga& v = machine().vga;
    if (index >= sizeof gc_mask) return;
    v.gc.data[index] = value & gc_mask[index];
    vga_derive_gc(index);
    if (index == 6) video_window_update();
}

void vga_attr_write(uint8_t index, uint8_t value) {
    Vga& v = machine().vga;
    if (index >= sizeof attr_mask) return;
    v.attr.data[index] = value & attr_mask[index];
    video_changed();
}

void vga_dac_write(unsigned entry, uint8_t r, uint8_t g, uint8_t b) {
    Dac& d = machine().vga.dac;
    d.rgb[entry & 0xFF][0] = r & 0x3F;
    d.rgb[entry & 0xFF][1] = g & 0x3F;
    d.rgb[entry & 0xFF][2] = b & 0x3F;
    video_changed();
}

static void dac_data_write(Dac& d, uint8_t value) {
    d.rgb[d.write_index][d.component] = value & 0x3F;
    video_changed();
    if (++d.component == 3) {
        d.component = 0;
        d.write_index = uint8_t(d.write_index + 1);
    }
}

static uint8_t dac_data_read(Dac& d) {
    uint8_t value = d.rgb[d.read_index][d.component];
    if (++d.component == 3) {
        d.component = 0;
        d.read_index = uint8_t(d.read_index + 1);
    }
    return value;
}

static uint8_t indexed_read(const uint8_t* data, unsigned size, uint8_t index) {
    return index < size ? data[index] : 0xFF;
}

static bool vga_only() { return machine().config.adapter == Adapter::vga; }

void vga_port_out(uint16_t port, uint8_t value) {
    Vga& v = machine().vga;
    switch (port) {
    case 0x3C0:
        if (!v.attr.data_next) {
            v.attr.index = value & 0x3F;
        } else {
            vga_attr_write(v.attr.index & 0x1F, value);
        }
        v.attr.data_next = !v.attr.data_next;
        break;
    case 0x3C2: v.misc_output = value; break;
    case 0x3C4: v.seq.index = value; break;
    case 0x3C5: vga_seq_write(v.seq.index, value); break;
    case 0x3C6:
        if (vga_only()) {
            v.dac.pel_mask = value;
            video_changed();
        }
        break;
    case 0x3C7:
        if (vga_only()) {
            v.dac.read_index = value;
            v.dac.component = 0;
        }
        break;
    case 0x3C8:
        if (vga_only()) {
            v.dac.write_index = value;
            v.dac.component = 0;
        }
        break;
    case 0x3C9:
        if (vga_only()) dac_data_write(v.dac, value);
        break;
    case 0x3CE: v.gc.index = value; break;
    case 0x3CF: vga_gc_write(v.gc.index, value); break;
    case 0x3D4: v.crtc.index = value; break;
    case 0x3D5: crtc_data_write(v.crtc, value); break;
    default: break;
    }
}

uint8_t vga_port_in(uint16_t port) {
    Vga& v = machine().vga;
    switch (port) {
    case 0x3C0: return v.attr.index;
    case 0x3C1: return indexed_read(v.attr.data, sizeof v.attr.data, v.attr.index & 0x1F);
    case 0x3C2: return 0x00;
    case 0x3C4: return v.seq.index;
    case 0x3C5: return indexed_read(v.seq.data, sizeof v.seq.data, v.seq.index);
    case 0x3C6: return vga_only() ? v.dac.pel_mask : 0xFF;
    case 0x3C7: return vga_only() ? 0x00 : 0xFF;
    case 0x3C8: return vga_only() ? v.dac.write_index : 0xFF;
    case 0x3C9: return vga_only() ? dac_data_read(v.dac) : 0xFF;
    case 0x3CC: return v.misc_output;
    case 0x3CE: return v.gc.index;
    case 0x3CF: return indexed_read(v.gc.data, sizeof v.gc.data, v.gc.index);
    case 0x3D4: return v.crtc.index;
    case 0x3D5: return crtc_data_read(v.crtc);
    case 0x3DA:
        // Reading input status 1 resets the attribute flip-flop. The display
        // and vertical retrace bits toggle so that a wait for retrace ends.
        v.attr.data_next = false;
        v.status ^= 0x09;
        return v.status;
    default: return 0xFF;
    }
}

}  // namespace pc
