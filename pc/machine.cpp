// The one machine object and its reset.
#include <cstring>

#include "pc/machine_state.h"
#include "pc/video_modes.h"

namespace pc {

Machine the_machine;

const char* adapter_name(Adapter a) {
    switch (a) {
    case Adapter::vga: return "vga";
    case Adapter::ega: return "ega";
    case Adapter::cga: return "cga";
    case Adapter::hercules: return "hercules";
    }
    return "vga";
}

bool adapter_from_name(const std::string& name, Adapter* out) {
    static constexpr Adapter all[] = {Adapter::vga, Adapter::ega, Adapter::cga, Adapter::hercules};
    for (Adapter a : all) {
        if (name == adapter_name(a)) {
            *out = a;
            return true;
        }
    }
    return false;
}

// The machine is one global object, zero when the process starts: the first
// reset need not clear its memory and planes again. Skipping those clears
// spares a run the page faults of 1.25 MB it may never use.
static bool never_reset = true;

void vga_reset() {
    Vga& v = machine().vga;
    v.seq = Sequencer{};
    v.gc = GraphicsController{};
    v.attr = AttributeController{};
    v.dac.write_index = 0;
    v.dac.read_index = 0;
    v.dac.component = 0;
    v.dac.pel_mask = 0xFF;
    std::memset(v.dac.rgb, 0, sizeof v.dac.rgb);
    v.crtc = Crtc{};
    v.misc_output = 0x63;
    v.status = 0;
    std::memset(v.latch, 0, sizeof v.latch);
    if (!never_reset) std::memset(v.plane_words, 0, sizeof v.plane_words);
    vga_derive();
}

void cga_reset() {
    Cga& c = machine().cga;
    c.mode = 0;
    c.colour = 0;
    c.status = 0;
    c.crtc = Crtc{};
}

void herc_reset() {
    Hercules& h = machine().herc;
    h.mode = 0;
    h.config = 0;
    h.status = 0;
    h.crtc = Crtc{};
}

// The parts of the BIOS data area that do not change with the mode.
static void bda_reset() {
    Machine& m = machine();
    Adapter a = m.config.adapter;
    // Equipment word bits 4-5: the initial video mode (00 EGA/VGA, 10 colour 80 columns, 11 monochrome).
    uint16_t equipment = a == Adapter::hercules ? 0x0030 : a == Adapter::cga ? 0x0020 : 0x0000;
    bda_set_word(0x10, uint16_t(equipment | 0x0001));
    bda_set_word(0x13, 640);   // conventional memory in KB
    // The EGA/VGA BIOS's video parameter save-pointer table (segment:offset):
    // its presence is what tells an EGA or VGA BIOS is there.
    if (ega_or_vga()) {
        bda_set_word(0xA8, 0x0100);
        bda_set_word(0xAA, 0xC000);
    }
}

void machine_reset(const MachineConfig& config) {
    Machine& m = machine();
    uint64_t generation = m.generation;
    m.config = config;
    if (!never_reset) std::memset(m.memory, 0, sizeof m.memory);
    vga_reset();
    cga_reset();
    herc_reset();
    keyboard_reset();
    speaker_reset();
    dos_files_reset();
    dos_run_reset();
    dos_faults_reset();
    dos_memory_reset();
    notice_reset();
    m.mode = 0xFF;
    bda_reset();
    video_window_update();
    video_set_mode(config.adapter == Adapter::hercules ? 7 : 3, false);
    m.generation = generation + 1;
    never_reset = false;
}

const MachineConfig& machine_config() { return machine().config; }

}  // namespace pc
