// Runs of bus accesses in one call: the same accesses in the same order as
// the byte accesses they stand for, with the same results. A run that lies
// wholly in the planar window is worked out here with the registers read
// once (no access of such a run writes a register but the bit mask, which
// the masked run follows itself); any other goes a byte at a time.
#include <algorithm>
#include <cstring>

#include "pc/machine_state.h"
#include "pc/vga.h"

namespace pc {

namespace {

// The offset in the planes of the run's first address when the whole run
// lies in the planar window.
bool planar_run(const Machine& m, uint32_t start, uint32_t stride, unsigned count,
                uint32_t* first) {
    if (count == 0) return false;
    const uint64_t last = uint64_t(start & 0xFFFFF) + uint64_t(count - 1) * stride;
    if (last > 0xFFFFF) return false;
    const uint32_t planar = (start & 0xFFFFF) - m.window.start;
    if (planar >= m.window.planar_length) return false;
    if (uint32_t(last) - m.window.start >= m.window.planar_length) return false;
    *first = planar;
    return true;
}

// The masked writes of the drawing routines' XOR: each word written to the
// graphics controller selects the bit mask.
bool bit_mask_words(uint16_t port, const uint16_t* words, unsigned count) {
    const Adapter a = machine().config.adapter;
    if (port != 0x3CE || (a != Adapter::vga && a != Adapter::ega)) return false;
    for (unsigned i = 0; i < count; ++i)
        if (uint8_t(words[i]) != 8) return false;
    return true;
}

// Set/reset in every plane through the function F, as the XOR of the
// drawing routines writes: each byte's planes take the function of the
// set/reset colour and the latched bytes where its bit mask (the high byte
// of its word) allows, the latched bytes elsewhere. Returns the last
// latched word.
template <unsigned F>
uint32_t set_reset_masked_run(uint32_t* planes, uint32_t offset, uint32_t stride,
                              const uint16_t* words, unsigned count, uint32_t set_reset) {
    uint32_t latch = 0;
    for (unsigned i = 0; i < count; ++i, offset += stride) {
        const uint32_t mask = vga_each_plane(uint8_t(words[i] >> 8));
        uint32_t& word = planes[offset & 0xFFFF];
        latch = word;
        word = (vga_alu_word(set_reset, latch, F) & mask) | (latch & ~mask);
    }
    return latch;
}

}  // namespace

void mem_write_run(uint32_t start, uint32_t stride, uint8_t value, unsigned count) {
    Machine& m = machine();
    uint32_t offset = 0;
    if (planar_run(m, start, stride, count, &offset)) {
        // Writes load no latches, so each byte of the run is given the same
        // planes' bytes.
        const VgaDerived d = m.vga.derived;
        uint32_t latch = 0;
        std::memcpy(&latch, m.vga.latch, 4);
        const uint32_t result = vga_write_value(d, latch, value);
        const uint32_t written = d.map_mask_word;
        uint32_t* planes = m.vga.plane_words;
        if (written == 0xFFFFFFFFu && stride == 1 && offset + count <= plane_size) {
            // A row of bytes in every plane: one repeated store.
            std::fill_n(planes + offset, count, result);
        } else {
            for (unsigned i = 0; i < count; ++i, offset += stride) {
                uint32_t& word = planes[offset & 0xFFFF];
                word = (word & ~written) | (result & written);
            }
        }
        m.generation += count;
        return;
    }
    uint32_t address = start & 0xFFFFF;
    for (unsigned i = 0; i < count; ++i, address = (address + stride) & 0xFFFFF)
        mem_write(address, value);
}

void mem_rewrite_run(uint32_t start, uint32_t stride, unsigned count) {
    Machine& m = machine();
    uint32_t offset = 0;
    if (planar_run(m, start, stride, count, &offset)) {
        const VgaDerived d = m.vga.derived;
        const uint32_t written = d.map_mask_word;
        uint32_t* planes = m.vga.plane_words;
        uint32_t latch = 0;
        for (unsigned i = 0; i < count; ++i, offset += stride) {
            uint32_t& word = planes[offset & 0xFFFF];
            latch = word;
            const uint32_t result = vga_write_value(d, latch, vga_read_value(d, latch));
            word = (latch & ~written) | (result & written);
        }
        std::memcpy(m.vga.latch, &latch, 4);
        m.generation += count;
        return;
    }
    uint32_t address = start & 0xFFFFF;
    for (unsigned i = 0; i < count; ++i, address = (address + stride) & 0xFFFFF)
        mem_write(address, mem_read(address));
}

void port_rewrite_run(uint16_t port, const uint16_t* words, uint32_t start, uint32_t stride,
                      unsigned count) {
    Machine& m = machine();
    uint32_t offset = 0;
    if (bit_mask_words(port, words, count) && planar_run(m, start, stride, count, &offset)) {
        Vga& v = m.vga;
        VgaDerived d = v.derived;
        uint32_t* planes = v.plane_words;
        uint32_t latch = 0;
        if (d.set_reset_all_planes) {
            const uint32_t sr = d.set_reset_word;
            switch (d.function) {
            case alu_and:
                latch = set_reset_masked_run<alu_and>(planes, offset, stride, words, count, sr);
                break;
            case alu_or:
                latch = set_reset_masked_run<alu_or>(planes, offset, stride, words, count, sr);
                break;
            case alu_xor:
                latch = set_reset_masked_run<alu_xor>(planes, offset, stride, words, count, sr);
                break;
            default:
                latch = set_reset_masked_run<alu_replace>(planes, offset, stride, words, count, sr);
                break;
            }
        } else {
            const uint32_t written = d.map_mask_word;
            for (unsigned i = 0; i < count; ++i, offset += stride) {
                const uint8_t mask = uint8_t(words[i] >> 8);
                d.bit_mask = mask;
                d.bit_mask_word = vga_each_plane(mask);
                uint32_t& word = planes[offset & 0xFFFF];
                latch = word;
                const uint32_t result = vga_write_value(d, latch, vga_read_value(d, latch));
                word = (latch & ~written) | (result & written);
            }
        }
        v.gc.index = 8;
        vga_bit_mask_write(v, uint8_t(words[count - 1] >> 8));
        std::memcpy(v.latch, &latch, 4);
        m.generation += count;
        return;
    }
    uint32_t address = start & 0xFFFFF;
    for (unsigned i = 0; i < count; ++i, address = (address + stride) & 0xFFFFF) {
        port_out16(port, words[i]);
        mem_write(address, mem_read(address));
    }
}

}  // namespace pc
