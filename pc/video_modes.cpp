// Setting a video mode as the adapter's BIOS does: the registers of the
// mode, its default palette and DAC, cleared video memory and the BIOS data
// area.
#include <cstring>

#include "pc/colours.h"
#include "pc/machine_state.h"
#include "pc/video_modes.h"

namespace pc {

// Page sizes cover one screen, rounded up in some rows: mode 0x12 needs 640 × 480 / 8 = 0x9600
// exactly, while 0x0D needs 8000 bytes and lists 0x2000 (8192). A new row has no effect until
// adapter_has_mode accepts it, and on EGA/VGA it gets the default register set unless
// vga_mode_registers names it.
static constexpr ModeInfo modes[] = {
    {0x03, ModeLayout::text, 640, 300, 80, 0x1000, false},
    {0x04, ModeLayout::cga4, 320, 200, 40, 0x4000, true},
    {0x06, ModeLayout::cga2, 640, 200, 80, 0x4000, true},
    {0x07, ModeLayout::text, 640, 300, 80, 0x1000, false},
    {0x09, ModeLayout::planar, 640, 350, 80, 0x8000, false},
    {0x0D, ModeLayout::planar, 320, 200, 40, 0x2000, true},
    {0x0E, ModeLayout::planar, 640, 200, 80, 0x4000, true},
    {0x10, ModeLayout::planar, 640, 350, 80, 0x8000, false},
    {0x12, ModeLayout::planar, 640, 480, 80, 0x9600, false},
    {0x13, ModeLayout::linear256, 320, 200, 40, 0xFA00, true},
};

// The result points into the static table, so it stays valid and nobody frees it. Bit 7 must be
// stripped first: 0x92 matches no row, 0x12 does.
const ModeInfo* mode_info(uint8_t mode) {
    for (const ModeInfo& info : modes) {
        if (info.mode == mode) return &info;
    }
    return nullptr;
}

bool adapter_has_mode(Adapter adapter, uint8_t mode) {
    switch (adapter) {
    case Adapter::cga: return mode == 3 || mode == 4 || mode == 6;
    case Adapter::hercules: return mode == 7;
    case Adapter::ega: return mode == 3 || mode == 4 || mode == 6 || mode == 9 || mode == 0x0D || mode == 0x0E || mode == 0x10;
    case Adapter::vga:
        // VGA builds on the EGA list, so a mode added there becomes available on both.
        return adapter_has_mode(Adapter::ega, mode) || mode == 0x12 || mode == 0x13;
    }
    return false;
}

// ---- EGA/VGA register sets ---------------------------------------------------

struct VgaModeRegisters {
    // vga_load_mode copies as many bytes as the Vga register arrays hold, so seq and gc must not
    // be shorter than those.
    uint8_t seq[5];
    uint8_t gc[9];
    uint8_t attr_mode;
    const uint8_t* palette;
};

// The default palettes: 350- and 480-line modes use the 64-colour set
// (brown as 0x14, bright colours as 0x38..0x3F); the 200-line modes use the
// CGA-type values (intensity in bit 4).
static constexpr uint8_t palette_ega[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                            0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
static constexpr uint8_t palette_200[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                                            0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17};
// Mode 4: background black, then light cyan, light magenta and white, the
// colours the CGA BIOS gives the mode (palette 1, intensified).
static constexpr uint8_t palette_cga4[16] = {0x00, 0x13, 0x15, 0x17, 0x02, 0x04, 0x06, 0x07,
                                             0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17};
// Entries 1 to 15 are equal, so whichever nonzero index a pixel yields, it shows the same colour.
static constexpr uint8_t palette_cga2[16] = {0x00, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17,
                                             0x17, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17};
static constexpr uint8_t palette_identity[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

// Each set has write mode 0, set/reset off, no rotate and a bit mask of 0xFF, so after a mode set
// a CPU byte reaches the planes in the map mask (sequencer 2) unaltered. The result is never null.
static const VgaModeRegisters* vga_mode_registers(uint8_t mode) {
    //                                   sequencer 0..4                  graphics controller 0..8
    static constexpr VgaModeRegisters text{{0x03, 0x00, 0x03, 0x00, 0x02}, {0, 0, 0, 0, 0, 0x10, 0x0E, 0x00, 0xFF}, 0x08, palette_ega};
    static constexpr VgaModeRegisters cga4{{0x03, 0x09, 0x03, 0x00, 0x02}, {0, 0, 0, 0, 0, 0x30, 0x0F, 0x00, 0xFF}, 0x01, palette_cga4};
    static constexpr VgaModeRegisters cga2{{0x03, 0x01, 0x01, 0x00, 0x06}, {0, 0, 0, 0, 0, 0x00, 0x0D, 0x00, 0xFF}, 0x01, palette_cga2};
    static constexpr VgaModeRegisters low{{0x03, 0x09, 0x0F, 0x00, 0x06}, {0, 0, 0, 0, 0, 0x00, 0x05, 0x0F, 0xFF}, 0x01, palette_200};
    static constexpr VgaModeRegisters low640{{0x03, 0x01, 0x0F, 0x00, 0x06}, {0, 0, 0, 0, 0, 0x00, 0x05, 0x0F, 0xFF}, 0x01, palette_200};
    static constexpr VgaModeRegisters high{{0x03, 0x01, 0x0F, 0x00, 0x06}, {0, 0, 0, 0, 0, 0x00, 0x05, 0x0F, 0xFF}, 0x01, palette_ega};
    // Attribute mode 0x41 sets both the graphics bit and the 256-colour bit; the other graphics
    // sets have 0x01.
    static constexpr VgaModeRegisters linear{{0x03, 0x01, 0x0F, 0x00, 0x0E}, {0, 0, 0, 0, 0, 0x40, 0x05, 0x0F, 0xFF}, 0x41, palette_identity};
    switch (mode) {
    case 0x03: return &text;
    case 0x04: return &cga4;
    case 0x06: return &cga2;
    case 0x0D: return &low;
    case 0x0E: return &low640;
    case 0x13: return &linear;
    // Modes 0x09, 0x10 and 0x12 share this set. Their differing heights come from ModeInfo, not
    // from these registers.
    default: return &high;
    }
}

// Loads the register state directly instead of through the port functions, so the side effects of
// those writes have to be brought about here and in video_set_mode.
static void vga_load_mode(const ModeInfo& info, bool clear_planes) {
    Machine& m = machine();
    Vga& v = m.vga;
    const VgaModeRegisters& regs = *vga_mode_registers(info.mode);
    v.seq.index = 0;
    std::memcpy(v.seq.data, regs.seq, sizeof v.seq.data);
    v.gc.index = 0;
    std::memcpy(v.gc.data, regs.gc, sizeof v.gc.data);
    v.attr.index = 0x20;
    // The next write to 0x3C0 is then taken as an index, even if the program had left the
    // flip-flop waiting for data.
    v.attr.data_next = false;
    std::memcpy(v.attr.data, regs.palette, 16);
    v.attr.data[0x10] = regs.attr_mode;
    v.attr.data[0x11] = 0x00;
    v.attr.data[0x12] = 0x0F;
    v.attr.data[0x13] = 0x00;
    v.attr.data[0x14] = 0x00;
    std::memset(v.latch, 0, sizeof v.latch);
    if (m.config.adapter == Adapter::vga) {
        // Both steps work on the same table, so the order matters: the 200-line or EGA colours
        // must come second to take effect. Mode 0x13 has low_lines set too, but its layout keeps
        // it out of the second step.
        default_dac_256(v.dac.rgb);
        if (info.layout != ModeLayout::linear256) {
            if (info.low_lines) {
                default_dac_cga64(v.dac.rgb);
            } else {
                default_dac_ega64(v.dac.rgb);
            }
        }
        v.dac.pel_mask = 0xFF;
        v.dac.write_index = 0;
        v.dac.read_index = 0;
        v.dac.component = 0;
    }
    // The memcpy calls bypass vga_seq_write and vga_gc_write, which refresh the derived fields
    // register by register. Without this call, planar accesses would go on using the old map mask,
    // write mode and bit mask.
    vga_derive();
    // The planes are stored apart from machine memory, so clear_video_memory does not reach them.
    if (clear_planes) std::memset(v.plane_words, 0, sizeof v.plane_words);
}

// ---- CGA and Hercules ----------------------------------------------------------

static void cga_load_mode(uint8_t mode) {
    Cga& c = machine().cga;
    switch (mode) {
    case 0x04:
        c.mode = 0x2A;
        c.colour = 0x30;
        break;
    case 0x06:
        c.mode = 0x1E;
        c.colour = 0x3F;
        break;
    // On a CGA this is mode 3, the one left once adapter_has_mode has let through 3, 4 and 6.
    default:
        c.mode = 0x29;
        c.colour = 0x30;
        break;
    }
}

static void herc_load_text_mode() {
    // The monochrome 80 × 25 timing.
    static constexpr uint8_t crtc[16] = {0x61, 0x50, 0x52, 0x0F, 0x19, 0x06, 0x19, 0x19,
                                         0x02, 0x0D, 0x0B, 0x0C, 0x00, 0x00, 0x00, 0x00};
    Hercules& h = machine().herc;
    h.mode = 0x29;
    std::memcpy(h.crtc.data, crtc, sizeof crtc);
}

// ---- Memory and the BIOS data area ---------------------------------------------

static void fill_words(uint32_t start, uint32_t bytes, uint16_t word) {
    uint8_t* p = machine().memory + start;
    for (uint32_t i = 0; i + 1 < bytes; i += 2) {
        p[i] = uint8_t(word);
        p[i + 1] = uint8_t(word >> 8);
    }
}

static void clear_video_memory(const ModeInfo& info) {
    Machine& m = machine();
    bool text = info.layout == ModeLayout::text;
    // Zeroing comes first, because the text fills below then overwrite part of the same range with
    // blank cells.
    std::memset(m.memory + video_start, 0, video_end - video_start);
    switch (m.config.adapter) {
    case Adapter::cga:
        if (text) fill_words(0xB8000, 0x4000, 0x0720);
        break;
    case Adapter::hercules:
        // No layout test is needed, as this adapter has a text mode only.
        fill_words(0xB0000, 0x8000, 0x0720);
        break;
    case Adapter::ega:
    case Adapter::vga:
        if (text) fill_words(0xB8000, 0x8000, 0x0720);
        break;
    }
}

// Reads back the adapter's mode and colour values, so the registers must already be loaded.
static void bda_mode(const ModeInfo& info) {
    Machine& m = machine();
    bool mono = m.config.adapter == Adapter::hercules;
    bda_set_byte(0x49, info.mode);
    bda_set_word(0x4A, info.columns);
    bda_set_word(0x4C, info.page_size);
    bda_set_word(0x4E, 0);
    // One word per page for eight pages, 0x50 to 0x5F, putting each cursor at row 0, column 0.
    for (unsigned page = 0; page < 8; ++page) bda_set_word(0x50 + 2 * page, 0);
    bda_set_word(0x60, mono ? 0x0B0C : 0x0607);
    bda_set_byte(0x62, 0);
    bda_set_word(0x63, mono ? 0x3B4 : 0x3D4);
    bda_set_byte(0x65, mono ? m.herc.mode : m.cga.mode);
    bda_set_byte(0x66, m.cga.colour);
    if (m.config.adapter == Adapter::ega || m.config.adapter == Adapter::vga) {
        bda_set_byte(0x84, 24);
        bda_set_word(0x85, info.layout == ModeLayout::text ? (m.config.adapter == Adapter::vga ? 16 : 14) : 8);
    }
}

// A rejected mode returns before any machine state changes. Otherwise the order is registers,
// memory window, memory contents, BIOS data area, then the change notice once everything is in
// place.
void video_set_mode(uint8_t mode, bool trace_it) {
    Machine& m = machine();
    Adapter adapter = m.config.adapter;
    bool keep_memory = false;
    if (adapter == Adapter::ega || adapter == Adapter::vga) {
        // Bit 7 asks the EGA/VGA BIOS to leave video memory as it is.
        keep_memory = (mode & 0x80) != 0;
        // So 0x92 selects 0x12 with memory kept. On CGA and Hercules the bit stays in the number,
        // which then matches no mode.
        mode &= 0x7F;
    }
    const ModeInfo* info = mode_info(mode);
    if (info == nullptr || !adapter_has_mode(adapter, mode)) {
        if (trace_it) trace("mode 0x%02x not on %s", mode, adapter_name(adapter));
        return;
    }
    switch (adapter) {
    case Adapter::cga: cga_load_mode(mode); break;
    case Adapter::hercules: herc_load_text_mode(); break;
    case Adapter::ega:
    // The same flag guards the planes here and machine memory below, so both are kept or both
    // cleared.
    case Adapter::vga: vga_load_mode(*info, !keep_memory); break;
    }
    m.mode = mode;
    // A port write to sequencer 4 or graphics controller 6 makes this call itself; the direct
    // register load does not.
    video_window_update();
    if (!keep_memory) clear_video_memory(*info);
    bda_mode(*info);
    video_changed();
    if (trace_it) trace("mode 0x%02x", mode);
}

}  // namespace pc
