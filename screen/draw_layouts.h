// The graphics memory layouts the drawing routines read: one record per
// layout, and the segment tables of the interleaved banks.
#pragma once

#include <cstdint>

struct screen_layout {
    uint16_t height;   // pixel rows of the mode
    uint16_t width;    // pixels per row; the routines derive bytes per row from it
    uint16_t banks;    // interleaved banks or planes; informational
    // planar16 and linear256: the video segment.
    uint16_t segment;
    // cga4, cga2 and herc: the segments of the banks, bank 0 first.
    const uint16_t* bank_table;
};

// Page 0 and page 1 of the Hercules card: four banks of 0x2000 bytes each.
extern const uint16_t herc_bank_table[2][4];
// Even rows in the first bank, odd rows in the second.
extern const uint16_t cga_bank_table[2];

extern screen_layout herc_layout;
extern screen_layout cga4_layout;
extern screen_layout cga2_layout;
extern screen_layout planar16_layout;
extern screen_layout linear256_layout;

// Sets every layout record to its start contents: the fixed fields, the
// Hercules record on page 0, planar16 as 640 x 350 at 0xA000 and linear256
// as 320 x 200 at 0xA000. The display selection rewrites the variable fields
// when it selects a screen type.
void draw_layouts_reset();
