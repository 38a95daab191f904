/*
 * Defines the mutable layout records that the drawing routines consult, and the bank segments that
 * the CGA and Hercules records point to. draw_layouts_reset repeats the initial values, so a
 * change to one set must be made in both.
 */
#include "screen/draw_layouts.h"

const uint16_t herc_bank_table[2][4] = {
    {0xB000, 0xB200, 0xB400, 0xB600},
    {0xB800, 0xBA00, 0xBC00, 0xBE00},
};

const uint16_t cga_bank_table[2] = {0xB800, 0xBA00};

screen_layout herc_layout = {348, 720, 4, 0, herc_bank_table[0]};
screen_layout cga4_layout = {200, 320, 2, 0, cga_bank_table};
screen_layout cga2_layout = {200, 640, 2, 0, cga_bank_table};
screen_layout planar16_layout = {350, 640, 4, 0xA000, nullptr};
screen_layout linear256_layout = {200, 320, 1, 0xA000, nullptr};

void draw_layouts_reset() {
    herc_layout = {348, 720, 4, 0, herc_bank_table[0]};
    cga4_layout = {200, 320, 2, 0, cga_bank_table};
    cga2_layout = {200, 640, 2, 0, cga_bank_table};
    planar16_layout = {350, 640, 4, 0xA000, nullptr};
    linear256_layout = {200, 320, 1, 0xA000, nullptr};
}
