#include "pageviewer/row_transform.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

enum class Op { reduce, reduce_two_rows, mirror, column, column_reversed };

// One example of a transform. For the reductions, arg is the factor, the
// output starts as `before` and has as many bytes as `expected`; for
// reduce_two_rows the input is two rows of equal length, reduced one after
// the other into the same output. For the mirror, arg is the pixel count and
// the row is exactly as long as its bytes. For the columns, arg is the pixel
// count, the column has 16 bytes of 0x55 of which `length` are cleared, and
// as many of its bytes as `expected` has are compared (a reversed column
// holds leftovers behind its pixels, which are not).
struct TransformCase {
    const char* name;
    Op op;
    std::vector<uint8_t> input;
    int16_t arg;
    std::vector<uint8_t> before;
    std::vector<uint8_t> expected;
    int16_t length = 0;
};

std::vector<uint8_t> apply(const TransformCase& c) {
    switch (c.op) {
    case Op::reduce: {
        std::vector<uint8_t> out = c.before;
        reduce_row(out.data(), c.input.data(), int16_t(8 * out.size()), c.arg);
        return out;
    }
    case Op::reduce_two_rows: {
        std::vector<uint8_t> out = c.before;
        const size_t half = c.input.size() / 2;
        reduce_row(out.data(), c.input.data(), int16_t(8 * out.size()), c.arg);
        reduce_row(out.data(), c.input.data() + half, int16_t(8 * out.size()), c.arg);
        return out;
    }
    case Op::mirror: {
        // Exactly the row's bytes, so that the sanitizers see any write
        // behind its end.
        std::vector<uint8_t> row = c.input;
        mirror_row(row.data(), c.arg);
        return row;
    }
    case Op::column:
    case Op::column_reversed: {
        std::vector<uint8_t> column(16, 0x55);
        if (c.op == Op::column) {
            row_to_column(c.input.data(), column.data(), c.arg, c.length);
        } else {
            row_to_column_reversed(c.input.data(), column.data(), c.arg, c.length);
        }
        column.resize(c.expected.size());
        return column;
    }
    }
    return {};
}

TEST(RowTransform, examples_of_every_transform) {
    const TransformCase cases[] = {
        {"factor 2, outer pixels", Op::reduce, {0x80, 0x01}, 2, {0x00}, {0x81}},
        {"factor 2, one pair", Op::reduce, {0x03, 0x00}, 2, {0x00}, {0x10}},
        {"factor 3, pixel 8", Op::reduce, {0x00, 0x80, 0x00}, 3, {0x00}, {0x20}},
        {"factor 3, last pixel", Op::reduce, {0x00, 0x00, 0x01}, 3, {0x00}, {0x01}},
        {"factor 4, two nibbles", Op::reduce, {0x10, 0x00, 0x00, 0x01}, 4, {0x00}, {0x81}},
        {"factor 8, last byte", Op::reduce, {0, 0, 0, 0, 0, 0, 0, 0x02}, 8, {0x00}, {0x01}},
        {"factor 1 overwrites", Op::reduce, {0x0F}, 1, {0xF0}, {0x0F}},
        {"factor 2 keeps set bits", Op::reduce, {0x00, 0x01}, 2, {0x80}, {0x81}},
        {"factor 3 keeps set bits", Op::reduce, {0x00, 0x00, 0x00}, 3, {0x42}, {0x42}},
        {"factor 4 keeps set bits", Op::reduce, {0x00, 0x00, 0x00, 0x00}, 4, {0x18}, {0x18}},
        {"factor 8 keeps set bits", Op::reduce, {0x80, 0, 0, 0, 0, 0, 0, 0}, 8, {0x01}, {0x81}},
        {"two factor 2 rows OR together",
         Op::reduce_two_rows,
         {0x80, 0x00, 0x00, 0x01},
         2,
         {0x00},
         {0x81}},
        {"mirror, 12 pixels", Op::mirror, {0xF0, 0x10}, 12, {}, {0x80, 0xF0}},
        {"mirror, 8 pixels", Op::mirror, {0x01}, 8, {}, {0x80}},
        {"mirror, 3 pixels", Op::mirror, {0xC0}, 3, {}, {0x60}},
        {"mirror, 17 pixels", Op::mirror, {0x80, 0x00, 0x00}, 17, {}, {0x00, 0x00, 0x80}},
        {"column, 3 pixels in a whole group",
         Op::column,
         {0xA0},
         3,
         {},
         {0x80, 0, 0x80, 0, 0, 0, 0, 0, 0, 0, 0x55, 0x55},
         10},
        {"reversed column, 3 pixels", Op::column_reversed, {0xC0}, 3, {}, {0x00, 0x80, 0x80}, 10},
        {"reversed column, 8 pixels",
         Op::column_reversed,
         {0x01},
         8,
         {},
         {0x80, 0, 0, 0, 0, 0, 0, 0, 0x55, 0x55},
         8},
        {"reversed column, 10 pixels",
         Op::column_reversed,
         {0x80, 0x40},
         10,
         {},
         {0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0x80},
         16},
    };
    for (const TransformCase& c : cases)
        EXPECT_EQ(apply(c), c.expected) << c.name;
}

