// The steps of the EGA/VGA planar write path, each testable alone. A CPU
// write in write mode 0 goes: rotate -> set/reset per plane -> ALU with the
// latch -> bit mask against the latch -> stored in the planes the map mask
// enables. Write mode 1 stores the latches; write mode 2 takes the plane
// bits from the low four data bits; write mode 3 (VGA) uses the rotated data
// ANDed with the bit mask as mask and set/reset as the value.
//
// The whole path is inline here, so that the bus (memory.cpp) runs it
// without a call for every byte a drawing routine touches.
#pragma once

#include <cstdint>
#include <cstring>

#include "pc/machine_state.h"

namespace pc {

// GC 3 data rotate: . . . f f r r r   r = rotate count, f = function
inline uint8_t vga_rotate(uint8_t value, unsigned count) {
    count &= 7;
    return count == 0 ? value : uint8_t((value >> count) | (value << (8 - count)));
}

// Read mode 1: a bit is set where the pixel's colour matches the compare
// colour in every plane that counts (the planes' bytes as latched, byte p of
// the word for plane p).
inline uint8_t vga_colour_compare_byte(const VgaDerived& d, uint32_t latched) {
    uint8_t result = 0xFF;
    for (unsigned p = 0; p < 4; ++p) {
        if (!((d.colour_dont_care >> p) & 1)) continue;
        uint8_t want = (d.colour_compare >> p) & 1 ? 0xFF : 0x00;
        result &= uint8_t(~(uint8_t(latched >> (8 * p)) ^ want));
    }
    return result;
}

// The byte a read gives from the planes' word it latched.
inline uint8_t vga_read_value(const VgaDerived& d, uint32_t latched) {
    if (d.read_mode == 1) return vga_colour_compare_byte(d, latched);
    return uint8_t(latched >> (8 * d.read_map));
}

// Every read loads the four latches. They are stored as one word, which the
// next write loads as one word again.
inline uint8_t vga_planar_read(Vga& v, uint32_t offset) {
    const uint32_t word = v.plane_words[offset];
    std::memcpy(v.latch, &word, 4);
    return vga_read_value(v.derived, word);
}

// Each byte of a 32-bit word stands for one plane (byte p for plane p), so a
// write works out all four planes at once: set/reset, the ALU with the
// latch, the bit mask and the map mask each act on the whole word.
inline uint32_t vga_each_plane(uint8_t value) { return uint32_t(value) * 0x01010101u; }

// Bit p of a plane mask set gives byte p of the word as 0xFF.
inline uint32_t vga_plane_bytes(unsigned planes) {
    // Bit p moved to bit 8p, then each such bit widened to its byte.
    const uint32_t spread = (planes & 1u) | (planes & 2u) << 7 | (planes & 4u) << 14 |
                            (planes & 8u) << 21;
    return spread * 0xFFu;
}

// GC 3 function: the ALU that combines the value with the latch.
enum : uint8_t { alu_replace = 0, alu_and = 1, alu_or = 2, alu_xor = 3 };

inline uint32_t vga_alu_word(uint32_t value, uint32_t latch, unsigned function) {
    switch (function & 3) {
    case alu_and: return value & latch;
    case alu_or: return value | latch;
    case alu_xor: return value ^ latch;
    default: return value;
    }
}

// What a write of data makes of the four planes' bytes from the latches,
// before the map mask picks the planes that store it.
inline uint32_t vga_write_value(const VgaDerived& d, uint32_t latch, uint8_t data) {
    const uint32_t mask = d.bit_mask_word;
    if (d.set_reset_all_planes) {
        return (vga_alu_word(d.set_reset_word, latch, d.function) & mask) | (latch & ~mask);
    }
    switch (d.write_mode) {
    case 1: return latch;
    case 2:
        return (vga_alu_word(vga_plane_bytes(data), latch, d.function) & mask) | (latch & ~mask);
    case 3: {
        const uint32_t rotated = vga_each_plane(uint8_t(vga_rotate(data, d.rotate) & d.bit_mask));
        return (vga_alu_word(d.set_reset_word, latch, d.function) & rotated) | (latch & ~rotated);
    }
    default: {
        const uint32_t value = (d.set_reset_word & d.enable_word) |
                               (vga_each_plane(vga_rotate(data, d.rotate)) & ~d.enable_word);
        return (vga_alu_word(value, latch, d.function) & mask) | (latch & ~mask);
    }
    }
}

inline void vga_planar_write(Vga& v, uint32_t offset, uint8_t data) {
    const VgaDerived& d = v.derived;
    uint32_t latch = 0;
    std::memcpy(&latch, v.latch, 4);
    const uint32_t result = vga_write_value(d, latch, data);
    // Set/reset in every plane writes every plane.
    if (d.set_reset_all_planes) {
        v.plane_words[offset] = result;
        return;
    }
    v.plane_words[offset] = (v.plane_words[offset] & ~d.map_mask_word) | (result & d.map_mask_word);
}

// GC 8, the bit mask, as the drawing routines write it before every byte:
// the register and its derived state at once (its write mask is 0xFF).
inline void vga_bit_mask_write(Vga& v, uint8_t value) {
    v.gc.data[8] = value;
    v.derived.bit_mask = value;
    v.derived.bit_mask_word = vga_each_plane(value);
}

// Chain 4 (mode 0x13): the low two address bits pick the plane, the rest the
// byte within it. The planar map is answered by vga_planar_read and
// vga_planar_write directly.
inline uint8_t vga_chain4_read(uint32_t offset) {
    offset &= 0xFFFF;
    return vga_plane_byte(machine().vga, offset & 3, offset >> 2);
}

inline void vga_chain4_write(uint32_t offset, uint8_t value) {
    Vga& v = machine().vga;
    offset &= 0xFFFF;
    if ((v.derived.map_mask >> (offset & 3)) & 1)
        vga_set_plane_byte(v, offset & 3, offset >> 2, value);
}

}  // namespace pc
