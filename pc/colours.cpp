#include "pc/colours.h"

namespace pc {

Rgb ega_colour(uint8_t value) {
    auto level = [value](unsigned primary, unsigned secondary) {
        return uint8_t(((value >> primary) & 1 ? 0xAA : 0) + ((value >> secondary) & 1 ? 0x55 : 0));
    };
    return Rgb{level(2, 5), level(1, 4), level(0, 3)};
}

// Shared by the CGA's RGBI colours and the EGA on a 200-line monitor: the
// intensity bit lifts all three guns, and the monitor turns dark yellow into
// brown by halving green.
static Rgb rgbi(bool red, bool green, bool blue, bool intensity) {
    uint8_t add = intensity ? 0x55 : 0;
    Rgb c{uint8_t((red ? 0xAA : 0) + add), uint8_t((green ? 0xAA : 0) + add), uint8_t((blue ? 0xAA : 0) + add)};
    if (red && green && !blue && !intensity) c.g = 0x55;
    return c;
}

Rgb cga_monitor_colour(uint8_t value) {
    return rgbi(value & 4, value & 2, value & 1, value & 0x10);
}

Rgb rgbi_colour(uint8_t index) {
    return rgbi(index & 4, index & 2, index & 1, index & 8);
}

static void set6(uint8_t rgb[3], unsigned r, unsigned g, unsigned b) {
    rgb[0] = uint8_t(r);
    rgb[1] = uint8_t(g);
    rgb[2] = uint8_t(b);
}

void default_dac_ega64(uint8_t rgb[256][3]) {
    for (unsigned i = 0; i < 64; ++i) {
        Rgb c = ega_colour(uint8_t(i));
        set6(rgb[i], c.r >> 2, c.g >> 2, c.b >> 2);
    }
}

void default_dac_cga64(uint8_t rgb[256][3]) {
    for (unsigned i = 0; i < 64; ++i) {
        Rgb c = cga_monitor_colour(uint8_t(i));
        set6(rgb[i], c.r >> 2, c.g >> 2, c.b >> 2);
    }
}

// One ring of 24 hues between a floor and a peak level: blue, magenta, red,
// yellow, green, cyan and back, each sixth in four steps.
static void hue_ring(uint8_t rgb[][3], unsigned low, unsigned high) {
    unsigned step[4];
    for (unsigned s = 0; s < 4; ++s) step[s] = low + (high - low) * s / 4;
    unsigned up[4], down[4];
    for (unsigned s = 0; s < 4; ++s) {
        up[s] = step[s];
        down[s] = s == 0 ? high : step[4 - s];
    }
    for (unsigned s = 0; s < 4; ++s) {
        set6(rgb[s], up[s], low, high);         // blue to magenta: red rises
        set6(rgb[4 + s], high, low, down[s]);   // magenta to red: blue falls
        set6(rgb[8 + s], high, up[s], low);     // red to yellow: green rises
        set6(rgb[12 + s], down[s], high, low);  // yellow to green: red falls
        set6(rgb[16 + s], low, high, up[s]);    // green to cyan: blue rises
        set6(rgb[20 + s], low, down[s], high);  // cyan to blue: green falls
    }
}

void default_dac_256(uint8_t rgb[256][3]) {
    // 0..15: the 16 CGA colours.
    for (unsigned i = 0; i < 16; ++i) {
        Rgb c = rgbi_colour(uint8_t(i));
        set6(rgb[i], c.r >> 2, c.g >> 2, c.b >> 2);
    }
    // 16..31: an even grey ramp from black to white.
    for (unsigned i = 0; i < 16; ++i) {
        unsigned v = (i * 63 + 7) / 15;
        set6(rgb[16 + i], v, v, v);
    }
    // 32..247: three brightness levels, each with three saturations of 24 hues.
    static constexpr unsigned peaks[3] = {63, 28, 16};
    unsigned entry = 32;
    for (unsigned peak : peaks) {
        const unsigned floors[3] = {0, peak / 2, peak * 3 / 4};
        for (unsigned floor : floors) {
            hue_ring(rgb + entry, floor, peak);
            entry += 24;
        }
    }
    // 248..255: black.
    for (; entry < 256; ++entry) set6(rgb[entry], 0, 0, 0);
}

}  // namespace pc
