/*
 * Feeds read_work_header byte arrays through an in-memory read routine and checks the result and
 * the numbers passed back. The tests share bytes and at, so each one fills bytes and sets at to 0
 * before the call; the reader goes on from wherever at stands.
 */
#include "pageviewer/work_header.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A read routine over bytes in memory; the file number is ignored.
std::vector<uint8_t> bytes;
size_t at = 0;
// Stops early once bytes runs out, so a short header gives a short count as a cut-off file would.
int read_bytes(int, void* destination, int n) {
    int got = 0;
    while (got < n && at < bytes.size())
        static_cast<uint8_t*>(destination)[got++] = bytes[at++];
    return got;
}

TEST(WorkHeader, a_good_header_passes_back_its_numbers_and_leaves_the_file_at_the_rows) {
    bytes = {'w',  'o',  'r', 'k', 'f', 'i', 'l', 'e', // tag
             0x2C, 0x01,                               // 300 bytes per row
             0xEF, 0x08,                               // 2287 rows
             8,                                        // last byte
             0xAB};                                    // the first row byte
    at = 0;
    int16_t bytes_per_row = 0, rows = 0, last = 0;
    EXPECT_EQ(read_work_header(0, &bytes_per_row, &rows, &last, read_bytes), 1);
    EXPECT_EQ(bytes_per_row, 300);
    EXPECT_EQ(rows, 2287);
    EXPECT_EQ(last, 8);
    EXPECT_EQ(at, size_t(work_header_size()));
    EXPECT_EQ(work_header_size(), 13);
}

TEST(WorkHeader, the_last_byte_is_read_as_an_unsigned_byte) {
    bytes = {'w', 'o', 'r', 'k', 'f', 'i', 'l', 'e', 1, 0, 1, 0, 0xFF};
    at = 0;
    int16_t bytes_per_row = 0, rows = 0, last = 0;
    EXPECT_EQ(read_work_header(0, &bytes_per_row, &rows, &last, read_bytes), 0);
    // 0xFF arrives as 255, not -1; being over 8 it fails the header, yet it is still passed back.
    EXPECT_EQ(last, 255);
}

} // namespace
