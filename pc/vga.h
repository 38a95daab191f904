// The steps of the EGA/VGA planar write path, each testable alone. A CPU
// write in write mode 0 goes: rotate -> set/reset per plane -> ALU with the
// latch -> bit mask against the latch -> stored in the planes the map mask
// enables. Write mode 1 stores the latches; write mode 2 takes the plane
// bits from the low four data bits; write mode 3 (VGA) uses the rotated data
// ANDed with the bit mask as mask and set/reset as the value.
#pragma once

#include <cstdint>

namespace pc {

// GC 3 data rotate: . . . f f r r r   r = rotate count, f = function
inline uint8_t vga_rotate(uint8_t value, unsigned count) {
    count &= 7;
    return count == 0 ? value : uint8_t((value >> count) | (value << (8 - count)));
}

// The plane's byte before the ALU: set/reset replaces the data for planes
// whose enable set/reset bit is on.
inline uint8_t vga_set_reset(uint8_t data, unsigned plane, uint8_t enable, const uint8_t set_reset[4]) {
    return (enable >> plane) & 1 ? set_reset[plane] : data;
}

enum : uint8_t { alu_replace = 0, alu_and = 1, alu_or = 2, alu_xor = 3 };

inline uint8_t vga_alu(uint8_t value, uint8_t latch, unsigned function) {
    switch (function & 3) {
    case alu_and: return uint8_t(value & latch);
    case alu_or: return uint8_t(value | latch);
    case alu_xor: return uint8_t(value ^ latch);
    default: return value;
    }
}

// Bits the mask clears come from the latch, so they keep what was read.
inline uint8_t vga_bit_mask(uint8_t value, uint8_t latch, uint8_t mask) {
    return uint8_t((value & mask) | (latch & ~mask));
}

}  // namespace pc
