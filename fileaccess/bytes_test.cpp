/*
 * Checks the byte and string routines at their edges: the byte just past the written range, a
 * negative count and null pointers.
 */
#include <gtest/gtest.h>

#include "fileaccess/bytes.h"

namespace {

TEST(Bytes, fill_bytes_fills_n_bytes_and_ignores_negative_counts) {
    unsigned char buf[6] = {1, 1, 1, 1, 1, 1};
    fill_bytes(buf, 4, 0xAB);
    EXPECT_EQ(buf[3], 0xAB);
    EXPECT_EQ(buf[4], 1);
    fill_bytes(buf, -1, 0);
    fill_bytes(nullptr, 4, 0);
    EXPECT_EQ(buf[0], 0xAB);
}

TEST(Bytes, copy_string_copies_the_terminator) {
    char dst[8] = "xxxxxxx";
    copy_string(dst, "abc");
    EXPECT_STREQ(dst, "abc");
    // Index 4 lies just past "abc" and its terminator, so it must keep its old x.
    EXPECT_EQ(dst[4], 'x');
    copy_string(dst, nullptr);
    EXPECT_STREQ(dst, "");
    copy_string(nullptr, "abc");
}

TEST(Bytes, string_length_is_0_for_a_null_pointer) {
    EXPECT_EQ(string_length("hello"), 5);
    EXPECT_EQ(string_length(""), 0);
    EXPECT_EQ(string_length(nullptr), 0);
}

}  // namespace
