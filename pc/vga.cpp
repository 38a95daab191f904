// EGA/VGA video memory: the planar read and write paths and the registers'
// derived state.
//
// SEQ 2 map mask:        . . . . p p p p   planes written
// SEQ 4 memory mode:     . . . . c o . .   c = chain 4, o = odd/even off
// GC 0 set/reset:        . . . . p p p p
// GC 1 enable set/reset: . . . . p p p p
// GC 2 colour compare:   . . . . p p p p
// GC 3 data rotate:      . . . f f r r r   f = 0 replace, 1 AND, 2 OR, 3 XOR
// GC 4 read map select:  . . . . . . m m
// GC 5 mode:             . . . . r . w w   w = write mode 0..3, r = read mode
// GC 6 miscellaneous:    . . . . m m o g   m = memory map, g = graphics
// GC 7 colour don't care:. . . . p p p p
// GC 8 bit mask:         b b b b b b b b
#include "pc/machine_state.h"
#include "pc/vga.h"

namespace pc {

void vga_derive_seq(uint8_t index) {
    Vga& v = machine().vga;
    if (index == 2) v.derived.map_mask = v.seq.data[2] & 0x0F;
}

void vga_derive_gc(uint8_t index) {
    Vga& v = machine().vga;
    VgaDerived& d = v.derived;
    switch (index) {
    case 0:
        for (unsigned p = 0; p < 4; ++p) d.set_reset[p] = (v.gc.data[0] >> p) & 1 ? 0xFF : 0x00;
        break;
    case 1: d.enable_set_reset = v.gc.data[1] & 0x0F; break;
    case 2: d.colour_compare = v.gc.data[2] & 0x0F; break;
    case 3:
        d.rotate = v.gc.data[3] & 7;
        d.function = (v.gc.data[3] >> 3) & 3;
        break;
    case 4: d.read_map = v.gc.data[4] & 3; break;
    case 5:
        d.write_mode = v.gc.data[5] & 3;
        d.read_mode = (v.gc.data[5] >> 3) & 1;
        break;
    case 7: d.colour_dont_care = v.gc.data[7] & 0x0F; break;
    case 8: d.bit_mask = v.gc.data[8]; break;
    default: break;
    }
}

void vga_derive() {
    for (uint8_t i = 0; i < 5; ++i) vga_derive_seq(i);
    for (uint8_t i = 0; i < 9; ++i) vga_derive_gc(i);
}

// Read mode 1: a bit is set where the pixel's colour matches the compare
// colour in every plane that counts.
static uint8_t colour_compare_byte(const Vga& v) {
    uint8_t result = 0xFF;
    for (unsigned p = 0; p < 4; ++p) {
        if (!((v.derived.colour_dont_care >> p) & 1)) continue;
        uint8_t want = (v.derived.colour_compare >> p) & 1 ? 0xFF : 0x00;
        result &= uint8_t(~(v.latch[p] ^ want));
    }
    return result;
}

static uint8_t planar_read(Vga& v, uint32_t offset) {
    for (unsigned p = 0; p < 4; ++p) v.latch[p] = v.planes[p][offset];
    if (v.derived.read_mode == 1) return colour_compare_byte(v);
    return v.latch[v.derived.read_map];
}

// The byte that goes to plane p before the map mask decides whether it is
// stored.
static uint8_t planar_value(const Vga& v, unsigned p, uint8_t data) {
    const VgaDerived& d = v.derived;
    switch (d.write_mode) {
    case 1:
        return v.latch[p];
    case 2: {
        uint8_t value = (data >> p) & 1 ? 0xFF : 0x00;
        return vga_bit_mask(vga_alu(value, v.latch[p], d.function), v.latch[p], d.bit_mask);
    }
    case 3: {
        uint8_t mask = uint8_t(vga_rotate(data, d.rotate) & d.bit_mask);
        return vga_bit_mask(vga_alu(d.set_reset[p], v.latch[p], d.function), v.latch[p], mask);
    }
    default: {
        uint8_t value = vga_set_reset(vga_rotate(data, d.rotate), p, d.enable_set_reset, d.set_reset);
        return vga_bit_mask(vga_alu(value, v.latch[p], d.function), v.latch[p], d.bit_mask);
    }
    }
}

static void planar_write(Vga& v, uint32_t offset, uint8_t data) {
    for (unsigned p = 0; p < 4; ++p) {
        if ((v.derived.map_mask >> p) & 1) v.planes[p][offset] = planar_value(v, p, data);
    }
}

uint8_t vga_mem_read(uint32_t offset) {
    Machine& m = machine();
    if (m.window.map == VideoMap::chain4) {
        offset &= 0xFFFF;
        return m.vga.planes[offset & 3][offset >> 2];
    }
    return planar_read(m.vga, offset & 0xFFFF);
}

void vga_mem_write(uint32_t offset, uint8_t value) {
    Machine& m = machine();
    if (m.window.map == VideoMap::chain4) {
        offset &= 0xFFFF;
        if ((m.vga.derived.map_mask >> (offset & 3)) & 1) m.vga.planes[offset & 3][offset >> 2] = value;
        return;
    }
    planar_write(m.vga, offset & 0xFFFF, value);
}

}  // namespace pc
