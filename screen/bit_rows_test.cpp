/*
 * Checks the bit-run copy and the row inversion against worked bytes, and the copy also against a
 * slow bit-by-bit reference. A copy takes two calls: bit_run_setup stores offsets and count in
 * shared state, then bit_run_or applies them to the buffers it is given. Each case therefore calls
 * setup first, except where the test is about that state lasting.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "screen/draw.h"

namespace {

// Bit 0 is the leftmost: i = 10 reads byte 1, shifted right by 5.
int bit(const uint8_t* row, int i) { return (row[i >> 3] >> (7 - (i & 7))) & 1; }

TEST(BitRun, or_copies_count_bits_between_bit_offsets) {
    // In the 2, 3, 10 row, the first step ORs in 0x3F and 0xC0, and the second adds the last two
    // bits as 0x30, giving 0x3F, 0xF0.
    const struct {
        int16_t dst_bit, src_bit, count;
        uint8_t src[3];
        uint8_t dst_before[3];
        uint8_t dst_after[3];
    } cases[] = {
        {0, 0, 3, {0xFF, 0xFF, 0xFF}, {0, 0, 0}, {0xE0, 0x00, 0x00}},   // top 3 bits only
        {0, 4, 8, {0x0F, 0xF0, 0xFF}, {0, 0, 0}, {0xFF, 0x00, 0x00}},
        {4, 0, 8, {0xFF, 0x00, 0xFF}, {0, 0, 0}, {0x0F, 0xF0, 0x00}},
        {2, 3, 10, {0x1F, 0xFC, 0xFF}, {0, 0, 0}, {0x3F, 0xF0, 0x00}},
        {0, 0, 3, {0x00, 0x00, 0x00}, {0x81, 0x81, 0}, {0x81, 0x81, 0}},   // only sets
        {0, 0, 0, {0xFF, 0xFF, 0xFF}, {0, 0, 0}, {0, 0, 0}},
        {9, 0, 7, {0xFE, 0x00, 0x00}, {0, 0, 0}, {0x00, 0x7F, 0x00}},
    };
    for (const auto& c : cases) {
        uint8_t dst[3];
        std::memcpy(dst, c.dst_before, 3);
        bit_run_setup(c.dst_bit, c.src_bit, c.count);
        bit_run_or(dst, c.src);
        EXPECT_EQ(std::memcmp(dst, c.dst_after, 3), 0)
            << c.dst_bit << "," << c.src_bit << "," << c.count << ": " << int(dst[0]) << " "
            << int(dst[1]) << " " << int(dst[2]);
    }
}

// Against a bit-by-bit reference for every offset pair and many counts;
// the destination has the one spare byte callers leave.
TEST(BitRun, or_matches_a_bit_by_bit_copy) {
    // Twelve bytes leave room for the longest run: offset 7 with 64 bits takes eight steps, and
    // the last one touches bytes 7 and 8.
    uint8_t src[12];
    for (int i = 0; i < 12; ++i) src[i] = uint8_t(0x9D * (i + 1) ^ 0x5A);
    for (int dst_bit = 0; dst_bit < 8; ++dst_bit) {
        for (int src_bit = 0; src_bit < 8; ++src_bit) {
            for (int count = 1; count <= 64; ++count) {
                uint8_t dst[12] = {};
                bit_run_setup(int16_t(dst_bit), int16_t(src_bit), int16_t(count));
                bit_run_or(dst, src);
                // Runs end by bit 70, so checking 80 bits also catches stray bits written past the
                // end.
                for (int i = 0; i < 80; ++i) {
                    const int expected =
                        (i >= dst_bit && i < dst_bit + count) ? bit(src, src_bit + i - dst_bit) : 0;
                    ASSERT_EQ(bit(dst, i), expected)
                        << dst_bit << "," << src_bit << "," << count << " bit " << i;
                }
            }
        }
    }
}

TEST(BitRun, setup_stays_until_the_next_setup) {
    const uint8_t src[3] = {0xFF, 0xFF, 0xFF};
    bit_run_setup(8, 0, 4);
    uint8_t first[3] = {}, second[3] = {};
    bit_run_or(first, src);
    // Fails if the first call used up the stored count or moved the stored offsets.
    bit_run_or(second, src);
    EXPECT_EQ(first[1], 0xF0);
    EXPECT_EQ(second[1], 0xF0);
}

TEST(InvertRows, inverts_and_clears_the_bits_past_the_width) {
    // A trailing 0x55 lies outside the rows and must survive. Twelve bits take two bytes per row,
    // so the second row starts at byte 2, and the low four bits of each row's last byte become 0.
    const struct {
        int16_t rows, width_bits;
        std::vector<uint8_t> before, after;
    } cases[] = {
        {1, 12, {0x00, 0x00, 0x55}, {0xFF, 0xF0, 0x55}},
        {1, 12, {0xFF, 0xFF}, {0x00, 0x00}},
        {1, 16, {0x0F, 0xF0, 0x55}, {0xF0, 0x0F, 0x55}},
        {2, 12, {0x00, 0x0F, 0x80, 0x00}, {0xFF, 0xF0, 0x7F, 0xF0}},
        {1, 5, {0x00, 0x55}, {0xF8, 0x55}},
        {1, 0, {0x12}, {0x12}},
        {0, 8, {0x12}, {0x12}},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = c.before;
        invert_rows(bytes.data(), c.rows, c.width_bits);
        EXPECT_EQ(bytes, c.after) << c.rows << " x " << c.width_bits;
    }
}

}  // namespace
