// The video modes the adapters' BIOSes set, and what a mode set loads.
#pragma once

#include <cstdint>

#include "pc/machine.h"

namespace pc {

enum class ModeLayout : uint8_t {
    text,      // 80 × 25 cells of character and attribute
    cga4,      // 320 × 200, 2 bits per pixel, two banks at 0xB800
    cga2,      // 640 × 200, 1 bit per pixel, two banks at 0xB800
    planar,    // EGA/VGA four planes at 0xA000
    linear256, // one byte per pixel at 0xA000
};

struct ModeInfo {
    uint8_t mode;
    ModeLayout layout;
    uint16_t width, height;     // pixels (text: the rendered size)
    uint8_t columns;            // BIOS data area 0x4A
    uint16_t page_size;         // bytes, BIOS data area 0x4C
    bool low_lines;             // a 200-line mode: the EGA drives a CGA-type monitor
};

// The mode's description, or nullptr for a number no adapter here knows.
const ModeInfo* mode_info(uint8_t mode);
bool adapter_has_mode(Adapter adapter, uint8_t mode);

// The mode set proper; `trace_it` is off for the mode set of a reset.
void video_set_mode(uint8_t mode, bool trace_it);

}  // namespace pc
