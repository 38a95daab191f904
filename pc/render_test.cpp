// The rendered frame: a known memory pattern in each mode gives the colours
// the adapter's monitor shows, and palette and DAC changes show.
#include <gtest/gtest.h>

#include <string>

#include "font/font8x12.h"
#include "pc/machine.h"

namespace {

using namespace pc;

// Puts the character at the even address and the attribute just above it, so text_cell reads them
// back as the low and high byte of one word. The address leaves out the page start, so it matches
// the cell shown only while the page shown begins at offset 0. Row 24, column 79 gives (24 * 80 +
// 79) * 2 = 3998.
void cell(unsigned row, unsigned col, uint8_t ch, uint8_t attr) {
    uint32_t base = machine_config().adapter == Adapter::hercules ? 0xB0000 : 0xB8000;
    uint32_t at = base + (row * 80 + col) * 2;
    mem_write(at, ch);
    mem_write(at + 1, attr);
}

// One pixel of a planar mode in a colour, through write mode 2 and the bit mask.
void planar_pixel(unsigned x, unsigned y, unsigned bytes_per_row, uint8_t colour) {
    // Eight pixels share one address, so x / 8 finds the byte and the bit mask below picks the
    // pixel within it.
    uint32_t at = 0xA0000 + y * bytes_per_row + x / 8;
    // The low byte of the word is the register index and the high byte its value: GC 5 becomes 2,
    // so each of the low four data bits fills a whole plane byte.
    port_out16(0x3CE, 0x0205);
    // For x = 3 the mask is 0x80 >> 3 = 0x10 and the word sent is 0x1008, which leaves one bit
    // open to the write.
    port_out16(0x3CE, uint16_t(0x08 | ((0x80 >> (x & 7)) << 8)));
    (void)mem_read(at);
    // The read before this write loads the latches with the byte's present planes, and the seven
    // masked-out bits are stored back from them. Without that read the neighbouring pixels would
    // take whatever the latches last held.
    mem_write(at, colour);
    // Back to write mode 0 and, on the next line, a full bit mask, so that later writes are not
    // taken as colours or cut to one pixel.
    port_out16(0x3CE, 0x0005);
    port_out16(0x3CE, 0xFF08);
}

// Follows the interleaved rows the renderer reads: for row 199, byte 79 the offset is 0x2000 + 99
// * 80 + 79 = 16191.
void cga_byte(unsigned y, unsigned x_byte, uint8_t value) {
    mem_write(0xB8000 + (y & 1) * 0x2000 + (y >> 1) * 80 + x_byte, value);
}

// One expected pixel: the adapter and mode to set, what to store there, the frame size that must
// result, and the colour at (x, y). The setup is a plain function pointer, so its lambdas cannot
// capture anything.
struct Case {
    const char* name;
    Adapter adapter;
    uint8_t mode;
    void (*setup)();
    unsigned width, height;
    unsigned x, y;
    uint32_t rgb;   // 0xRRGGBB
};

// The CGA pattern 0x1B is 00 01 10 11 in binary, so pixels 0 to 3 of its byte show colours 0 to 3.
// Text cases hold spaces where the background is wanted, and sample by cell: x = 8 is the first
// pixel of column 1, y = 12 the first line of row 1.
const Case cases[] = {
    // Text: background colours of blank cells.
    {"vga text red background", Adapter::vga, 3, [] { cell(0, 0, ' ', 0x40); }, 640, 300, 0, 0, 0xAA0000},
    {"vga text brown", Adapter::vga, 3, [] { cell(0, 1, ' ', 0x60); }, 640, 300, 8, 0, 0xAA5500},
    {"vga text blink bit is not background intensity", Adapter::vga, 3, [] { cell(1, 0, ' ', 0xC0); }, 640, 300, 0, 12, 0xAA0000},
    {"vga text palette change", Adapter::vga, 3, [] { cell(0, 0, ' ', 0x40); bios_set_palette_register(4, 0x3F); }, 640, 300, 7, 11, 0xFFFFFF},
    {"vga text dac change", Adapter::vga, 3,
     [] {
         static const uint8_t green[3] = {0, 63, 0};
         cell(0, 0, ' ', 0x40);
         // Attribute 0x40 has background 4, which the palette in force here leads to DAC entry 4.
         // The components have six bits, so 63 is full green.
         bios_set_dac_block(4, 1, green);
     },
     640, 300, 0, 0, 0x00FF00},
    {"ega text brown", Adapter::ega, 3, [] { cell(0, 0, ' ', 0x60); }, 640, 300, 0, 0, 0xAA5500},
    {"ega text palette change", Adapter::ega, 3, [] { cell(0, 0, ' ', 0x10); bios_set_palette_register(1, 0x39); }, 640, 300, 0, 0, 0x5555FF},
    {"cga text brown", Adapter::cga, 3, [] { cell(24, 79, ' ', 0x60); }, 640, 300, 639, 299, 0xAA5500},
    {"cga text light blue background", Adapter::cga, 3, [] { cell(0, 0, ' ', 0x90); port_out(0x3D8, 0x09); }, 640, 300, 0, 0, 0x5555FF},
    // Monochrome text attributes.
    {"mono reverse", Adapter::hercules, 7, [] { cell(0, 0, ' ', 0x70); }, 640, 300, 3, 3, 0xAAAAAA},
    {"mono underline", Adapter::hercules, 7, [] { cell(0, 0, ' ', 0x01); }, 640, 300, 3, 11, 0xAAAAAA},
    {"mono bright underline", Adapter::hercules, 7, [] { cell(0, 0, ' ', 0x09); }, 640, 300, 3, 11, 0xFFFFFF},
    {"mono underline only on its row", Adapter::hercules, 7, [] { cell(0, 0, ' ', 0x01); }, 640, 300, 3, 10, 0x000000},
    {"mono non-display", Adapter::hercules, 7, [] { cell(0, 0, 0xDB, 0x00); }, 640, 300, 3, 3, 0x000000},
    // CGA graphics in the BIOS colours: mode 4 palette 1 intensified, mode 6 white.
    {"cga 4 colour 0", Adapter::cga, 4, [] { cga_byte(0, 0, 0x1B); }, 320, 200, 0, 0, 0x000000},
    {"cga 4 colour 1", Adapter::cga, 4, [] { cga_byte(0, 0, 0x1B); }, 320, 200, 1, 0, 0x55FFFF},
    {"cga 4 colour 2", Adapter::cga, 4, [] { cga_byte(0, 0, 0x1B); }, 320, 200, 2, 0, 0xFF55FF},
    {"cga 4 colour 3 on an odd row", Adapter::cga, 4, [] { cga_byte(1, 0, 0x1B); }, 320, 200, 3, 1, 0xFFFFFF},
    {"cga 4 palette 0 low intensity", Adapter::cga, 4, [] { cga_byte(2, 1, 0x03); port_out(0x3D9, 0x00); }, 320, 200, 7, 2, 0xAA5500},
    {"cga 4 background colour", Adapter::cga, 4, [] { port_out(0x3D9, 0x31); }, 320, 200, 100, 100, 0x0000AA},
    {"cga 6 white", Adapter::cga, 6, [] { cga_byte(1, 0, 0x80); }, 640, 200, 0, 1, 0xFFFFFF},
    {"cga 6 black", Adapter::cga, 6, [] { cga_byte(1, 0, 0x80); }, 640, 200, 1, 1, 0x000000},
    {"ega 4 colour 1", Adapter::ega, 4, [] { cga_byte(0, 0, 0x1B); }, 320, 200, 1, 0, 0x55FFFF},
    {"vga 4 colour 2", Adapter::vga, 4, [] { cga_byte(0, 0, 0x1B); }, 320, 200, 2, 0, 0xFF55FF},
    {"vga 6 white", Adapter::vga, 6, [] { cga_byte(199, 79, 0x01); }, 640, 200, 639, 199, 0xFFFFFF},
    // EGA/VGA planar modes.
    {"ega 0d brown as a 200-line colour", Adapter::ega, 0x0D, [] { planar_pixel(3, 2, 40, 6); }, 320, 200, 3, 2, 0xAA5500},
    {"ega 0e light red", Adapter::ega, 0x0E, [] { planar_pixel(639, 199, 80, 12); }, 640, 200, 639, 199, 0xFF5555},
    {"ega 0d 200-line palette value 0x3f reads as white", Adapter::ega, 0x0D,
     [] { planar_pixel(0, 0, 40, 1); bios_set_palette_register(1, 0x3F); }, 320, 200, 0, 0, 0xFFFFFF},
    {"ega 10 colour 9", Adapter::ega, 0x10, [] { planar_pixel(10, 349, 80, 9); }, 640, 350, 10, 349, 0x5555FF},
    {"ega 10 palette 0x14 is brown", Adapter::ega, 0x10, [] { planar_pixel(0, 0, 80, 6); }, 640, 350, 0, 0, 0xAA5500},
    {"ega 9 colour 15", Adapter::ega, 9, [] { planar_pixel(5, 5, 80, 15); }, 640, 350, 5, 5, 0xFFFFFF},
    {"vga 12 colour 9", Adapter::vga, 0x12, [] { planar_pixel(1, 479, 80, 9); }, 640, 480, 1, 479, 0x5555FF},
    {"vga 12 neighbour untouched", Adapter::vga, 0x12, [] { planar_pixel(1, 479, 80, 9); }, 640, 480, 2, 479, 0x000000},
    {"vga 12 palette change", Adapter::vga, 0x12, [] { planar_pixel(0, 0, 80, 9); bios_set_palette_register(9, 0x04); }, 640, 480, 0, 0, 0xAA0000},
    {"vga 12 dac change", Adapter::vga, 0x12,
     [] {
         static const uint8_t dac[3] = {10, 20, 30};
         planar_pixel(0, 0, 80, 9);
         // Colour 9 reaches the DAC through the attribute palette as entry 0x39, not 9, so that is
         // the entry to change. The six-bit values 10, 20, 30 widen to 0x28, 0x51, 0x79.
         bios_set_dac_block(0x39, 1, dac);
     },
     640, 480, 0, 0, 0x285179},
    // 256 colours: the byte goes to the DAC.
    {"vga 13 default dac entry 1", Adapter::vga, 0x13, [] { mem_write(0xA0000 + 3 * 320 + 5, 1); }, 320, 200, 5, 3, 0x0000AA},
    {"vga 13 default grey ramp ends white", Adapter::vga, 0x13, [] { mem_write(0xA0000 + 199 * 320 + 319, 31); }, 320, 200, 319, 199, 0xFFFFFF},
    {"vga 13 dac change", Adapter::vga, 0x13,
     [] {
         static const uint8_t dac[3] = {63, 32, 0};
         mem_write(0xA0000, 0x80);
         // No attribute palette lies between here: the stored byte 0x80 is itself the DAC entry
         // number.
         bios_set_dac_block(0x80, 1, dac);
     },
     320, 200, 0, 0, 0xFF8200},
};

// Setup runs after the mode set, so its palette and port changes act on the state that the mode
// leaves.
TEST(Render, each_mode_shows_its_memory_in_the_monitor_colours) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        machine_reset(MachineConfig{c.adapter, 512});
        bios_set_mode(c.mode);
        c.setup();
        Frame f;
        render_frame(&f);
        // The size checks end the test on a mismatch, which keeps the pixel read below inside the
        // buffer; a wrong colour is only recorded and the loop goes on.
        ASSERT_EQ(f.width, c.width);
        ASSERT_EQ(f.height, c.height);
        ASSERT_EQ(f.rgb.size(), size_t(c.width) * c.height * 3);
        const uint8_t* p = f.rgb.data() + (size_t(c.y) * f.width + c.x) * 3;
        uint32_t got = uint32_t(p[0] << 16 | p[1] << 8 | p[2]);
        EXPECT_EQ(got, c.rgb) << std::hex << "got 0x" << got;
    }
}

