// How the monitors turn colour numbers into light, and the default DAC the
// VGA BIOS loads, worked out from rules.
#pragma once

#include <cstdint>

namespace pc {

struct Rgb {
    uint8_t r, g, b;
};

// A 6-bit DAC component (0..63) on the 8-bit scale.
inline uint8_t dac_to_8(uint8_t v) { return uint8_t(((v & 0x3F) << 2) | ((v & 0x3F) >> 4)); }

// An EGA 6-bit colour on an enhanced display: r g b primary bits 2, 1, 0
// (0xAA each), secondary bits 5, 4, 3 (0x55 each).
Rgb ega_colour(uint8_t value);

// A palette value as a 200-line (CGA-type) monitor shows it: bits 0-2 blue,
// green, red, bit 4 intensity, and dark yellow shown as brown.
Rgb cga_monitor_colour(uint8_t value);

// One of the 16 RGBI colours of the CGA: bit 0 blue, 1 green, 2 red, 3 intensity.
Rgb rgbi_colour(uint8_t index);

// The default DAC: mode 0x13's 256 entries, and the first 64 entries the
// 16-colour modes load (EGA colours, or CGA-type colours in 200-line modes).
void default_dac_256(uint8_t rgb[256][3]);
void default_dac_ega64(uint8_t rgb[256][3]);
void default_dac_cga64(uint8_t rgb[256][3]);

}  // namespace pc
