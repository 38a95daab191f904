#include "pageviewer/row_transform.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

struct ReduceCase {
    const char* name;
    int16_t factor;
    std::vector<uint8_t> input;
    uint8_t before;   // what the output byte held before the call
    uint8_t expected;
};

TEST(RowTransform, reduce_row_gives_the_or_of_each_block_of_input_pixels) {
    const ReduceCase cases[] = {
        {"factor 2, outer pixels", 2, {0x80, 0x01}, 0x00, 0x81},
        {"factor 2, one pair", 2, {0x03, 0x00}, 0x00, 0x10},
        {"factor 3, pixel 8", 3, {0x00, 0x80, 0x00}, 0x00, 0x20},
        {"factor 3, last pixel", 3, {0x00, 0x00, 0x01}, 0x00, 0x01},
        {"factor 4, two nibbles", 4, {0x10, 0x00, 0x00, 0x01}, 0x00, 0x81},
        {"factor 8, last byte", 8, {0, 0, 0, 0, 0, 0, 0, 0x02}, 0x00, 0x01},
        {"factor 1 overwrites", 1, {0x0F}, 0xF0, 0x0F},
        {"factor 2 keeps set bits", 2, {0x00, 0x01}, 0x80, 0x81},
        {"factor 3 keeps set bits", 3, {0x00, 0x00, 0x00}, 0x42, 0x42},
        {"factor 4 keeps set bits", 4, {0x00, 0x00, 0x00, 0x00}, 0x18, 0x18},
        {"factor 8 keeps set bits", 8, {0x80, 0, 0, 0, 0, 0, 0, 0}, 0x01, 0x81},
    };
    for (const ReduceCase& c : cases) {
        uint8_t out = c.before;
        reduce_row(&out, c.input.data(), 8, c.factor);
        EXPECT_EQ(out, c.expected) << c.name;
    }
}

TEST(RowTransform, two_rows_reduced_into_one_output_or_together) {
    const uint8_t first[] = {0x80, 0x00}, second[] = {0x00, 0x01};
    uint8_t out = 0;
    reduce_row(&out, first, 8, 2);
    reduce_row(&out, second, 8, 2);
    EXPECT_EQ(out, 0x81);
}

struct ShapeCase {
    const char* name;
    std::vector<uint8_t> row;
    int16_t pixels;
    std::vector<uint8_t> expected;
};

TEST(RowTransform, mirror_row_reverses_the_first_pixels) {
    const ShapeCase cases[] = {
        {"12 pixels", {0xF0, 0x10}, 12, {0x80, 0xF0}},
        {"8 pixels", {0x01}, 8, {0x80}},
        {"3 pixels", {0xC0}, 3, {0x60}},
        {"17 pixels", {0x80, 0x00, 0x00}, 17, {0x00, 0x00, 0x80}},
    };
    for (const ShapeCase& c : cases) {
        std::vector<uint8_t> row = c.row;
        row.push_back(0);   // the spare byte behind a bit run
        mirror_row(row.data(), c.pixels);
        row.pop_back();
        EXPECT_EQ(row, c.expected) << c.name;
    }
}

TEST(RowTransform, row_to_column_writes_whole_groups_first_pixel_first) {
    uint8_t column[12];
    std::fill(std::begin(column), std::end(column), 0x55);
    const uint8_t row[] = {0xA0};
    row_to_column(row, column, 3, 10);
    const uint8_t expected[12] = {0x80, 0, 0x80, 0, 0, 0, 0, 0, 0, 0, 0x55, 0x55};
    EXPECT_TRUE(std::equal(std::begin(column), std::end(column), expected));
}

TEST(RowTransform, row_to_column_reversed_starts_with_the_last_pixel) {
    const ShapeCase cases[] = {
        {"3 pixels", {0xC0}, 3, {0x00, 0x80, 0x80}},
        {"8 pixels", {0x01}, 8, {0x80, 0, 0, 0, 0, 0, 0, 0}},
        {"10 pixels", {0x80, 0x40}, 10, {0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0x80}},
    };
    for (const ShapeCase& c : cases) {
        uint8_t column[16];
        std::fill(std::begin(column), std::end(column), 0x55);
        row_to_column_reversed(c.row.data(), column, c.pixels, 16);
        EXPECT_EQ(std::vector<uint8_t>(column, column + c.pixels), c.expected) << c.name;
    }
}

TEST(RowTransform, tables_hold_pair_ors_and_reversed_bytes) {
    EXPECT_EQ(bit_reverse_table[1], 0x80);
    EXPECT_EQ(bit_reverse_table[2], 0x40);
    EXPECT_EQ(bit_reverse_table[3], 0xC0);
    EXPECT_EQ(pair_or_table[0x03], 0x01);
    EXPECT_EQ(pair_or_table[0x80], 0x08);
    EXPECT_EQ(pair_or_table[0x24], 0x06);
    for (int b = 0; b < 256; ++b) EXPECT_EQ(bit_reverse_table[bit_reverse_table[b]], b);
}

bool pixel(const std::vector<uint8_t>& row, int i) { return (row[i / 8] >> (7 - i % 8)) & 1; }

TEST(RowTransform, random_rows_reduce_to_the_or_of_blocks_and_mirror_back) {
    std::mt19937 random(1728);
    for (int trial = 0; trial < 200; ++trial) {
        const int16_t out_pixels = int16_t(1 + random() % 240);
        const int16_t out_bytes = int16_t((out_pixels + 7) / 8);
        for (int16_t factor : {1, 2, 3, 4, 8}) {
            std::vector<uint8_t> input(size_t(out_bytes * factor) + 1);
            for (uint8_t& b : input) b = uint8_t(random() & random());   // sparse ink
            std::vector<uint8_t> out(size_t(out_bytes), 0);
            reduce_row(out.data(), input.data(), out_pixels, factor);
            for (int i = 0; i < out_pixels; ++i) {
                bool any = false;
                for (int k = 0; k < factor; ++k) any = any || pixel(input, i * factor + k);
                ASSERT_EQ(pixel(out, i), any) << "factor " << factor << " pixel " << i;
            }
        }
        const int16_t pixels = int16_t(1 + random() % 800);
        std::vector<uint8_t> row(size_t((pixels + 7) / 8) + 1);
        for (uint8_t& b : row) b = uint8_t(random());
        // Bits behind the last pixel are cleared by a mirror; compare pixels.
        std::vector<uint8_t> mirrored = row;
        mirror_row(mirrored.data(), pixels);
        for (int i = 0; i < pixels; ++i) ASSERT_EQ(pixel(mirrored, i), pixel(row, pixels - 1 - i));
        mirror_row(mirrored.data(), pixels);
        for (int i = 0; i < pixels; ++i) ASSERT_EQ(pixel(mirrored, i), pixel(row, i));
    }
}

}  // namespace
