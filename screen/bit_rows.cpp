// Bit-row operations on 1-bit-per-pixel images in memory, most significant
// bit leftmost.
#include "screen/draw.h"

namespace {

// What bit_run_setup keeps until the next setup.
struct BitRun {
    unsigned dst_byte;
    unsigned dst_shift;
    unsigned src_byte;
    unsigned src_shift;
    int count;
    uint16_t last_mask;   // the bits of the last, partial byte, in the high byte
};

BitRun bit_run{0, 0, 0, 0, 0, 0};

}  // namespace

void bit_run_setup(int16_t dst_bit, int16_t src_bit, int16_t count) {
    const uint16_t dst = uint16_t(dst_bit), src = uint16_t(src_bit);
    bit_run.dst_byte = dst >> 3;
    bit_run.dst_shift = dst & 7;
    bit_run.src_byte = src >> 3;
    bit_run.src_shift = src & 7;
    bit_run.count = count;
    bit_run.last_mask = uint16_t(uint8_t(~(0xFF >> (count & 7))) << 8);
}

// Eight bits a step: two source bytes are lined up at the source shift, cut
// to the bits still wanted, and moved to the destination shift, which may
// spread them over two destination bytes. A count of 0 or less sets nothing.
void bit_run_or(uint8_t* dst, const uint8_t* src) {
    uint8_t* d = dst + bit_run.dst_byte;
    const uint8_t* s = src + bit_run.src_byte;
    for (int remaining = bit_run.count; remaining > 0; remaining -= 8, ++d, ++s) {
        const uint16_t mask = remaining < 8 ? bit_run.last_mask : uint16_t(0xFF00);
        uint16_t w = uint16_t(((s[0] << 8) | s[1]) << bit_run.src_shift);
        w = uint16_t((w & mask) >> bit_run.dst_shift);
        d[0] = uint8_t(d[0] | (w >> 8));
        d[1] = uint8_t(d[1] | (w & 0xFF));
    }
}

void invert_rows(uint8_t* buffer, int16_t rows, int16_t width_bits) {
    if (buffer == nullptr || width_bits <= 0) {
        return;
    }
    const int whole = width_bits >> 3;
    const int rest = width_bits & 7;
    const uint8_t mask = uint8_t(~(0xFF >> rest));
    uint8_t* p = buffer;
    for (int r = 0; r < rows; ++r) {
        for (int i = 0; i < whole; ++i, ++p) {
            *p = uint8_t(~*p);
        }
        if (rest != 0) {
            *p = uint8_t(~*p & mask);
            ++p;
        }
    }
}
