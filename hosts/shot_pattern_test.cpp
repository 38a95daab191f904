/*
 * Runs tables of screenshot name patterns through the check and the naming: first patterns that
 * must pass, each with the file name it gives for a number, then patterns that must be refused,
 * each with words the message must hold.
 */
#include "hosts/shot_pattern.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// In %05.3d with 7 the precision makes 007 and turns the 0 flag off, so two blanks fill the width
// of 5; in %-03d the - wins over the 0.
TEST(ShotPattern, percent_d_takes_printfs_flags_width_and_precision) {
    struct Case {
        const char* pattern;
        unsigned number;
        const char* name;
    } cases[] = {
        {"s%d.png", 7, "s7.png"},         {"s%03d.png", 7, "s007.png"},
        {"s%03d.png", 1234, "s1234.png"}, {"s%3d.png", 7, "s  7.png"},
        {"s%-3d.png", 7, "s7  .png"},     {"s%+d.png", 7, "s+7.png"},
        {"s% d.png", 7, "s 7.png"},       {"s%.2d.png", 7, "s07.png"},
        {"s%05.3d.png", 7, "s  007.png"}, {"s%-03d.png", 7, "s7  .png"},
        {"s%.0d.png", 0, "s.png"},        {"100%%_%d.txt", 2, "100%_2.txt"},
        {"plain.png", 3, "plain.png"},    {"50%%.png", 3, "50%.png"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_TRUE(pc::shot_pattern_check(c.pattern, &error)) << c.pattern << ": " << error;
        EXPECT_EQ(pc::shot_path(c.pattern, c.number), c.name) << c.pattern;
    }
}

TEST(ShotPattern, any_other_percent_conversion_is_refused_with_what_it_was) {
    struct Case {
        const char* pattern;
        const char* named;  // what the message quotes
    } cases[] = {
        {"s%s.png", "\"%s\""},          {"s%x.png", "\"%x\""},
        {"s%n.png", "\"%n\""},          {"s%05x.png", "\"%05x\""},
        {"s%.png", "\"%.p\""},          {"s%", "\"%\""},
        {"s%ld.png", "\"%l\""},         {"s%*d.png", "\"%*\""},
        {"%#d.png", "\"%#\""},          {"s%123d.png", "at most two digits"},
        {"%d%d.png", "more than once"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(pc::shot_pattern_check(c.pattern, &error)) << c.pattern;
        // The quoted part ends with the character that stopped the reading: in s%.png the point
        // begins a precision without digits, so p is refused.
        EXPECT_NE(error.find(c.named), std::string::npos) << c.pattern << ": " << error;
    }
}

}  // namespace
