// Mode sets per adapter, the BIOS data area, and the video BIOS services.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pc/machine.h"

namespace {

using namespace pc;

// The BIOS data area begins at address 0x400, so the offsets used below count from there.
uint8_t bda8(unsigned offset) { return mem_read(0x400 + offset); }
uint16_t bda16(unsigned offset) { return uint16_t(bda8(offset) | (bda8(offset + 1) << 8)); }
uint32_t bda32(unsigned offset) { return bda16(offset) | (uint32_t(bda16(offset + 2)) << 16); }

TEST(Reset, each_adapter_fills_the_bios_data_area_as_its_bios_does) {
    struct Case {
        Adapter adapter;
        uint8_t mode;
        uint16_t crtc;
        bool save_table;
        bool display_combination;
    };
    const Case cases[] = {
        {Adapter::vga, 3, 0x3D4, true, true},
        {Adapter::ega, 3, 0x3D4, true, false},
        {Adapter::cga, 3, 0x3D4, false, false},
        {Adapter::hercules, 7, 0x3B4, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(adapter_name(c.adapter));
        machine_reset(MachineConfig{c.adapter, 512});
        EXPECT_EQ(bios_get_mode(), c.mode);
        EXPECT_EQ(bda8(0x49), c.mode);
        EXPECT_EQ(bda16(0x4A), 80);
        EXPECT_EQ(bda8(0x62), 0);
        // The word at 0x63 is the CRTC's base port, 0x3D4 for colour and 0x3B4 for monochrome.
        EXPECT_EQ(bda16(0x63), c.crtc);
        // The pointer at 0xA8 leads to the save table of an EGA or VGA BIOS; it is checked only
        // for being nonzero, not for where it leads.
        EXPECT_EQ(bda32(0xA8) != 0, c.save_table);
        EXPECT_EQ(bios_display_combination(), c.display_combination);
        EXPECT_TRUE(screen_is_text());
        EXPECT_EQ(screen_is_monochrome(), c.adapter == Adapter::hercules);
    }
}

// Tries ten modes on every adapter, each after a fresh reset, so that no earlier mode set affects
// the outcome. Mode 7 on the VGA, for example, must leave mode 3 in place.
TEST(ModeSet, each_adapter_sets_only_its_own_modes) {
    const uint8_t all[] = {3, 4, 6, 7, 9, 0x0D, 0x0E, 0x10, 0x12, 0x13};
    struct Case {
        Adapter adapter;
        std::vector<uint8_t> modes;
    };
    const Case cases[] = {
        {Adapter::cga, {3, 4, 6}},
        {Adapter::hercules, {7}},
        {Adapter::ega, {3, 4, 6, 9, 0x0D, 0x0E, 0x10}},
        {Adapter::vga, {3, 4, 6, 9, 0x0D, 0x0E, 0x10, 0x12, 0x13}},
    };
    for (const Case& c : cases) {
        for (uint8_t mode : all) {
            SCOPED_TRACE(std::string(adapter_name(c.adapter)) + " mode " + std::to_string(mode));
            machine_reset(MachineConfig{c.adapter, 512});
            // Read back rather than assumed, because the Hercules starts in mode 7 and the others
            // in mode 3.
            uint8_t start = bios_get_mode();
            bios_set_mode(mode);
            bool has = std::find(c.modes.begin(), c.modes.end(), mode) != c.modes.end();
            EXPECT_EQ(bios_get_mode(), has ? mode : start);
        }
    }
}

TEST(ModeSet, a_mode_the_adapter_lacks_leaves_the_screen_as_it_was) {
    machine_reset(MachineConfig{Adapter::cga, 512});
    mem_write(0xB8000, 'X');
    mem_write(0xB8001, 0x1E);
    // Taken after the two writes, so that an equal value later shows the refused mode set itself
    // changed nothing.
    uint64_t generation = video_generation();
    bios_set_mode(0x13);
    EXPECT_EQ(bios_get_mode(), 3);
    EXPECT_EQ(mem_read(0xB8000), 'X');
    EXPECT_EQ(mem_read(0xB8001), 0x1E);
    EXPECT_EQ(video_generation(), generation);
    EXPECT_TRUE(screen_is_text());
}

TEST(ModeSet, clears_video_memory_and_sets_columns_and_page) {
    struct Case {
        Adapter adapter;
        uint8_t mode;
        uint16_t columns;
        uint32_t probe;      // an address the mode's memory answers
        uint8_t cleared;     // what the mode set leaves there
    };
    // Text modes are cleared to spaces (0x20) at even addresses and attribute 0x07 at odd ones,
    // graphics modes to 0. The probe 0xBA000 lies in the second CGA bank, which holds the odd
    // rows, so clearing the first bank alone would not pass.
    const Case cases[] = {
        {Adapter::vga, 3, 80, 0xB8000, 0x20},
        {Adapter::vga, 3, 80, 0xB8001, 0x07},
        {Adapter::vga, 0x13, 40, 0xA0000, 0x00},
        {Adapter::vga, 0x12, 80, 0xA0000, 0x00},
        {Adapter::ega, 0x0D, 40, 0xA0000, 0x00},
        {Adapter::ega, 0x10, 80, 0xA0000, 0x00},
        {Adapter::cga, 4, 40, 0xB8000, 0x00},
        {Adapter::cga, 6, 80, 0xBA000, 0x00},
        {Adapter::hercules, 7, 80, 0xB0000, 0x20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(adapter_name(c.adapter)) + " mode " + std::to_string(c.mode));
        machine_reset(MachineConfig{c.adapter, 512});
        // The mode is set twice: the first call makes the probe address answer, then the probe
        // byte and the active page at 0x62 are spoiled, and the second call must put both back.
        bios_set_mode(c.mode);
        mem_write(c.probe, 0x5A);
        mem_write(0x400 + 0x62, 3);
        uint64_t generation = video_generation();
        bios_set_mode(c.mode);
        EXPECT_GT(video_generation(), generation);
        EXPECT_EQ(mem_read(c.probe), c.cleared);
        EXPECT_EQ(bda8(0x49), c.mode);
        EXPECT_EQ(bda16(0x4A), c.columns);
        EXPECT_EQ(bda8(0x62), 0);
    }
}

TEST(ModeSet, memory_the_adapter_does_not_answer_reads_ff) {
    struct Case {
        Adapter adapter;
        uint8_t mode;
        uint32_t address;
    };
    const Case cases[] = {
        {Adapter::cga, 3, 0xA0000},
        {Adapter::cga, 3, 0xB0000},
        {Adapter::hercules, 7, 0xA0000},
        {Adapter::vga, 3, 0xA0000},
        {Adapter::vga, 0x12, 0xB8000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(adapter_name(c.adapter)) + " " + std::to_string(c.address));
        machine_reset(MachineConfig{c.adapter, 512});
        bios_set_mode(c.mode);
        // The write comes first to show that nothing is stored there: memory that answered would
        // give back 0x12.
        mem_write(c.address, 0x12);
        EXPECT_EQ(mem_read(c.address), 0xFF);
    }
}

// The card has 16 KB, so its window repeats every 0x4000 bytes: 0xBC010 - 0x4000 = 0xB8010.
TEST(ModeSet, cga_memory_repeats_at_bc00) {
    machine_reset(MachineConfig{Adapter::cga, 512});
    mem_write(0xBC010, 0x77);
    EXPECT_EQ(mem_read(0xB8010), 0x77);
}

TEST(ModeSet, hercules_graphics_through_its_ports_shows_the_selected_page) {
    machine_reset(MachineConfig{Adapter::hercules, 512});
    // Bit 0 of the configuration switch allows graphics and bit 1 allows the second page at
    // 0xB8000; page 1 needs both.
    port_out(0x3BF, 0x03);
    port_out(0x3B8, 0x82 + 8);   // graphics, page 1, video on
    EXPECT_FALSE(screen_is_text());
    // Rows are spread over four banks of 0x2000 bytes, row r at 0x2000 * (r % 4) + 90 * (r / 4),
    // so row 1 opens the second bank. Bit 0x80 is the leftmost pixel of the byte.
    mem_write(0xB8000 + 0x2000 * 1 + 90 * 0, 0x80);   // row 1, pixel 0 of page 1
    Frame f;
    render_frame(&f);
    ASSERT_EQ(f.width, 720u);
    ASSERT_EQ(f.height, 348u);
    // The frame holds three bytes per pixel, row by row. The pixels above and to the right must
    // stay black, which catches a wrong bank or a wrong bit order.
    EXPECT_EQ(f.rgb[(1 * 720 + 0) * 3], 0xFF);
    EXPECT_EQ(f.rgb[(0 * 720 + 0) * 3], 0x00);
    EXPECT_EQ(f.rgb[(1 * 720 + 1) * 3], 0x00);
}

TEST(ModeSet, hercules_graphics_needs_the_configuration_switch) {
    machine_reset(MachineConfig{Adapter::hercules, 512});
    port_out(0x3BF, 0x00);
    port_out(0x3B8, 0x0A);
    EXPECT_TRUE(screen_is_text());
    // The mode byte sent to 0x3B8 is not repeated: allowing graphics afterwards is enough for the
    // earlier value to take effect.
    port_out(0x3BF, 0x01);
    EXPECT_FALSE(screen_is_text());
    // Port 0x3B4 selects the CRTC register that 0x3B5 then writes and reads.
    port_out(0x3B4, 0x01);
    port_out(0x3B5, 0x2D);
    EXPECT_EQ(port_in(0x3B5), 0x2D);
    bios_set_mode(7);
    EXPECT_TRUE(screen_is_text());
}

TEST(BiosVideo, write_char_attr_repeats_at_the_cursor_and_leaves_it) {
    machine_reset(MachineConfig{Adapter::vga, 512});
    bios_set_cursor_position(0, 2, 78);
    bios_write_char_attr(0, 'Q', 0x1F, 3);
    // Row 2, column 78 is cell 238, so the three copies fill columns 78 and 79 and run on into
    // column 0 of row 3.
    const uint32_t at = 0xB8000 + (2 * 80 + 78) * 2;
    for (unsigned i = 0; i < 3; ++i) {
        EXPECT_EQ(mem_read(at + 2 * i), 'Q');
        EXPECT_EQ(mem_read(at + 2 * i + 1), 0x1F);
    }
    EXPECT_EQ(mem_read(at + 6), ' ');
    uint16_t shape = 0, position = 0;
    bios_get_cursor(0, &shape, &position);
    EXPECT_EQ(position, (2 << 8) | 78);
    // 0x0607 is the shape the reset leaves; writing characters must not alter it.
    EXPECT_EQ(shape, 0x0607);
}

TEST(BiosVideo, write_char_attr_stops_at_the_end_of_the_page) {
    machine_reset(MachineConfig{Adapter::hercules, 512});
    // Cell 24 * 80 + 79 = 1999 is the last of the page's 2000, so the count of 500 is cut to 1.
    bios_set_cursor_position(0, 24, 79);
    bios_write_char_attr(0, 'Z', 0x70, 500);
    EXPECT_EQ(mem_read(0xB0000 + 1999 * 2), 'Z');
    EXPECT_EQ(mem_read(0xB0000 + 2000 * 2), 0x20);
}

TEST(BiosVideo, cursor_shape_and_positions_are_kept_per_page) {
    machine_reset(MachineConfig{Adapter::vga, 512});
    bios_set_cursor_shape(0x3000);
    bios_set_cursor_position(1, 5, 6);
    uint16_t shape = 0, position = 0;
    bios_get_cursor(1, &shape, &position);
    // The shape is one word shared by the pages, while each page has its own position: row 5 in
    // the high byte and column 6 in the low byte give 0x0506.
    EXPECT_EQ(shape, 0x3000);
    EXPECT_EQ(position, 0x0506);
    bios_get_cursor(0, &shape, &position);
    EXPECT_EQ(position, 0);
}

TEST(BiosVideo, palette_and_dac_services_exist_only_where_the_bios_has_them) {
    const uint8_t red[3] = {63, 0, 0};
    struct Case {
        Adapter adapter;
        bool palette, dac;
    };
    const Case cases[] = {
        {Adapter::vga, true, true},
        {Adapter::ega, true, false},
        {Adapter::cga, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(adapter_name(c.adapter));
        machine_reset(MachineConfig{c.adapter, 512});
        // A rising generation is the sign that a service did something; it is read again before
        // the DAC call so that the palette write does not count for it.
        uint64_t g = video_generation();
        bios_set_palette_register(1, 0x3F);
        EXPECT_EQ(video_generation() > g, c.palette);
        g = video_generation();
        // The count of 5 is cut to 256 - 255 = 1, so only the three bytes of red are read; without
        // the cut the call would read past the array.
        bios_set_dac_block(255, 5, red);   // only entry 255 is there
        EXPECT_EQ(video_generation() > g, c.dac);
    }
}

}  // namespace
