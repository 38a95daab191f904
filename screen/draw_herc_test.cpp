// The Hercules layout at byte level, the switch into graphics and the CRT
// controller programming.
#include <gtest/gtest.h>

#include "screen/draw_test_util.h"

namespace {

using draw_test::Layout;

// Starts each fixture test on a fresh Hercules layout. The HercGraphics tests do without it
// because they start the adapter themselves and check the switch into graphics.
class Herc : public ::testing::Test {
protected:
    void SetUp() override { draw_test::start(Layout::herc); }
};

// Only the bits under 0x77 count and they must equal 0x70, so 0xF8 sets pixels while 0x77 clears
// them. Pixels 3 and 4 give the mask 0x18, and 0xE7 is its complement.
TEST_F(Herc, fill_sets_for_black_on_white_and_clears_otherwise) {
    const struct {
        int16_t attribute;
        bool set;
    } cases[] = {{0x70, true}, {0x78, true}, {0xF8, true}, {0xF0, true},
                 {0x07, false}, {0x20, false}, {0x77, false}, {0x00, false}};
    for (const auto& c : cases) {
        for (uint8_t old : {0x00, 0xFF, 0x81}) {
            poke_byte(0xB000, 0, old);
            poke_byte(0xB000, 1, old);
            herc_fill_rect(0, 1, 3, 2, c.attribute);
            const uint8_t expected = c.set ? uint8_t(old | 0x18) : uint8_t(old & 0xE7);
            EXPECT_EQ(peek_byte(0xB000, 0), expected) << c.attribute << " on " << int(old);
            EXPECT_EQ(peek_byte(0xB000, 1), old);
        }
    }
}

// Four banks of 0x2000 bytes, 90 bytes further on after the fourth.
TEST_F(Herc, rows_follow_the_four_bank_interleave_of_the_page) {
    // The bank is y % 4 and the offset is (y / 4) * 90: row 347 is in the fourth bank at 86 * 90.
    const struct {
        int page;
        int16_t y;
        uint16_t segment;
        uint16_t offset;
    } cases[] = {{0, 0, 0xB000, 0},  {0, 1, 0xB200, 0},   {0, 2, 0xB400, 0},
                 {0, 5, 0xB200, 90}, {0, 347, 0xB600, 86 * 90},
                 {1, 5, 0xBA00, 90}, {1, 3, 0xBE00, 0}};
    for (const auto& c : cases) {
        draw_test::start(Layout::herc);
        // The fill has no page argument; the bank table alone decides which page it draws on.
        herc_layout.bank_table = herc_bank_table[c.page];
        herc_fill_rect(c.y, 1, 0, 8, 0x70);
        EXPECT_EQ(peek_byte(c.segment, c.offset), 0xFF) << c.page << "," << c.y;
    }
}

// 0x0707 has equal bytes and draws nothing, while 0x74 has a high byte of 0 and draws. The second
// draw with 0x74 restores the byte, as XOR is its own inverse.
TEST_F(Herc, xor_draws_nothing_when_the_attribute_bytes_are_equal) {
    const uint8_t source[1] = {0xFF};
    for (int16_t attribute : {int16_t(0), int16_t(-1), int16_t(0x0707), int16_t(0x7070)}) {
        herc_xor_bitmap(source, 0, 1, 0, 1, attribute);
        EXPECT_EQ(peek_byte(0xB000, 0), 0x00) << attribute;
    }
    herc_xor_bitmap(source, 0, 1, 0, 1, 0x74);
    EXPECT_EQ(peek_byte(0xB000, 0), 0xFF);
    herc_xor_bitmap(source, 0, 1, 0, 1, 0x74);
    EXPECT_EQ(peek_byte(0xB000, 0), 0x00);
}

// 0xFF00 shifted right by 3 is 0x1FE0, so the low byte spills into byte 1. In the second draw
// 0x8100 becomes 0x1020, and its 0x10 joins the spilled 0xE0 to make 0xF0.
TEST_F(Herc, xor_carries_the_shifted_out_bits_into_one_extra_byte) {
    const uint8_t source[2] = {0xFF, 0x81};
    herc_xor_bitmap(source, 0, 1, 3, 1, 0x07);
    EXPECT_EQ(peek_byte(0xB000, 0), 0x1F);
    EXPECT_EQ(peek_byte(0xB000, 1), 0xE0);
    herc_xor_bitmap(source, 4, 1, 3, 2, 0x07);
    EXPECT_EQ(peek_byte(0xB000, 90), 0x1F);
    EXPECT_EQ(peek_byte(0xB000, 91), 0xF0);
    EXPECT_EQ(peek_byte(0xB000, 92), 0x20);
    EXPECT_EQ(peek_byte(0xB000, 93), 0x00);
}

// The shifted word is 0x07F8. Its 0xF8 would go to offset 90, which is the start of row 4 in the
// same bank, so it must be dropped.
TEST_F(Herc, xor_at_the_right_edge_leaves_the_row_four_rows_down_alone) {
    const uint8_t source[1] = {0xFF};
    herc_xor_bitmap(source, 0, 1, 717, 1, 0x07);   // byte 89, shift 5
    EXPECT_EQ(peek_byte(0xB000, 89), 0x07);
    EXPECT_EQ(peek_byte(0xB000, 90), 0x00);
}

TEST(HercGraphics, graphics_on_clears_the_page_and_programs_the_crtc) {
    for (int page : {0, 1}) {
        draw_test::start(pc::Adapter::hercules, 7);
        // The step of 0x1001 takes eight samples, two in each bank, at even and odd offsets in
        // turn, so both bytes of the fill word are covered.
        for (uint32_t a = 0; a < 0x8000; a += 0x1001) {
            pc::mem_write(0xB0000 + a, 0x55);
            pc::mem_write(0xB8000 + a, 0x55);
        }
        herc_graphics_on(page);
        const uint32_t shown = page == 1 ? 0xB8000 : 0xB0000;
        const uint32_t other = page == 1 ? 0xB0000 : 0xB8000;
        for (uint32_t a = 0; a < 0x8000; a += 0x1001) {
            EXPECT_EQ(pc::mem_read(shown + a), 0x00) << page << " " << a;
            EXPECT_EQ(pc::mem_read(other + a), 0x55) << page << " " << a;
        }
        for (uint8_t i = 0; i < 12; ++i) {
            // The data port reaches the register last selected through the index port, so the
            // index is written before each read.
            out_byte(0x3B4, i);
            EXPECT_EQ(in_byte(0x3B5), herc_graphics_crtc[i]) << int(i);
        }
    }
}

TEST(HercGraphics, load_crtc_stores_the_fill_word_and_stays_within_the_page) {
    draw_test::start(pc::Adapter::hercules, 7);
    pc::mem_write(0xB8000, 0x55);
    // The count is cut to 0x4000 words, so the last byte stored is 0x7FFF, the high half of a
    // word. Uncut, the fill would run on into page 1 at 0xB8000, where the 0x55 marker sits.
    herc_load_crtc(0x02, herc_graphics_crtc, 0xB000, 0x1234, 0xFFFF);
    EXPECT_EQ(peek_byte(0xB000, 0), 0x34);
    EXPECT_EQ(peek_byte(0xB000, 1), 0x12);
    EXPECT_EQ(peek_byte(0xB000, 0x7FFF), 0x12);
    EXPECT_EQ(pc::mem_read(0xB8000), 0x55);
}

}  // namespace
