/*
 * Drives the buffered write stream through real files and reads them back to see what reached the
 * disk. The stream is a single static buffer that does not remember its handle, so the tests can
 * pass a wrong handle to force a failure, and the order of create, write and close decides where
 * buffered bytes go.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fileaccess/test_support.h"
#include "fileaccess/wfile.h"

namespace {

using WriteStreamTest = FileAccessTest;

TEST_F(WriteStreamTest, writes_in_any_piece_size_arrive_whole_after_close) {
    const std::vector<uint8_t> bytes = numbered_bytes(5000);
    // The sizes lie around the 512-byte buffer: 511 leaves one free byte, so the next piece is
    // split, and 513 spills one byte over. A full buffer is written only when more bytes arrive;
    // of the 5000 bytes, the last 392 wait for the close.
    for (int piece : {1, 100, 511, 512, 513, 5000}) {
        const std::string p = path("out" + std::to_string(piece) + ".dat");
        const int handle = wfile_create(p.c_str(), 0);
        ASSERT_GE(handle, 0);
        for (size_t at = 0; at < bytes.size(); at += size_t(piece)) {
            const int n = int(std::min(bytes.size() - at, size_t(piece)));
            ASSERT_EQ(wfile_write(handle, bytes.data() + at, n), n);
        }
        EXPECT_EQ(wfile_close(handle), 0);
        EXPECT_EQ(read_host_file(p), bytes) << "piece " << piece;
    }
}

TEST_F(WriteStreamTest, create_truncates_an_existing_file) {
    const std::string p = write_file("old.dat", numbered_bytes(3000));
    const int handle = wfile_create(p.c_str(), 0);
    const uint8_t two[] = {1, 2};
    wfile_write(handle, two, 2);
    wfile_close(handle);
    EXPECT_EQ(read_host_file(p), (std::vector<uint8_t>{1, 2}));
}

TEST_F(WriteStreamTest, write_on_a_closed_stream_returns_its_count_and_writes_nothing) {
    const std::string p = path("out.dat");
    const int handle = wfile_create(p.c_str(), 0);
    const uint8_t byte = 7;
    wfile_write(handle, &byte, 1);
    wfile_close(handle);
    EXPECT_EQ(wfile_write(handle, &byte, 1), 1);
    // A closed stream returns the count before it looks at the handle, so even -1 is accepted.
    EXPECT_EQ(wfile_write(-1, &byte, 1), 1);
    EXPECT_EQ(read_host_file(p).size(), 1u);
}

TEST_F(WriteStreamTest, failed_create_returns_minus_1_and_leaves_the_stream_closed) {
    EXPECT_EQ(wfile_create(path("no/such/dir/out.dat").c_str(), 0), -1);
    const uint8_t byte = 7;
    EXPECT_EQ(wfile_write(-1, &byte, 1), 1);
}

TEST_F(WriteStreamTest, refused_write_closes_the_stream_and_reports_the_failure) {
    const std::string p = path("out.dat");
    const int handle = wfile_create(p.c_str(), 0);
    // A handle the file services do not know refuses the write of the first
    // full block; from then on the stream is closed.
    const std::vector<uint8_t> bytes = numbered_bytes(600);
    // The call needs more than 512 bytes to fail: the first 512 only fill the buffer, and the
    // flush comes when the other 88 need room.
    EXPECT_EQ(wfile_write(handle + 40, bytes.data(), 600), -1);
    EXPECT_EQ(wfile_write(handle, bytes.data(), 600), 600);
    wfile_close(handle);
    EXPECT_EQ(read_host_file(p).size(), 0u);
}

TEST_F(WriteStreamTest, failed_last_block_makes_close_report_failure) {
    const std::string p = path("out.dat");
    const int handle = wfile_create(p.c_str(), 0);
    const uint8_t byte = 7;
    wfile_write(handle, &byte, 1);
    // One byte never fills the buffer, so its write succeeds and the failure appears only here,
    // when the close flushes it.
    EXPECT_EQ(wfile_close(handle + 40), -1);
}

TEST_F(WriteStreamTest, negative_count_or_null_bytes_take_nothing) {
    const std::string p = path("out.dat");
    const int handle = wfile_create(p.c_str(), 0);
    const uint8_t byte = 7;
    EXPECT_EQ(wfile_write(handle, &byte, -4), 0);
    EXPECT_EQ(wfile_write(handle, nullptr, 4), 0);
    EXPECT_EQ(wfile_write(handle, &byte, 0), 0);
    EXPECT_EQ(wfile_close(handle), 0);
    EXPECT_EQ(read_host_file(p).size(), 0u);
}

TEST_F(WriteStreamTest, a_second_create_drops_what_the_first_still_buffered) {
    const std::string first = path("first.dat");
    const std::string second = path("second.dat");
    const int h1 = wfile_create(first.c_str(), 0);
    const std::vector<uint8_t> bytes = numbered_bytes(100);
    wfile_write(h1, bytes.data(), 100);
    const int h2 = wfile_create(second.c_str(), 0);
    wfile_write(h2, bytes.data(), 10);
    // The second file must be closed first. Closing h1 while the stream is open would flush these
    // 10 bytes into the first file.
    EXPECT_EQ(wfile_close(h2), 0);
    EXPECT_EQ(read_host_file(second).size(), 10u);
    EXPECT_EQ(wfile_close(h1), 0);   // the stream is closed: only the file is
    EXPECT_EQ(read_host_file(first).size(), 0u);
}

}  // namespace