TEST(RowTransform, tables_hold_pair_ors_and_reversed_bytes) {
    EXPECT_EQ(bit_reverse_table[1], 0x80);
    EXPECT_EQ(bit_reverse_table[2], 0x40);
    EXPECT_EQ(bit_reverse_table[3], 0xC0);
    EXPECT_EQ(pair_or_table[0x03], 0x01);
    EXPECT_EQ(pair_or_table[0x80], 0x08);
    EXPECT_EQ(pair_or_table[0x24], 0x06);
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(bit_reverse_table[bit_reverse_table[b]], b);
}

bool pixel(const std::vector<uint8_t>& row, int i) {
    return (row[i / 8] >> (7 - i % 8)) & 1;
}

TEST(RowTransform, random_rows_reduce_to_the_or_of_blocks_and_mirror_back) {
    std::mt19937 random(1728);
    for (int trial = 0; trial < 200; ++trial) {
        const int16_t out_pixels = int16_t(1 + random() % 240);
        const int16_t out_bytes = int16_t((out_pixels + 7) / 8);
        for (int16_t factor : {1, 2, 3, 4, 8}) {
            std::vector<uint8_t> input(size_t(out_bytes * factor) + 1);
            for (uint8_t& b : input)
                b = uint8_t(random() & random()); // sparse ink
            // Above factor 1 the reduction is ORed into what the output
            // holds; factor 1 copies over it.
            std::vector<uint8_t> before(size_t(out_bytes), 0);
            if (factor > 1) {
                for (uint8_t& b : before)
                    b = uint8_t(random() & random() & random());
            }
            std::vector<uint8_t> out = before;
            reduce_row(out.data(), input.data(), out_pixels, factor);
            for (int i = 0; i < out_pixels; ++i) {
                bool any = pixel(before, i);
                for (int k = 0; k < factor; ++k)
                    any = any || pixel(input, i * factor + k);
                ASSERT_EQ(pixel(out, i), any) << "factor " << factor << " pixel " << i;
            }
        }
        const int16_t pixels = int16_t(1 + random() % 800);
        std::vector<uint8_t> row(size_t((pixels + 7) / 8) + 1);
        for (uint8_t& b : row)
            b = uint8_t(random());
        // Bits behind the last pixel are cleared by a mirror; compare pixels.
        std::vector<uint8_t> mirrored = row;
        mirror_row(mirrored.data(), pixels);
        for (int i = 0; i < pixels; ++i)
            ASSERT_EQ(pixel(mirrored, i), pixel(row, pixels - 1 - i));
        mirror_row(mirrored.data(), pixels);
        for (int i = 0; i < pixels; ++i)
            ASSERT_EQ(pixel(mirrored, i), pixel(row, i));
    }
}

} // namespace
