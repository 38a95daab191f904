// The bus's runs of accesses against the byte accesses they stand for: the
// same run taken one byte at a time and in one call must leave the whole
// machine the same, memory, planes, latches, registers and the video
// generation alike.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "pc/machine_state.h"

namespace {

using namespace pc;

// Whole machines, kept apart from the one the bus works on.
Machine before, by_bytes;

void gc(uint8_t index, uint8_t value) {
    port_out16(0x3CE, uint16_t(index | (value << 8)));
}
void seq(uint8_t index, uint8_t value) {
    port_out16(0x3C4, uint16_t(index | (value << 8)));
}

// Memory and planes filled with a pattern that differs from byte to byte and
// plane to plane, so a byte taken from the wrong place shows.
void scramble_contents() {
    Machine& m = machine();
    uint32_t state = 12345;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state;
    };
    for (uint32_t& w : m.vga.plane_words)
        w = next();
    for (uint32_t i = 0; i < memory_size; ++i)
        m.memory[i] = uint8_t(next() >> 24);
}

struct AddressRun {
    uint32_t start, stride;
    unsigned count;
    uint8_t value;
};

struct RunCase {
    const char* what;
    Adapter adapter;
    uint8_t mode;
    void (*registers)();
    AddressRun run;
};

void no_registers() {}

// The drawing routines' XOR: set/reset on all planes, XOR, a bit mask.
void planar_xor() {
    gc(0, 0x0A);
    gc(5, 0x00);
    gc(3, 0x18);
    gc(1, 0x0F);
    gc(8, 0x3C);
}

// Set/reset on all planes through AND and through OR.
void planar_and() {
    planar_xor();
    gc(3, 0x08);
}

void planar_or() {
    planar_xor();
    gc(3, 0x10);
}

// The drawing routines' fill: set/reset on all planes, replace.
void planar_fill() {
    gc(0, 0x05);
    gc(5, 0x00);
    gc(3, 0x00);
    gc(1, 0x0F);
    gc(8, 0xFF);
}

// The data byte counts: rotated, set/reset on two planes, OR, two planes written.
void planar_rotate_or() {
    gc(3, 0x10 | 3);
    gc(1, 0x05);
    gc(0, 0x04);
    gc(8, 0xF0);
    seq(2, 0x06);
}

// Write mode 2 after read mode 1: the byte written back is the colour compare.
void planar_compare_mode_2() {
    gc(5, 0x08 | 2);
    gc(2, 0x03);
    gc(7, 0x0B);
    gc(8, 0x81);
}

void chain4_two_planes() {
    seq(2, 0x05);
}

// Memory map 0: the planes answer 128 KB from 0xA0000, the second 64 KB
// again the first.
void planar_xor_128k() {
    planar_xor();
    gc(6, 0x01);
}

const RunCase cases[] = {
    {"planar XOR, a column of a 640-pixel screen",
     Adapter::vga,
     0x12,
     planar_xor,
     {0xA0000 + 7, 80, 461, 0}},
    {"planar XOR, a row", Adapter::vga, 0x12, planar_xor, {0xA0000 + 80 * 3, 1, 79, 0}},
    {"planar AND, a column", Adapter::vga, 0x12, planar_and, {0xA0000 + 11, 80, 100, 0}},
    {"planar OR, a row", Adapter::vga, 0x12, planar_or, {0xA0000 + 400, 1, 80, 0}},
    {"planar fill, a row", Adapter::vga, 0x12, planar_fill, {0xA0000 + 160, 1, 80, 0x00}},
    {"planar, rotated data ORed into two planes",
     Adapter::vga,
     0x12,
     planar_rotate_or,
     {0xA0000 + 5, 3, 500, 0x96}},
    {"planar, write mode 2 after a colour compare",
     Adapter::vga,
     0x12,
     planar_compare_mode_2,
     {0xA0000 + 9, 81, 300, 0x0D}},
    {"EGA planar XOR", Adapter::ega, 0x10, planar_xor, {0xA0000 + 1, 80, 350, 0}},
    {"out of the planar window into memory no one answers",
     Adapter::vga,
     0x12,
     planar_xor,
     {0xAFF00, 64, 12, 0x55}},
    {"from conventional memory into the planar window",
     Adapter::vga,
     0x12,
     planar_xor,
     {0x9FFF0, 4, 20, 0xA5}},
    {"round the top of the 1 MB space", Adapter::vga, 0x12, planar_xor, {0xFFFF8, 4, 6, 0x11}},
    {"planar XOR across the 64 KB of the planes in a 128 KB window",
     Adapter::vga,
     0x12,
     planar_xor_128k,
     {0xA0000 + 0xFF00, 0x40, 12, 0}},
    {"chain-4 with two planes written",
     Adapter::vga,
     0x13,
     chain4_two_planes,
     {0xA0000 + 2, 320, 200, 0x3C}},
    {"CGA memory and its mirror",
     Adapter::cga,
     0x06,
     no_registers,
     {0xB8000 + 40, 0x1000, 12, 0xF0}},
    {"Hercules pages", Adapter::hercules, 0x07, no_registers, {0xB0000 + 3, 0x2000, 8, 0x81}},
    {"an empty run", Adapter::vga, 0x12, planar_xor, {0xA0000, 80, 0, 0xFF}},
};

