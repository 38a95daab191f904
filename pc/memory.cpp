// The 1 MB address space: conventional memory below 0xA0000, the video area
// answered by the adapter, nothing above it (no ROM is modelled).
#include <cstring>

#include "pc/machine_state.h"
#include "pc/vga.h"

namespace pc {

// GC 6 memory map: 0 = 0xA0000 for 128 KB, 1 = 0xA0000 for 64 KB,
// 2 = 0xB0000 for 32 KB, 3 = 0xB8000 for 32 KB.
static void vga_window(Machine& m) {
    static constexpr uint32_t starts[4] = {0xA0000, 0xA0000, 0xB0000, 0xB8000};
    static constexpr uint32_t ends[4] = {0xC0000, 0xB0000, 0xB8000, 0xC0000};
    unsigned select = (m.vga.gc.data[6] >> 2) & 3;
    bool graphics = (m.vga.gc.data[6] & 1) != 0;
    m.window.start = starts[select];
    m.window.end = ends[select];
    m.window.mirror = 0;
    if (graphics && select <= 1) {
        m.window.map = (m.vga.seq.data[4] & 0x08) ? VideoMap::chain4 : VideoMap::planar;
    } else {
        // Text and the CGA-compatible modes keep their bytes as the CPU
        // wrote them; the odd/even split over planes 0 and 1 is invisible.
        m.window.map = VideoMap::plain;
    }
}

void video_window_update() {
    Machine& m = machine();
    switch (m.config.adapter) {
    case Adapter::cga:
        // 16 KB at 0xB8000, answered again at 0xBC000 as the card decodes it.
        m.window = VideoWindow{0xB8000, 0xC0000, VideoMap::plain, 0x4000, 0};
        break;
    case Adapter::hercules:
        m.window = VideoWindow{0xB0000, 0xC0000, VideoMap::plain, 0, 0};
        break;
    case Adapter::ega:
    case Adapter::vga:
        vga_window(m);
        break;
    }
    m.window.planar_length = m.window.map == VideoMap::planar ? m.window.end - m.window.start : 0;
}

uint8_t mem_read(uint32_t address) {
    Machine& m = machine();
    address &= 0xFFFFF;
    const uint32_t planar = address - m.window.start;
    if (planar < m.window.planar_length) return vga_planar_read(m.vga, planar & 0xFFFF);
    if (address < video_start) return m.memory[address];
    if (address < m.window.start || address >= m.window.end) return 0xFF;
    switch (m.window.map) {
    case VideoMap::plain: return m.memory[address & ~m.window.mirror];
    case VideoMap::chain4: return vga_chain4_read(address - m.window.start);
    default: break;  // planar is answered above, none answers nothing
    }
    return 0xFF;
}

void mem_write(uint32_t address, uint8_t value) {
    Machine& m = machine();
    address &= 0xFFFFF;
    const uint32_t planar = address - m.window.start;
    if (planar < m.window.planar_length) {
        vga_planar_write(m.vga, planar & 0xFFFF, value);
        video_changed();
        return;
    }
    if (address < video_start) {
        m.memory[address] = value;
        return;
    }
    if (address < m.window.start || address >= m.window.end) return;
    switch (m.window.map) {
    case VideoMap::plain: m.memory[address & ~m.window.mirror] = value; break;
    case VideoMap::chain4: vga_chain4_write(address - m.window.start, value); break;
    default: return;  // planar is answered above, none answers nothing
    }
    video_changed();
}

void mem_read_block(uint32_t start, uint8_t* out, unsigned count) {
    start &= 0xFFFFF;
    if (count <= video_start && start <= video_start - count) {
        std::memcpy(out, machine().memory + start, count);
        return;
    }
    for (unsigned i = 0; i < count; ++i) out[i] = mem_read((start + i) & 0xFFFFF);
}

void mem_write_block(uint32_t start, const uint8_t* in, unsigned count) {
    start &= 0xFFFFF;
    if (count <= video_start && start <= video_start - count) {
        std::memcpy(machine().memory + start, in, count);
        return;
    }
    for (unsigned i = 0; i < count; ++i) mem_write((start + i) & 0xFFFFF, in[i]);
}

}  // namespace pc
