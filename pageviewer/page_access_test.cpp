// Page access on DCX files built byte by byte: the page table, the PCX
// header, the run-length decoder and its 100-byte read buffer, the place
// remembered and returned to, and the pages that do not fit the decoder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "pageviewer/page_access.h"
#include "pageviewer/page_decoder_state.h"
#include "pageviewer/page_test_support.h"

namespace {

using PageAccess = PageTest;

// The first page of a DCX file of one page starts behind the magic, its
// table entry and the closing zero entry.
constexpr int32_t single_page_offset = 12;

struct Row {
    int16_t delivered;
    std::vector<uint8_t> bytes; // (delivered + 7) / 8 of them
};

// Reads one row into a destination full of 0x5A, so that stale bytes show.
Row read_row(int slot, int16_t count, int16_t first_pixel = 0) {
    std::vector<uint8_t> destination(size_t((count + 7) / 8) + 8, 0x5A);
    const int16_t delivered = read_page_row(slot, destination.data(), count, first_pixel);
    destination.resize(size_t((delivered + 7) / 8));
    return {delivered, destination};
}

std::vector<uint8_t> repeated(size_t n, uint8_t value) {
    return std::vector<uint8_t>(n, value);
}

std::vector<uint8_t> joined(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Pixel i of a 1-bit row, most significant bit first.
bool bit(const std::vector<uint8_t>& row, int i) {
    return (row[size_t(i / 8)] >> (7 - i % 8)) & 1;
}

TEST_F(PageAccess, a_dcx_file_is_known_by_its_first_four_bytes) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int expected;
    };
    const Case cases[] = {
        {"magic and a table", {0xB1, 0x68, 0xDE, 0x3A, 0x0C, 0, 0, 0}, 1},
        {"magic alone", {0xB1, 0x68, 0xDE, 0x3A}, 1},
        {"one byte differs", {0xB1, 0x68, 0xDE, 0x3B, 0x0C, 0, 0, 0}, 0},
        {"magic cut short", {0xB1, 0x68, 0xDE}, 0},
        {"empty file", {}, 0},
        {"a capture", {0x00, 0x00, 0x52, 0x00, 0x88, 0x19, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        const int slot = open_bytes(c.bytes);
        EXPECT_EQ(is_dcx_file(slot), c.expected) << c.name;
        EXPECT_EQ(slot_position(slot), 0) << c.name;
        if (c.expected == 0) {
            EXPECT_EQ(dcx_page_count(slot), 0) << c.name;
        }
        slot_close(slot);
    }
}

TEST_F(PageAccess, page_count_stops_at_the_first_zero_entry_or_at_1024) {
    auto table = [](int entries, bool zero_after) {
        std::vector<uint8_t> file;
        append32(file, 987654321);
        for (int k = 0; k < entries; ++k)
            append32(file, uint32_t(5000 + 100 * k));
        if (zero_after) append32(file, 0);
        return file;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int16_t expected;
    };
    const Case cases[] = {
        {"1024 entries and more behind them", table(1100, true), 1024},
        {"exactly 1024 entries, then the end of the file", table(1024, false), 1024},
        {"an empty table", table(0, true), 0},
        {"three entries", table(3, true), 3},
        {"a table cut short by the end of the file", table(2, false), 2},
    };
    for (const Case& c : cases) {
        const int slot = open_bytes(c.bytes);
        EXPECT_EQ(dcx_page_count(slot), c.expected) << c.name;
        slot_close(slot);
    }
}

TEST_F(PageAccess, planes_lie_side_by_side_in_one_long_row) {
    // NPlanes 4, BytesPerLine 40, Ymin 10, Ymax 12: three rows of 160 bytes.
    std::vector<uint8_t> data;
    for (int row = 0; row < 3; ++row) {
        for (int plane = 0; plane < 4; ++plane) {
            data.push_back(0xC0 | 40);                         // a run of 40 ...
            data.push_back(uint8_t(0x10 * (plane + 1) + row)); // ... of one value per plane
        }
    }
    const int slot = open_bytes(dcx_file({page(pcx_header(4, 40, 10, 12), data)}));
    ASSERT_EQ(dcx_page_count(slot), 1);
    int16_t width = -1, rows = -1;
    open_dcx_page(slot, 0, &width, &rows);
    EXPECT_EQ(width, 160);
    EXPECT_EQ(rows, 3);
    for (uint8_t row = 0; row < 3; ++row) {
        const Row r = read_row(slot, int16_t(width * 8));
        ASSERT_EQ(r.delivered, 1280);
        std::vector<uint8_t> stored;
        for (int plane = 0; plane < 4; ++plane) {
            const auto part = repeated(40, uint8_t(0x10 * (plane + 1) + row));
            stored.insert(stored.end(), part.begin(), part.end());
        }
        EXPECT_EQ(r.bytes, complement(stored)) << "row " << int(row);
    }
    EXPECT_EQ(page_at_end(), 1);
}

TEST_F(PageAccess, row_count_comes_from_ymin_and_ymax) {
    struct Case {
        uint16_t ymin, ymax;
        int16_t rows;
    };
    const Case cases[] = {
        {0, 2286, 2287}, {5, 5, 1}, {7, 6, 0}, // Ymax one below Ymin
        {9, 2, 0},                             // Ymax below Ymin: no page, not a negative count
        {0, 40000, 0},                         // more rows than a 16-bit count holds
        {0xFFFF, 1, 3},                        // 16-bit arithmetic: 1 - (-1) + 1
    };
    for (const Case& c : cases) {
        const int slot = open_bytes(dcx_file({page(pcx_header(1, 2, c.ymin, c.ymax), {})}));
        int16_t width = -1, rows = -1;
        open_dcx_page(slot, 0, &width, &rows);
        EXPECT_EQ(width, 2);
        EXPECT_EQ(rows, c.rows) << c.ymin << " to " << c.ymax;
        EXPECT_EQ(page_at_end(), c.rows == 0 ? 1 : 0);
        slot_close(slot);
    }
}

TEST_F(PageAccess, unpack_runs_decodes_literals_and_runs_up_to_the_wanted_count) {
    struct Case {
        const char* name;
        std::vector<uint8_t> source;
        int16_t available, wanted;
        int16_t consumed, produced;
        std::vector<uint8_t> output;
    };
    const Case cases[] = {
        {"literals", {0x01, 0x02, 0x03, 0x04, 0x05}, 5, 3, 3, 3, {0x01, 0x02, 0x03}},
        {"a run", {0xC4, 0x7E, 0x01, 0x02, 0x03}, 5, 9, 3, 5, {0x7E, 0x7E, 0x7E, 0x7E, 0x01}},
        {"a run cut at the row's end", {0xC5, 0xAA, 0x01, 0x02}, 4, 3, 2, 3, {0xAA, 0xAA, 0xAA}},
        {"a value byte with the top bits set",
         {0xC2, 0xC7, 0x01, 0x02, 0x03},
         5,
         3,
         3,
         3,
         {0xC7, 0xC7, 0x01}},
        {"an empty run consumes two bytes", {0xC0, 0x7F, 0x05, 0x06, 0x07}, 5, 2, 3, 1, {0x05}},
        {"two bytes left: one code more only", {0x01, 0x02, 0x03, 0x04}, 4, 10, 2, 2, {0x01, 0x02}},
        {"a run as the first of two bytes", {0xC3, 0x55}, 2, 5, 2, 3, {0x55, 0x55, 0x55}},
        {"a run code without its value", {0xC3}, 1, 5, 0, 0, {}},
        {"nothing available", {0x01}, 0, 5, 0, 0, {}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> output(16, 0xEE);
        int16_t consumed = -1, produced = -1;
        const int16_t result = unpack_runs(output.data(), c.source.data(), &consumed, &produced,
                                           c.available, c.wanted);
        EXPECT_EQ(result, c.produced) << c.name;
        EXPECT_EQ(produced, c.produced) << c.name;
        EXPECT_EQ(consumed, c.consumed) << c.name;
        EXPECT_EQ(std::vector<uint8_t>(output.begin(), output.begin() + c.produced), c.output)
            << c.name;
        EXPECT_EQ(output[size_t(c.produced)], 0xEE) << c.name << ": wrote past the output";
    }
}

TEST_F(PageAccess,
       a_run_past_the_rows_end_ends_the_row_and_the_next_row_starts_with_the_next_code) {
    const std::vector<uint8_t> data = {
        0xC6, 0xAA,                   // row 0: a run of 6, of which the row takes 4
        0x11, 0x22, 0x33, 0x44,       // row 1: literals
        0xC0, 0xFF, 0x05, 0xC3, 0x06, // row 2: an empty run, a literal, a run of 3
    };
    const int slot = open_bytes(dcx_file({page(pcx_header(1, 4, 0, 2), data)}));
    int16_t width = 0, rows = 0;
    open_dcx_page(slot, 0, &width, &rows);
    const int32_t data_start = single_page_offset + 128;
    int32_t told = -1;
    tell_page_row(slot, &told);
    EXPECT_EQ(told, data_start);

    const std::vector<std::vector<uint8_t>> stored = {
        {0xAA, 0xAA, 0xAA, 0xAA}, {0x11, 0x22, 0x33, 0x44}, {0x05, 0x06, 0x06, 0x06}};
    const int32_t next_row_at[] = {2, 6, 11};
    for (int16_t row = 0; row < 3; ++row) {
        EXPECT_EQ(read_row(slot, 32).bytes, complement(stored[size_t(row)])) << "row " << row;
        tell_page_row(slot, &told);
        // The read buffer already holds the rest of the file; the place told
        // is that of the next row's first code.
        EXPECT_EQ(told, data_start + next_row_at[row]) << "row " << row;
        int16_t index = -1;
        page_row_index(&index);
        EXPECT_EQ(index, row + 1);
    }
    EXPECT_EQ(page_at_end(), 1);
}

TEST_F(PageAccess, a_run_in_the_last_two_buffered_bytes_is_decoded_without_a_refill) {
    // Row 0: 98 literals and a run of 2, exactly the 100 bytes of one read.
    std::vector<uint8_t> row0;
    for (int i = 0; i < 98; ++i)
        row0.push_back(uint8_t(i + 1));
    row0.push_back(0xC2);
    row0.push_back(0x55);
    const std::vector<uint8_t> row1 = repeated(100, 0x07);
    const int slot = open_bytes(dcx_file({page(pcx_header(1, 100, 0, 1), joined({row0, row1}))}));
    int16_t width = 0, rows = 0;
    open_dcx_page(slot, 0, &width, &rows);
    const int32_t data_start = single_page_offset + 128;

    std::vector<uint8_t> expected(row0.begin(), row0.begin() + 98);
    expected.push_back(0x55);
    expected.push_back(0x55);
    EXPECT_EQ(read_row(slot, 800).bytes, complement(expected));
    // One read of 100 bytes and no more: the run was decoded from the two
    // bytes left in the buffer.
    EXPECT_EQ(slot_position(slot), data_start + 100);
    EXPECT_EQ(page_decoder.undecoded, 0);
    EXPECT_EQ(read_row(slot, 800).bytes, complement(row1));
}

TEST_F(PageAccess, a_single_byte_left_in_the_buffer_is_moved_to_its_front_before_the_refill) {
    // Row 0: 99 literals, then a run of 2 whose code is the 100th byte.
    std::vector<uint8_t> row0;
    for (int i = 0; i < 99; ++i)
        row0.push_back(uint8_t(i + 1));
    row0.push_back(0xC2);
    row0.push_back(0x55);
    const std::vector<uint8_t> row1 = {0x31, 0x32, 0x33};
    // More data behind the page, so that every read is a whole one.
    const auto data = joined({row0, row1, {0xC0 | 98, 0}, repeated(200, 0x01)});
    const int slot = open_bytes(dcx_file({page(pcx_header(1, 101, 0, 1), data)}));
    int16_t width = 0, rows = 0;
    open_dcx_page(slot, 0, &width, &rows);
    const int32_t data_start = single_page_offset + 128;

    std::vector<uint8_t> expected(row0.begin(), row0.begin() + 99);
    expected.push_back(0x55);
    expected.push_back(0x55);
    EXPECT_EQ(read_row(slot, 808).bytes, complement(expected));
    // The code byte went to the front and its value was read behind it.
    EXPECT_EQ(page_decoder.read_buffer[0], 0xC2);
    EXPECT_EQ(page_decoder.read_buffer[1], 0x55);
    EXPECT_EQ(slot_position(slot), data_start + 100 + 99);
    int32_t told = -1;
    tell_page_row(slot, &told);
    EXPECT_EQ(told, data_start + 101);
    const Row next = read_row(slot, 808);
    EXPECT_EQ(std::vector<uint8_t>(next.bytes.begin(), next.bytes.begin() + 3), complement(row1));
}

TEST_F(PageAccess, top_up_buffer_keeps_the_undecoded_bytes_and_fills_behind_the_data_with_zeros) {
    const int slot = open_bytes({0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A});
    uint8_t buffer[page_read_buffer_size];
    for (int i = 0; i < page_read_buffer_size; ++i)
        buffer[i] = uint8_t(i);
    EXPECT_EQ(top_up_buffer(slot, buffer, page_read_buffer_size, 3), page_read_buffer_size);
    const std::vector<uint8_t> got(buffer, buffer + page_read_buffer_size);
    const std::vector<uint8_t> expected =
        joined({{97, 98, 99},
                {0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A},
                repeated(87, 0)});
    EXPECT_EQ(got, expected);
    EXPECT_EQ(slot_position(slot), 10);
}

TEST_F(PageAccess, parts_of_a_row_come_from_their_first_pixel_on_complemented) {
    // One row of 6 bytes: a known pattern, stored as literals and one run
    // (a byte with both top bits set can only be stored as a run).
    const std::vector<uint8_t> stored = {0x0F, 0x35, 0x9A, 0x00, 0xFF, 0x6C};
    const std::vector<uint8_t> encoded = {0x0F, 0x35, 0x9A, 0x00, 0xC1, 0xFF, 0x6C};
    struct Case {
        int16_t count, first_pixel, delivered;
    };
    const Case cases[] = {
        {48, 0, 48},                // the whole row: a byte copy
        {24, 0, 24},                // whole bytes from the start: a byte copy
        {12, 0, 12},                // part of a byte
        {13, 3, 13},                // not on a byte
        {100, 8, 40},               // up to the row's end: 40 pixels
        {100, 45, 3}, {100, 48, 0}, // at the row's end
        {100, 60, 0},               // beyond it
        {16, -5, 0},                // before its start
    };
    for (const Case& c : cases) {
        page_decoder_reset();
        const int slot = open_bytes(dcx_file({page(pcx_header(1, 6, 0, 0), encoded)}));
        int16_t width = 0, rows = 0;
        open_dcx_page(slot, 0, &width, &rows);
        std::vector<uint8_t> destination(16, 0x5A);
        const int16_t delivered = read_page_row(slot, destination.data(), c.count, c.first_pixel);
        EXPECT_EQ(delivered, c.delivered) << c.count << " from " << c.first_pixel;
        for (int i = 0; i < delivered; ++i) {
            ASSERT_EQ(bit(destination, i), !bit(stored, c.first_pixel + i))
                << c.count << " from " << c.first_pixel << ", pixel " << i;
        }
        // Behind the delivered pixels: 0 in their last byte, then the
        // destination as it was.
        const size_t used = size_t((delivered + 7) / 8);
        for (int i = delivered; i < int(used) * 8; ++i)
            EXPECT_FALSE(bit(destination, i));
        for (size_t i = used; i < destination.size(); ++i) {
            ASSERT_EQ(destination[i], 0x5A)
                << c.count << " from " << c.first_pixel << ", byte " << i;
        }
        EXPECT_EQ(page_at_end(), 1); // the row was consumed in every case
        slot_close(slot);
    }
}

TEST_F(PageAccess, after_the_last_row_rows_come_back_all_ink) {
    const std::vector<uint8_t> data = {0x01, 0x02, 0x03, 0x04, 0xC4, 0x80};
    const int slot = open_bytes(dcx_file({page(pcx_header(1, 4, 0, 1), data)}));
    int16_t width = 0, rows = 0;
    open_dcx_page(slot, 0, &width, &rows);
    EXPECT_EQ(page_at_end(), 0);
    read_row(slot, 32);
    EXPECT_EQ(page_at_end(), 0);
    read_row(slot, 32);
    EXPECT_EQ(page_at_end(), 1);
    for (int16_t extra = 0; extra < 3; ++extra) {
        std::vector<uint8_t> destination(6, 0x00);
        EXPECT_EQ(read_page_row(slot, destination.data(), 20, 0), 20);
        EXPECT_EQ(destination, joined({repeated(3, 0xFF), repeated(3, 0x00)}));
        EXPECT_EQ(page_at_end(), 1);
        int16_t index = -1;
        page_row_index(&index);
        EXPECT_EQ(index, 3 + extra);
    }
}

TEST_F(PageAccess, tell_and_seek_return_to_a_row_on_a_later_page) {
    // Two pages of 5 rows of 8 bytes each, every row coded differently.
    auto rows_of = [](uint8_t seed) {
        std::vector<uint8_t> data;
        for (int r = 0; r < 5; ++r) {
            data.push_back(uint8_t(0xC0 | (r + 1)));
            data.push_back(uint8_t(seed + r));
            for (int i = r + 1; i < 8; ++i)
                data.push_back(uint8_t((seed * 7 + r * 13 + i) & 0x7F));
        }
        return data;
    };
    const auto first = page(pcx_header(1, 8, 0, 4), rows_of(0x20));
    const auto second = page(pcx_header(1, 8, 0, 4), rows_of(0x50));
    const int slot = open_bytes(dcx_file({first, second}));
    ASSERT_EQ(dcx_page_count(slot), 2);
    int16_t width = 0, rows = 0;
    open_dcx_page(slot, 1, &width, &rows);
    const int32_t second_page_offset = 4 + 4 * 3 + int32_t(first.size());
    int32_t told = -1;
    tell_page_row(slot, &told);
    EXPECT_EQ(told, second_page_offset + 128);

    std::vector<Row> all;
    for (int r = 0; r < 5; ++r)
        all.push_back(read_row(slot, 64));
    open_dcx_page(slot, 1, &width, &rows);
    read_row(slot, 64);
    read_row(slot, 64);
    int16_t index = -1;
    tell_page_row(slot, &told);
    page_row_index(&index);
    EXPECT_EQ(index, 2);
    read_row(slot, 64);
    // Someone else takes the decoder over, then gives it back.
    open_dcx_page(slot, 0, &width, &rows);
    read_row(slot, 64);
    seek_page_row(slot, told, index);
    int16_t back = -1;
    page_row_index(&back);
    EXPECT_EQ(back, 2);
    for (int r = 2; r < 5; ++r)
        EXPECT_EQ(read_row(slot, 64).bytes, all[size_t(r)].bytes) << r;
    EXPECT_EQ(page_at_end(), 1);
}

TEST_F(PageAccess, row_data_missing_at_the_end_of_the_file_decodes_as_ink_and_is_told_truly) {
    // Four rows of 10 bytes; the file holds row 0 whole and half of row 1.
    const std::vector<uint8_t> row0 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const std::vector<uint8_t> row1_part = {0x21, 0x22, 0x23, 0x24, 0x25};
    const auto file = dcx_file({page(pcx_header(1, 10, 0, 3), joined({row0, row1_part}))});
    const int32_t file_end = int32_t(file.size());
    const int slot = open_bytes(file);
    int16_t width = 0, rows = 0;
    open_dcx_page(slot, 0, &width, &rows);
    EXPECT_EQ(read_row(slot, 80).bytes, complement(row0));

    int32_t told = -1;
    tell_page_row(slot, &told);
    EXPECT_EQ(told, file_end - 5);
    const std::vector<uint8_t> row1 = complement(joined({row1_part, repeated(5, 0)}));
    EXPECT_EQ(read_row(slot, 80).bytes, row1);
    // All that is left is zero fill, which was never read: the next row
    // would start at the end of the file.
    int32_t at_end = -1;
    tell_page_row(slot, &at_end);
    EXPECT_EQ(at_end, file_end);
    EXPECT_EQ(read_row(slot, 80).bytes, repeated(10, 0xFF));

    // Going back to either place decodes the same rows again.
    seek_page_row(slot, told, 1);
    EXPECT_EQ(read_row(slot, 80).bytes, row1);
    EXPECT_EQ(read_row(slot, 80).bytes, repeated(10, 0xFF));
    seek_page_row(slot, at_end, 2);
    EXPECT_EQ(read_row(slot, 80).bytes, repeated(10, 0xFF));
    EXPECT_EQ(read_row(slot, 80).bytes, repeated(10, 0xFF));
    EXPECT_EQ(page_at_end(), 1);
}

TEST_F(PageAccess, a_page_whose_header_cannot_be_read_whole_is_refused) {
    // The table names a page 50 bytes before the end of the file.
    std::vector<uint8_t> file;
    append32(file, 987654321);
    append32(file, 16);
    append32(file, 0);
    append32(file, 0);
    const auto header = pcx_header(1, 8, 0, 9);
    file.insert(file.end(), header.begin(), header.begin() + 50);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int16_t page;
    };
    std::vector<uint8_t> beyond = file;
    beyond[4] = 0x00;
    beyond[5] = 0x10; // page 0 at 4096, past the end of the file
    const Case cases[] = {
        {"header cut short", file, 0},
        {"page offset past the end of the file", beyond, 0},
        {"page number below 0", file, -1},
        {"page number past the table", file, 1024},
    };
    for (const Case& c : cases) {
        page_decoder_reset();
        const int slot = open_bytes(c.bytes);
        int16_t width = -1, rows = -1;
        open_dcx_page(slot, c.page, &width, &rows);
        EXPECT_EQ(width, 0) << c.name;
        EXPECT_EQ(rows, 0) << c.name;
        EXPECT_EQ(page_at_end(), 1) << c.name;
        std::vector<uint8_t> destination(3, 0x00);
        EXPECT_EQ(read_page_row(slot, destination.data(), 16, 0), 0) << c.name;
        EXPECT_EQ(destination, joined({repeated(2, 0xFF), {0x00}})) << c.name;
        slot_close(slot);
    }
}

TEST_F(PageAccess, rows_wider_than_the_row_buffer_are_cut_to_2000_pixels) {
    // NPlanes 3 × BytesPerLine 100: 300-byte rows. Row 0 is four runs of 63
    // (the fourth crosses byte 250) and 48 literals; row 1 a pattern.
    std::vector<uint8_t> row0;
    for (int i = 0; i < 4; ++i) {
        row0.push_back(0xC0 | 63);
        row0.push_back(0x11);
    }
    for (int i = 0; i < 48; ++i)
        row0.push_back(0x22);
    std::vector<uint8_t> row1_stored;
    for (int i = 0; i < 300; ++i)
        row1_stored.push_back(uint8_t((i * 5) % 0xBF));
    const auto data = joined({row0, row1_stored, {0x01, 0x02}});
    const int slot = open_bytes(dcx_file({page(pcx_header(3, 100, 0, 2), data)}));
    int16_t width = 0, rows = 0;
    open_dcx_page(slot, 0, &width, &rows);
    EXPECT_EQ(width, 250);
    EXPECT_EQ(rows, 3);

    const Row first = read_row(slot, 2100);
    EXPECT_EQ(first.delivered, 2000);
    EXPECT_EQ(first.bytes, repeated(250, 0xEE));
    int32_t told = -1;
    tell_page_row(slot, &told);
    EXPECT_EQ(told, single_page_offset + 128 + int32_t(row0.size()));
    const Row second = read_row(slot, 100, 1990);
    EXPECT_EQ(second.delivered, 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(bit(second.bytes, i), !bit(row1_stored, 1990 + i));
    // The row behind starts where the stored row ends, not at byte 250.
    const Row third = read_row(slot, 16);
    EXPECT_EQ(third.bytes, complement({0x01, 0x02}));
}

// Random code streams of every kind (literals, runs of 0 to 63 with values
// that look like codes, runs past the row's end, rows wider than the row
// buffer, data that ends early) decoded row by row, against the codes read
// one after the other from the whole stream, with zero bytes behind its end.
TEST_F(PageAccess, random_code_streams_decode_as_the_codes_read_one_by_one) {
    std::mt19937 random(2287);
    for (int trial = 0; trial < 300; ++trial) {
        const int width = trial % 10 == 0 ? 240 + int(random() % 60) : 1 + int(random() % 250);
        const int rows = 1 + int(random() % 30);
        std::vector<uint8_t> data;
        const size_t length = size_t(rows * width) * (60 + random() % 80) / 100;
        while (data.size() < length) {
            switch (random() % 4) {
            case 0:  // a stretch of literals
                for (int n = int(random() % 40); n > 0; --n)
                    data.push_back(uint8_t(random() % 0xC0));
                break;
            case 1:  // a run with a value that may look like a code
                data.push_back(uint8_t(0xC0 | random() % 64));
                data.push_back(uint8_t(random()));
                break;
            case 2:  // a short run, as for a single byte of 0xC0 or more
                data.push_back(uint8_t(0xC0 | random() % 3));
                data.push_back(uint8_t(0xC0 | random()));
                break;
            default:  // any byte
                data.push_back(uint8_t(random()));
                break;
            }
        }
        const int slot = open_bytes(
            dcx_file({page(pcx_header(1, uint16_t(width), 0, uint16_t(rows - 1)), data)}));
        int16_t kept = 0, count = 0;
        open_dcx_page(slot, 0, &kept, &count);
        ASSERT_EQ(count, rows);
        ASSERT_EQ(kept, std::min(width, 250));
        const int32_t data_start = single_page_offset + 128;
        size_t at = 0;
        auto next = [&] { return at < data.size() ? data[at++] : (++at, uint8_t(0)); };
        for (int y = 0; y < rows; ++y) {
            std::vector<uint8_t> expected;
            while (int(expected.size()) < width) {
                const uint8_t code = next();
                if ((code & 0xC0) == 0xC0) {
                    const uint8_t value = next();
                    const int n = std::min(int(code & 0x3F), width - int(expected.size()));
                    expected.insert(expected.end(), size_t(n), value);
                } else {
                    expected.push_back(code);
                }
            }
            expected.resize(size_t(kept));
            // Every third row from a pixel inside the row, for some pixels.
            const int first = y % 3 == 1 ? int(random() % unsigned(kept * 8)) : 0;
            const int count = y % 3 == 1 ? 1 + int(random() % unsigned(kept * 8)) : kept * 8;
            const int delivered = std::min(count, kept * 8 - first);
            std::vector<uint8_t> wanted(size_t((delivered + 7) / 8), 0);
            for (int i = 0; i < delivered; ++i) {
                if (!bit(expected, first + i)) wanted[size_t(i / 8)] |= uint8_t(0x80 >> (i % 8));
            }
            const Row row = read_row(slot, int16_t(count), int16_t(first));
            ASSERT_EQ(row.delivered, delivered) << "trial " << trial << " row " << y;
            ASSERT_EQ(row.bytes, wanted) << "trial " << trial << " row " << y;
            int32_t told = -1;
            tell_page_row(slot, &told);
            ASSERT_EQ(told, data_start + int32_t(std::min(at, data.size())))
                << "trial " << trial << " row " << y;
        }
        slot_close(slot);
    }
}

}  // namespace