void set_up(const RunCase& c) {
    machine_reset(MachineConfig{c.adapter, 512});
    bios_set_mode(c.mode);
    scramble_contents();
    c.registers();
    // Latches loaded from somewhere else than the run, as a drawing before it
    // would leave them, and the graphics controller's index at another
    // register than the bit mask.
    if (c.adapter == Adapter::vga || c.adapter == Adapter::ega) {
        (void)mem_read(0xA0000 + 1234);
        port_out(0x3CE, 0x05);
    }
    std::memcpy(&before, &machine(), sizeof(Machine));
}

// Which fields differ, for the message of a failure.
std::string where_they_differ(const Machine& a, const Machine& b) {
    std::string out;
    if (std::memcmp(a.memory, b.memory, sizeof a.memory) != 0) out += " memory";
    if (std::memcmp(a.vga.plane_words, b.vga.plane_words, sizeof a.vga.plane_words) != 0)
        out += " planes";
    if (std::memcmp(a.vga.latch, b.vga.latch, sizeof a.vga.latch) != 0) out += " latches";
    if (std::memcmp(&a.vga.gc, &b.vga.gc, sizeof a.vga.gc) != 0) out += " graphics controller";
    if (std::memcmp(&a.vga.seq, &b.vga.seq, sizeof a.vga.seq) != 0) out += " sequencer";
    if (a.generation != b.generation) out += " generation";
    return out.empty() ? " elsewhere" : out;
}

TEST(BusRuns, a_run_leaves_the_machine_as_its_byte_accesses_do) {
    for (const RunCase& c : cases) {
        const AddressRun& r = c.run;
        set_up(c);
        for (unsigned i = 0; i < r.count; ++i)
            mem_write((r.start + i * r.stride) & 0xFFFFF, r.value);
        std::memcpy(&by_bytes, &machine(), sizeof(Machine));
        std::memcpy(&machine(), &before, sizeof(Machine));
        mem_write_run(r.start, r.stride, r.value, r.count);
        EXPECT_EQ(std::memcmp(&machine(), &by_bytes, sizeof(Machine)), 0)
            << "write run, " << c.what << ":" << where_they_differ(machine(), by_bytes);

        set_up(c);
        for (unsigned i = 0; i < r.count; ++i) {
            const uint32_t address = (r.start + i * r.stride) & 0xFFFFF;
            mem_write(address, mem_read(address));
        }
        std::memcpy(&by_bytes, &machine(), sizeof(Machine));
        std::memcpy(&machine(), &before, sizeof(Machine));
        mem_rewrite_run(r.start, r.stride, r.count);
        EXPECT_EQ(std::memcmp(&machine(), &by_bytes, sizeof(Machine)), 0)
            << "rewrite run, " << c.what << ":" << where_they_differ(machine(), by_bytes);

        // A bit mask of its own for each byte, 0 and 0xFF among them.
        std::vector<uint16_t> words(r.count);
        for (unsigned i = 0; i < r.count; ++i)
            words[i] = uint16_t(8 | (i % 5 == 0   ? 0
                                     : i % 7 == 0 ? 0xFF
                                                  : (r.value + 37 * i) & 0xFF)
                                        << 8);
        set_up(c);
        for (unsigned i = 0; i < r.count; ++i) {
            const uint32_t address = (r.start + i * r.stride) & 0xFFFFF;
            port_out16(0x3CE, words[i]);
            mem_write(address, mem_read(address));
        }
        std::memcpy(&by_bytes, &machine(), sizeof(Machine));
        std::memcpy(&machine(), &before, sizeof(Machine));
        port_rewrite_run(0x3CE, words.data(), r.start, r.stride, r.count);
        EXPECT_EQ(std::memcmp(&machine(), &by_bytes, sizeof(Machine)), 0)
            << "masked rewrite run, " << c.what << ":" << where_they_differ(machine(), by_bytes);
    }
}