// Attribute 0x1E is foreground 14 (0xFFFF55) on background 1 (0x0000AA). No mode is set, so the
// test also relies on the reset leaving a colour text mode.
TEST(Render, a_text_cell_draws_its_glyph_in_the_foreground_on_the_background) {
    machine_reset(MachineConfig{Adapter::vga, 512});
    cell(3, 2, 'A', 0x1E);
    Frame f;
    render_frame(&f);
    const uint8_t* glyph = font_glyph('A');
    for (unsigned r = 0; r < 12; ++r) {
        for (unsigned b = 0; b < 8; ++b) {
            const uint8_t* p = f.rgb.data() + ((3 * 12 + r) * 640 + 2 * 8 + b) * 3;
            bool on = (glyph[r] >> (7 - b)) & 1;
            uint32_t got = uint32_t(p[0] << 16 | p[1] << 8 | p[2]);
            EXPECT_EQ(got, on ? 0xFFFF55u : 0x0000AAu) << "row " << r << " bit " << b;
        }
    }
}

TEST(Render, text_cells_read_the_screen_and_blank_in_graphics) {
    machine_reset(MachineConfig{Adapter::cga, 512});
    cell(24, 79, 'z', 0x4F);
    uint16_t cells[25][80];
    text_cells(cells);
    EXPECT_EQ(cells[24][79], 0x4F00 | 'z');
    EXPECT_EQ(cells[0][0], 0x0720);
    // The cell stored above must now read as a blank, since graphics memory holds no characters.
    bios_set_mode(6);
    EXPECT_FALSE(screen_is_text());
    text_cells(cells);
    EXPECT_EQ(cells[24][79], 0x0720);
}

TEST(Render, video_memory_writes_and_palette_changes_bump_the_generation) {
    machine_reset(MachineConfig{Adapter::vga, 512});
    uint64_t g = video_generation();
    mem_write(0xB8000, 'a');
    // Only growth is checked, as the size of the step is not fixed.
    EXPECT_GT(video_generation(), g);
    g = video_generation();
    mem_write(0x1000, 1);   // conventional memory is not the screen
    EXPECT_EQ(video_generation(), g);
    // Selects DAC entry 0, then sends one of its three components; the check covers the two writes
    // together.
    port_out(0x3C8, 0);
    port_out(0x3C9, 1);
    EXPECT_GT(video_generation(), g);
}

}  // namespace
