#include "hosts/window_host_layout.h"

#include <gtest/gtest.h>

namespace {

using pc::Placement;
using pc::Size;

struct ShapeCase {
    unsigned width, height;    // the mode's frame
    unsigned shape_w, shape_h; // its smallest whole shape on the monitor
};

TEST(WindowLayout, every_mode_takes_the_monitors_four_by_three_shape) {
    const ShapeCase cases[] = {
        {320, 200, 320, 240},                       // stretched
        {640, 200, 640, 480},                       // stretched
        {640, 350, 640, 480}, {640, 480, 640, 480}, // square pixels
        {640, 300, 640, 480},                       // 80 x 25 text cells of the 8 x 12 font
        {720, 348, 720, 540},                       // Hercules as its monitor showed it
    };
    for (const ShapeCase& c : cases) {
        Size s = pc::monitor_shape(c.width, c.height);
        EXPECT_EQ(s.width, c.shape_w) << c.width << "x" << c.height;
        EXPECT_EQ(s.height, c.shape_h) << c.width << "x" << c.height;
    }
}

struct PlaceCase {
    unsigned frame_w, frame_h, window_w, window_h;
    Placement want;
};

TEST(WindowLayout, the_screen_takes_the_largest_whole_multiple_that_fits_centred) {
    const PlaceCase cases[] = {
        {320, 200, 640, 480, {0, 0, 640, 480}},      // twice, filling the window
        {320, 200, 1000, 700, {180, 110, 640, 480}}, // three times would need 720 rows
        {640, 480, 1300, 1000, {10, 20, 1280, 960}},
        {640, 350, 800, 600, {80, 60, 640, 480}}, // once, with a black border
        {720, 348, 720, 540, {0, 0, 720, 540}},
        // Smaller than one whole screen: the largest 4:3 rectangle.
        {640, 480, 400, 600, {0, 150, 400, 300}},
        {720, 348, 640, 480, {0, 0, 640, 480}},
    };
    for (const PlaceCase& c : cases) {
        Placement p = pc::place_screen(c.frame_w, c.frame_h, c.window_w, c.window_h);
        SCOPED_TRACE(testing::Message()
                     << c.frame_w << "x" << c.frame_h << " in " << c.window_w << "x" << c.window_h);
        EXPECT_EQ(p.x, c.want.x);
        EXPECT_EQ(p.y, c.want.y);
        EXPECT_EQ(p.width, c.want.width);
        EXPECT_EQ(p.height, c.want.height);
    }
}

TEST(WindowLayout, a_window_of_no_size_places_nothing_outside_it) {
    Placement p = pc::place_screen(640, 480, 0, 0);
    EXPECT_EQ(p.width, 0u);
    EXPECT_EQ(p.height, 0u);
    EXPECT_EQ(pc::monitor_shape(0, 0).width, 640u); // no frame yet: a text screen's shape
}

TEST(WindowLayout, a_window_opens_at_the_largest_whole_multiple_within_four_fifths_of_the_desktop) {
    struct Case {
        unsigned frame_w, frame_h;
        Size desktop;
        Size want;
    };
    const Case cases[] = {
        {320, 200, Size{1920, 1080}, Size{960, 720}}, // 1536 x 864 holds 320 x 240 thrice
        {640, 480, Size{1920, 1080}, Size{640, 480}}, // 1280 x 960 would not fit 864
        {640, 480, Size{2560, 1440}, Size{1280, 960}},
        {720, 348, Size{1920, 1080}, Size{720, 540}},
        {640, 300, Size{1280, 1024}, Size{640, 480}}, // the text screen on the test's X server
        {320, 200, Size{1280, 1024}, Size{960, 720}},
        {640, 480, Size{600, 400}, Size{426, 319}},   // not even once: 4:3 within 480 x 320
        {320, 200, Size{}, Size{640, 480}},           // no desktop known: about 640 wide
        {720, 348, Size{}, Size{720, 540}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame_w << "x" << c.frame_h << " on "
                                        << c.desktop.width << "x" << c.desktop.height);
        Size s = pc::window_size_for(c.frame_w, c.frame_h, c.desktop);
        EXPECT_EQ(s.width, c.want.width);
        EXPECT_EQ(s.height, c.want.height);
    }
}

} // namespace