TEST(BusRuns, words_for_other_registers_take_effect_from_the_byte_they_come_before) {
    const struct {
        const char* what;
        uint16_t port;
        std::vector<uint16_t> words;
    } cases[] = {
        // The memory map changed to 0xB8000 on the third byte: the bytes from
        // there on fall outside the window.
        {"the memory map", 0x3CE, {0xFF08, 0x0F08, 0x0D06, 0xFF08, 0x3C08}},
        {"the set/reset colour", 0x3CE, {0xFF08, 0x0500, 0x0F08, 0x0C00, 0xF008}},
        {"the function", 0x3CE, {0xFF08, 0x0003, 0xF008, 0x1803, 0x0F08}},
        {"the sequencer's map mask", 0x3C4, {0x0302, 0x0102, 0x0F02, 0x0402}},
    };
    const RunCase xor_column = {"", Adapter::vga, 0x12, planar_xor, {0xA0000 + 3, 80, 0, 0}};
    for (const auto& c : cases) {
        const unsigned count = unsigned(c.words.size());
        set_up(xor_column);
        for (unsigned i = 0; i < count; ++i) {
            const uint32_t address = 0xA0000 + 3 + i * 80;
            port_out16(c.port, c.words[i]);
            mem_write(address, mem_read(address));
        }
        std::memcpy(&by_bytes, &machine(), sizeof(Machine));
        std::memcpy(&machine(), &before, sizeof(Machine));
        port_rewrite_run(c.port, c.words.data(), 0xA0000 + 3, 80, count);
        EXPECT_EQ(std::memcmp(&machine(), &by_bytes, sizeof(Machine)), 0)
            << c.what << ":" << where_they_differ(machine(), by_bytes);
        EXPECT_NE(std::memcmp(&machine(), &before, sizeof(Machine)), 0) << c.what;
    }
}

TEST(BusRuns, a_run_changes_what_its_bytes_change) {
    // The comparison above would also hold for runs that did nothing at all.
    for (const RunCase& c : cases) {
        const AddressRun& r = c.run;
        set_up(c);
        mem_write_run(r.start, r.stride, r.value, r.count);
        EXPECT_EQ(std::memcmp(&machine(), &before, sizeof(Machine)) == 0, r.count == 0) << c.what;
    }
    // The XOR of a column in the drawing set-up changes the masked bits of
    // each of its bytes in the planes whose set/reset colour bit is set.
    const RunCase& column = cases[0];
    set_up(column);
    mem_rewrite_run(column.run.start, column.run.stride, column.run.count);
    const Vga& was = before.vga;
    const Vga& now = machine().vga;
    for (unsigned i = 0; i < column.run.count; ++i) {
        const uint32_t offset = 7 + i * 80;
        EXPECT_EQ(now.plane_words[offset], was.plane_words[offset] ^ 0x3C003C00u) << i;
    }
    EXPECT_EQ(now.plane_words[8], was.plane_words[8]);
}

}  // namespace
