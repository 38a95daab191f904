// The EGA/VGA planar write and read paths and their registers, through the
// bus: ports, memory writes and reads.
#include <gtest/gtest.h>

#include "pc/machine.h"
#include "pc/vga.h"

namespace {

using namespace pc;

constexpr uint32_t a000 = 0xA0000;

class Planar : public ::testing::Test {
protected:
    void SetUp() override {
        machine_reset(MachineConfig{Adapter::vga, 512});
        bios_set_mode(0x12);
    }
    static void gc(uint8_t index, uint8_t value) { port_out16(0x3CE, uint16_t(index | (value << 8))); }
    static void map_mask(uint8_t planes) { port_out16(0x3C4, uint16_t(0x02 | (planes << 8))); }
    // One plane's byte, read through read map select.
    static uint8_t plane(unsigned p, uint32_t offset) {
        gc(4, uint8_t(p));
        return mem_read(a000 + offset);
    }
    // Stores a byte into each plane at offset, one plane at a time.
    static void fill(uint32_t offset, uint8_t p0, uint8_t p1, uint8_t p2, uint8_t p3) {
        const uint8_t values[4] = {p0, p1, p2, p3};
        for (unsigned p = 0; p < 4; ++p) {
            map_mask(uint8_t(1 << p));
            mem_write(a000 + offset, values[p]);
        }
        map_mask(0x0F);
    }
};

TEST_F(Planar, set_reset_through_bit_mask_xors_into_the_latched_byte) {
    fill(10, 0xF0, 0x00, 0xFF, 0x0F);
    // The drawing sequence: colour 3 by set/reset on all planes, XOR, bit mask per byte.
    gc(0, 0x03);
    gc(5, 0x00);
    gc(3, 0x18);
    gc(1, 0x0F);
    gc(8, 0x3C);
    (void)mem_read(a000 + 10);   // loads the latches
    mem_write(a000 + 10, 0xFF);  // the data byte is replaced by set/reset
    EXPECT_EQ(plane(0, 10), 0xF0 ^ 0x3C);
    EXPECT_EQ(plane(1, 10), 0x00 ^ 0x3C);
    EXPECT_EQ(plane(2, 10), 0xFF);   // set/reset 0: XOR with 0 keeps the byte
    EXPECT_EQ(plane(3, 10), 0x0F);
}

TEST_F(Planar, xor_drawn_twice_leaves_the_planes_as_they_were) {
    fill(3, 0x12, 0x34, 0x56, 0x78);
    gc(0, 0x0A);
    gc(3, 0x18);
    gc(1, 0x0F);
    for (int pass = 0; pass < 2; ++pass) {
        gc(8, 0x81);
        (void)mem_read(a000 + 3);
        mem_write(a000 + 3, 0);
    }
    EXPECT_EQ(plane(0, 3), 0x12);
    EXPECT_EQ(plane(1, 3), 0x34);
    EXPECT_EQ(plane(2, 3), 0x56);
    EXPECT_EQ(plane(3, 3), 0x78);
}

TEST_F(Planar, map_mask_limits_the_planes_written) {
    map_mask(0x05);
    mem_write(a000 + 7, 0xA5);
    EXPECT_EQ(plane(0, 7), 0xA5);
    EXPECT_EQ(plane(1, 7), 0x00);
    EXPECT_EQ(plane(2, 7), 0xA5);
    EXPECT_EQ(plane(3, 7), 0x00);
}

TEST_F(Planar, bits_outside_the_bit_mask_keep_the_latched_value) {
    fill(0, 0xFF, 0xFF, 0xFF, 0xFF);
    fill(1, 0x00, 0x00, 0x00, 0x00);
    (void)mem_read(a000 + 0);   // latches all 0xFF
    gc(8, 0x0F);
    mem_write(a000 + 1, 0x00);  // high nibble from the latches, low nibble the data
    for (unsigned p = 0; p < 4; ++p) EXPECT_EQ(plane(p, 1), 0xF0) << "plane " << p;
}

TEST_F(Planar, write_mode_1_copies_the_latches_loaded_by_a_read) {
    fill(100, 0x11, 0x22, 0x44, 0x88);
    gc(5, 0x01);
    (void)mem_read(a000 + 100);
    mem_write(a000 + 200, 0x00);
    gc(5, 0x00);
    EXPECT_EQ(plane(0, 200), 0x11);
    EXPECT_EQ(plane(1, 200), 0x22);
    EXPECT_EQ(plane(2, 200), 0x44);
    EXPECT_EQ(plane(3, 200), 0x88);
}

TEST_F(Planar, write_mode_2_spreads_the_colour_bits_under_the_bit_mask) {
    fill(5, 0x00, 0xFF, 0x00, 0xFF);
    (void)mem_read(a000 + 5);
    gc(5, 0x02);
    gc(8, 0xF0);
    mem_write(a000 + 5, 0x05);   // colour 5: planes 0 and 2 set, 1 and 3 clear
    gc(5, 0x00);
    EXPECT_EQ(plane(0, 5), 0xF0);
    EXPECT_EQ(plane(1, 5), 0x0F);
    EXPECT_EQ(plane(2, 5), 0xF0);
    EXPECT_EQ(plane(3, 5), 0x0F);
}

TEST_F(Planar, rotate_applies_to_cpu_data_in_write_mode_0) {
    gc(3, 0x02);   // rotate right by 2, replace
    mem_write(a000 + 9, 0x03);
    EXPECT_EQ(plane(0, 9), 0xC0);
}

TEST_F(Planar, read_mode_1_compares_colours) {
    fill(4, 0xF0, 0xF0, 0x00, 0x00);   // left half colour 3, right half colour 0
    gc(2, 0x03);
    gc(7, 0x0F);
    gc(5, 0x08);
    EXPECT_EQ(mem_read(a000 + 4), 0xF0);
    gc(7, 0x00);   // no plane counts: everything matches
    EXPECT_EQ(mem_read(a000 + 4), 0xFF);
}

TEST(VgaSteps, rotate_turns_the_byte_right) {
    EXPECT_EQ(vga_rotate(0x81, 0), 0x81);
    EXPECT_EQ(vga_rotate(0x81, 1), 0xC0);
    EXPECT_EQ(vga_rotate(0x01, 7), 0x02);
}

TEST_F(Planar, the_alu_and_the_bit_mask_combine_the_data_with_each_planes_latch) {
    struct Case {
        uint8_t function;  // GC 3 bits 3-4
        uint8_t bit_mask;
        uint8_t expected[4];
    };
    // The data byte 0xF0 against the latches 0x3C, 0xC3, 0x00, 0xFF.
    const Case cases[] = {
        {alu_replace, 0xFF, {0xF0, 0xF0, 0xF0, 0xF0}},
        {alu_and, 0xFF, {0x30, 0xC0, 0x00, 0xF0}},
        {alu_or, 0xFF, {0xFC, 0xF3, 0xF0, 0xFF}},
        {alu_xor, 0xFF, {0xCC, 0x33, 0xF0, 0x0F}},
        // Bits the mask clears come from the latch.
        {alu_replace, 0x18, {0x34, 0xD3, 0x10, 0xF7}},
        {alu_xor, 0x18, {0x2C, 0xD3, 0x10, 0xEF}},
    };
    for (const Case& c : cases) {
        fill(20, 0x3C, 0xC3, 0x00, 0xFF);
        gc(3, uint8_t(c.function << 3));
        gc(8, c.bit_mask);
        (void)mem_read(a000 + 20);
        mem_write(a000 + 20, 0xF0);
        gc(3, 0x00);
        gc(8, 0xFF);
        for (unsigned p = 0; p < 4; ++p) {
            EXPECT_EQ(plane(p, 20), c.expected[p])
                << "function " << unsigned(c.function) << " mask " << unsigned(c.bit_mask)
                << " plane " << p;
        }
    }
}

TEST_F(Planar, set_reset_replaces_the_data_only_in_the_planes_it_is_enabled_for) {
    gc(0, 0x05);  // set/reset: planes 0 and 2 set, 1 and 3 reset
    gc(1, 0x03);  // enabled for planes 0 and 1
    mem_write(a000 + 30, 0x5A);
    EXPECT_EQ(plane(0, 30), 0xFF);
    EXPECT_EQ(plane(1, 30), 0x00);
    EXPECT_EQ(plane(2, 30), 0x5A);  // set, but not enabled: the data
    EXPECT_EQ(plane(3, 30), 0x5A);
}

TEST_F(Planar, registers_read_back_and_an_unknown_index_reads_ff) {
    gc(3, 0xFF);
    port_out(0x3CE, 3);
    EXPECT_EQ(port_in(0x3CF), 0x1F);   // rotate and function bits only
    port_out(0x3CE, 0x20);
    port_out(0x3CF, 0x55);              // ignored
    EXPECT_EQ(port_in(0x3CF), 0xFF);
    port_out(0x3C4, 0x09);
    EXPECT_EQ(port_in(0x3C5), 0xFF);
}

TEST_F(Planar, a_mode_set_resets_the_graphics_controller_and_map_mask) {
    gc(3, 0x18);
    gc(8, 0x0F);
    gc(1, 0x0F);
    map_mask(0x01);
    bios_set_mode(0x12);
    port_out(0x3CE, 3);
    EXPECT_EQ(port_in(0x3CF), 0x00);
    port_out(0x3CE, 8);
    EXPECT_EQ(port_in(0x3CF), 0xFF);
    port_out(0x3CE, 1);
    EXPECT_EQ(port_in(0x3CF), 0x00);
    port_out(0x3C4, 2);
    EXPECT_EQ(port_in(0x3C5), 0x0F);
}

TEST_F(Planar, dac_ports_write_and_read_entries_in_turn) {
    port_out(0x3C8, 7);
    const uint8_t values[6] = {1, 2, 3, 63, 64 + 5, 0};
    for (uint8_t v : values) port_out(0x3C9, v);
    port_out(0x3C7, 7);
    const uint8_t expected[6] = {1, 2, 3, 63, 5, 0};   // six bits kept
    for (uint8_t e : expected) EXPECT_EQ(port_in(0x3C9), e);
}

TEST_F(Planar, attribute_controller_takes_index_then_data_after_a_status_read) {
    (void)port_in(0x3DA);
    port_out(0x3C0, 0x05);
    port_out(0x3C0, 0x3F);   // palette register 5
    port_out(0x3C0, 0x26);
    port_out(0x3C0, 0x11);   // palette register 6
    port_out(0x3C0, 0x25);
    EXPECT_EQ(port_in(0x3C1), 0x3F);
    (void)port_in(0x3DA);    // back to the index, wherever the flip-flop stood
    port_out(0x3C0, 0x26);
    EXPECT_EQ(port_in(0x3C1), 0x11);
}

TEST(Mode13, bytes_are_pixels_at_a000) {
    machine_reset(MachineConfig{Adapter::vga, 512});
    bios_set_mode(0x13);
    for (uint32_t i = 0; i < 8; ++i) mem_write(0xA0000 + i, uint8_t(0x10 + i));
    for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(mem_read(0xA0000 + i), 0x10 + i);
    mem_write(0xA0000 + 64000 - 1, 0xEE);
    EXPECT_EQ(mem_read(0xA0000 + 64000 - 1), 0xEE);
}

}  // namespace
