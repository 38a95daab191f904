// The one machine object behind machine.h: memory, the adapter's register
// blocks, the keyboard queue, the speaker, the DOS tables. Only pc/ includes
// this header; everything else goes through machine.h.
#pragma once

#include <csignal>
#include <cstdint>
#include <cstdio>

#include "pc/machine.h"

namespace pc {

constexpr uint32_t memory_size = 0x100000;
constexpr uint32_t video_start = 0xA0000;
constexpr uint32_t video_end = 0xC0000;      // one past the video area
constexpr uint32_t plane_size = 0x10000;

// How the adapter answers the video area in the mode it is in. Worked out
// whenever a register that decides it is written (and on a mode set), so the
// memory path only reads these fields.
enum class VideoMap : uint8_t {
    none,      // nothing answers: reads 0xFF, writes are ignored
    plain,     // bytes kept as they are (text, CGA and Hercules memory)
    planar,    // EGA/VGA four planes through the graphics controller
    chain4,    // EGA/VGA 256-colour mode: byte i in plane i & 3 at i >> 2
};

struct VideoWindow {
    uint32_t start;   // first linear address answered
    uint32_t end;     // one past the last
    VideoMap map;
    uint32_t mirror;  // address bits cleared before the access (CGA's 16 KB mirror)
    // end - start when the window is planar, else 0: the bus tells the
    // planar accesses of the drawing routines by one comparison.
    uint32_t planar_length;
};

// EGA/VGA registers. Each block keeps its index and its data; a write goes
// through the block's write mask (bits the hardware does not have read 0).
struct Sequencer {
    uint8_t index;
    uint8_t data[5];
};

struct GraphicsController {
    uint8_t index;
    uint8_t data[9];
};

struct AttributeController {
    uint8_t index;        // bits 0-4 the register, bit 5 palette address source
    bool data_next;       // the 0x3C0 flip-flop: false = index comes next
    uint8_t data[0x15];   // 0-15 palette, 0x10 mode, 0x11 overscan, 0x12 plane enable, 0x13 pan, 0x14 colour select
};

struct Dac {
    uint8_t write_index;
    uint8_t read_index;
    uint8_t component;    // 0..2 within the entry being written or read
    uint8_t pel_mask;
    uint8_t rgb[256][3];  // 6-bit values
};

struct Crtc {
    uint8_t index;
    uint8_t data[0x19];
};

// The CRT controller's data port, the same on every adapter: the register
// the index names; an index past the registers kept is ignored on write and
// reads back as 0xFF.
inline void crtc_data_write(Crtc& c, uint8_t value) {
    if (c.index < sizeof c.data) c.data[c.index] = value;
}

inline uint8_t crtc_data_read(const Crtc& c) {
    return c.index < sizeof c.data ? c.data[c.index] : 0xFF;
}

// What the register writes work out for the memory path.
struct VgaDerived {
    uint8_t map_mask;         // sequencer 2, low four bits
    uint8_t enable_set_reset; // GC 1
    uint8_t rotate;           // GC 3 bits 0-2
    uint8_t function;         // GC 3 bits 3-4: 0 replace, 1 AND, 2 OR, 3 XOR
    uint8_t read_map;         // GC 4 bits 0-1
    uint8_t write_mode;       // GC 5 bits 0-1
    uint8_t read_mode;        // GC 5 bit 3
    uint8_t bit_mask;         // GC 8
    uint8_t colour_compare;   // GC 2
    uint8_t colour_dont_care; // GC 7
    // Write mode 0 with set/reset enabled for all four planes and all four
    // written, as the drawing routines fill and XOR: the data byte does not
    // matter and every plane is stored.
    bool set_reset_all_planes;
    // The same, one byte per plane in a 32-bit word (byte p for plane p),
    // for the write path to work out all four planes at once.
    uint32_t set_reset_word;  // GC 0
    uint32_t enable_word;     // GC 1
    uint32_t bit_mask_word;   // GC 8 in every byte
    uint32_t map_mask_word;   // SEQ 2: 0xFF in the bytes of the planes written
};

struct Vga {
    Sequencer seq;
    GraphicsController gc;
    AttributeController attr;
    Dac dac;
    Crtc crtc;
    uint8_t misc_output;
    uint8_t status;           // input status 1, its retrace bits toggle on each read
    uint8_t latch[4];
    VgaDerived derived;
    // The four planes side by side: byte p of word i is byte i of plane p.
    // A planar access reads or writes all four at once, and a column of
    // screen bytes touches one cache line per row instead of four.
    uint32_t plane_words[plane_size];
};

inline uint8_t vga_plane_byte(const Vga& v, unsigned plane, uint32_t offset) {
    return uint8_t(v.plane_words[offset] >> (8 * plane));
}

inline void vga_set_plane_byte(Vga& v, unsigned plane, uint32_t offset, uint8_t value) {
    const unsigned shift = 8 * plane;
    v.plane_words[offset] = (v.plane_words[offset] & ~(0xFFu << shift)) | uint32_t(value) << shift;
}

// CGA mode control (0x3D8) and colour select (0x3D9), and its CRTC.
struct Cga {
    uint8_t mode;
    uint8_t colour;
    uint8_t status;
    Crtc crtc;
};

// Hercules mode control (0x3B8), configuration switch (0x3BF), CRTC.
struct Hercules {
    uint8_t mode;
    uint8_t config;
    uint8_t status;
    Crtc crtc;
};

constexpr unsigned key_queue_size = 64;

struct Keyboard {
    Key queue[key_queue_size];
    unsigned head;
    unsigned count;
    uint8_t live_shift;
};

// Timer channel 2 and port 0x61.
struct Speaker {
    uint8_t control;          // last channel-2 control word written to 0x43
    uint16_t divisor;         // the channel-2 count (0 stands for 65536)
    bool high_byte_next;      // low byte / high byte order of port 0x42
    uint8_t port61;
    bool sounding;            // gate and speaker both on
    unsigned elapsed_ms;      // time the tone has sounded so far
};

constexpr unsigned dos_handle_count = 20;
constexpr unsigned dos_first_file_handle = 5;   // 0..4 are the standard devices

struct DosFiles {
    int fd[dos_handle_count];   // host descriptor, -1 when the handle is free
};

// What a run made that must not outlive it, read by signal handlers too:
// its own directory, kept as a descriptor of the directory it was made in
// and its name there, so that it is found whatever the current directory
// has become; and the program it started. The unique names come from a
// sequence: name n is worked out from seed + n.
struct DosRun {
    volatile sig_atomic_t made;  // the run has a directory of its own
    volatile sig_atomic_t parent_fd;
    char name[16];  // the directory's name in its parent
    uint64_t unique_seed;
    uint32_t unique_next;               // names of the sequence already tried
    volatile sig_atomic_t child;        // the started program (its process group), 0 none
    volatile sig_atomic_t interrupted;  // the signal that asked the run to end, 0 none
};

void dos_run_reset();
// Gives an open host descriptor a DOS handle; -1 (and the descriptor
// closed) when none is free or fd is negative.
int dos_take_handle(int fd);

// The fault plan in force and how far each entry has counted.
struct DosFaults {
    FaultPlan plan;
    uint32_t seen[fault_plan_size];   // operations each entry has counted
    bool disk_full;                   // a full-disk fault fired: writes write nothing
    unsigned fired;
    FaultFired fired_log[fault_plan_size];
};

void dos_faults_reset();

constexpr unsigned dos_block_count = 32;

struct DosBlock {
    uint16_t segment;
    uint16_t paragraphs;
};

struct DosMemory {
    uint16_t arena_start;       // first paragraph of the free region
    uint32_t arena_paragraphs;  // its size
    unsigned blocks;            // allocated blocks, sorted by segment
    DosBlock block[dos_block_count];
};

// The last notice the program showed (see program_notice); it stands until
// the program reads another key. Longer texts are cut to fit.
constexpr unsigned notice_size = 2048;

struct Notice {
    char text[notice_size];  // NUL-terminated
    bool standing;
};

struct Machine {
    MachineConfig config;
    uint8_t memory[memory_size];
    VideoWindow window;
    Vga vga;
    Cga cga;
    Hercules herc;
    Keyboard keys;
    Speaker speaker;
    DosFiles files;
    DosRun run;
    DosFaults faults;
    DosMemory dos_memory;
    Notice notice;
    uint8_t mode;               // the BIOS mode in force (also at 0x40:0x49)
    uint64_t generation;
};

// The one machine, reached inline: every memory and port access of the
// program goes through it.
extern Machine the_machine;
inline Machine& machine() { return the_machine; }

// The EGA and the VGA share their ports and their BIOS.
inline bool ega_or_vga() {
    const Adapter a = machine().config.adapter;
    return a == Adapter::ega || a == Adapter::vga;
}

// Resets of the blocks, called by machine_reset.
void vga_reset();
void cga_reset();
void herc_reset();
void keyboard_reset();
void speaker_reset();
void dos_files_reset();
void dos_memory_reset();
void notice_reset();

// Works out the video window from the adapter and its registers.
void video_window_update();

// EGA/VGA video memory and registers (vga.cpp, vga_ports.cpp).
// The planar and chain-4 memory paths are inline in vga.h.
void vga_derive();
// The derived fields of one register, after it was written.
void vga_derive_seq(uint8_t index);
void vga_derive_gc(uint8_t index);
void vga_attr_write(uint8_t index, uint8_t value);
void vga_dac_write(unsigned entry, uint8_t r, uint8_t g, uint8_t b);
void vga_seq_write(uint8_t index, uint8_t value);
void vga_gc_write(uint8_t index, uint8_t value);
uint8_t vga_port_in(uint16_t port);
void vga_port_out(uint16_t port, uint8_t value);

// CGA and Hercules ports (cga.cpp, hercules.cpp).
uint8_t cga_port_in(uint16_t port);
void cga_port_out(uint16_t port, uint8_t value);
uint8_t herc_port_in(uint16_t port);
void herc_port_out(uint16_t port, uint8_t value);
bool herc_graphics();             // the card shows graphics
bool herc_video_on();
uint32_t herc_page_base();        // linear address of the page shown

// Speaker ports (speaker.cpp).
uint8_t speaker_port_in(uint16_t port);
void speaker_port_out(uint16_t port, uint8_t value);

// BIOS data area helpers.
constexpr uint32_t bda = 0x400;
inline uint8_t bda_byte(unsigned offset) { return machine().memory[bda + offset]; }
inline void bda_set_byte(unsigned offset, uint8_t v) { machine().memory[bda + offset] = v; }
inline uint16_t bda_word(unsigned offset) {
    return uint16_t(bda_byte(offset) | (bda_byte(offset + 1) << 8));
}
inline void bda_set_word(unsigned offset, uint16_t v) {
    bda_set_byte(offset, uint8_t(v));
    bda_set_byte(offset + 1, uint8_t(v >> 8));
}

inline void video_changed() { ++machine().generation; }

}  // namespace pc
