#include <gtest/gtest.h>

#include "viewer/display_select.h"

namespace {

// The EGA colours are the levels 0, 21, 42 and 63 on each channel, in every
// combination; the nearest colour to a triple is therefore always unique
// (the levels are an odd distance apart, so no channel value lies halfway),
// and the start colour only decides how soon the search ends.
TEST(NearestEgaColour, takes_the_nearest_of_the_64_colours) {
    struct Case {
        const char* name;
        int start, red, blue, green;
        int want;
    };
    const Case cases[] = {
        {"an exact match keeps the start colour", 5, 42, 42, 0, 5},
        {"white matches colour 63", 63, 63, 63, 63, 63},
        {"a nearer colour replaces the start colour", 0, 60, 1, 2, 36},
        {"the start colour stays when it is the nearest", 4, 32, 0, 0, 4},
        {"just below the middle of 0 and 21 is 0", 9, 10, 0, 0, 0},
        {"just above it is 21 (colour 32)", 0, 11, 0, 0, 32},
        {"grey 32 is colour 7", 0, 32, 32, 32, 7},
        {"grey 31 is colour 56", 7, 31, 31, 31, 56},
        {"blue and green are taken in their own places", 0, 0, 42, 21, 17},
        {"values above 63 count as far beyond 63", 0, 255, 0, 0, 36},
        {"a start of 64 is no colour: the nearest is searched", 64, 0, 0, 0, 0},
        {"a start of 200 likewise", 200, 60, 1, 2, 36},
        {"a start of 255 likewise", 255, 42, 42, 0, 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nearest_ega_colour(c.start, c.red, c.blue, c.green), c.want) << c.name;
    }
}

TEST(NearestEgaColour, every_colour_is_its_own_nearest_from_any_start) {
    for (int k = 0; k < 64; ++k) {
        const int red = ((k >> 2) & 1) * 42 + ((k >> 5) & 1) * 21;
        const int green = ((k >> 1) & 1) * 42 + ((k >> 4) & 1) * 21;
        const int blue = (k & 1) * 42 + ((k >> 3) & 1) * 21;
        for (int start : {0, k, 63, 64, 255}) {
            EXPECT_EQ(nearest_ega_colour(start, red, blue, green), k) << k << " from " << start;
        }
    }
}

}  // namespace
