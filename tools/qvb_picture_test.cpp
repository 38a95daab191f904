// From the grey picture to the 1-bit view: sizes, resampling, turns, tone and
// dithering.
#include <gtest/gtest.h>

#include "tools/qvb_picture.h"
#include "tools/qvb_test_support.h"

namespace {

using namespace qvb_test;

GreyPicture flat(int width, int height, float grey) {
    GreyPicture p;
    p.width = width;
    p.height = height;
    p.grey.assign(size_t(width) * size_t(height), grey);
    return p;
}

QvbOptions options(int w, int h, int turns = 0, int page_width = 800, int page_height = 1100) {
    QvbOptions o;
    o.view = true;
    o.width_code = w;
    o.height_code = h;
    o.turns = turns;
    o.page_width = page_width;
    o.page_height = page_height;
    return o;
}

TEST(QvbPicture, the_view_takes_the_size_of_the_screen_its_codes_name) {
    struct Case {
        int picture_w, picture_h;
        QvbOptions o;
        int width, height;
    };
    const Case cases[] = {
        {320, 200, options(11, 7), 640, 200},             // CGA
        {320, 200, options(11, 11), 640, 480},            // square dots
        {320, 200, options(12, 9), 720, 348},             // Hercules
        {640, 480, options(0, 0), 640, 480},              // the picture's own dots
        {640, 300, options(0, 11), 640, 480},             // one side kept
        {320, 200, options(11, 11, 1), 480, 640},         // a quarter turn
        {320, 200, options(11, 11, 0, 320, 0), 320, 240}, // the page across
        {320, 200, options(11, 11, 0, 0, 120), 160, 120}, // the page down
        {3000, 10, options(0, 0, 0, 0, 0), 2400, 8},      // the work file's widest row
    };
    for (const Case& c : cases) {
        const ViewSize s = view_size(c.picture_w, c.picture_h, c.o);
        EXPECT_EQ(s.width, c.width) << c.o.width_code << "/" << c.o.height_code;
        EXPECT_EQ(s.height, c.height) << c.o.width_code << "/" << c.o.height_code;
    }
}

TEST(QvbPicture, the_viewer_screen_of_each_adapter_name) {
    struct Case {
        const char* name;
        bool known;
        int width, height;
    };
    const Case cases[] = {{"vga", true, 640, 480}, {"ega", true, 640, 350},
                          {"cga", true, 640, 200}, {"hercules", true, 720, 348},
                          {"VGA", false, 0, 0},    {"", false, 0, 0},
                          {"mda", false, 0, 0},    {"vga ", false, 0, 0}};
    for (const Case& c : cases) {
        ViewerScreen screen{0, 0};
        EXPECT_EQ(viewer_screen_for_adapter(c.name, &screen), c.known) << c.name;
        if (c.known) {
            EXPECT_EQ(screen.width, c.width) << c.name;
            EXPECT_EQ(screen.height, c.height) << c.name;
        }
    }
}

// On a named screen the view is seen in the picture's own shape (4:3, or 3:4
// turned a quarter), as a monitor shows that screen 4:3, and fills the first
// view (the screen less 8 dots across and 19 lines down) in one direction;
// the codes of -w and -h do not count, the page bounds do.
TEST(QvbPicture, on_a_named_screen_the_view_keeps_the_pictures_shape_and_fills_the_first_view) {
    struct Case {
        ViewerScreen screen;
        QvbOptions o;
        int width, height;
    };
    const ViewerScreen vga{640, 480}, ega{640, 350}, cga{640, 200}, hercules{720, 348};
    const Case cases[] = {
        {vga, options(0, 0), 615, 461},
        {ega, options(11, 11), 605, 331},
        {cga, options(11, 7), 579, 181},
        {hercules, options(0, 0), 681, 329},
        {vga, options(11, 11, 1), 346, 461},
        {cga, options(0, 0, 3), 326, 181},
        {hercules, options(12, 9, 1), 383, 329},
        {ega, options(0, 0, 2), 605, 331},
        {vga, options(0, 0, 0, 300, 1100), 300, 224},  // the page across
        {cga, options(0, 0, 0, 800, 90), 287, 90},     // the page down
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.screen.width) + " x " + std::to_string(c.screen.height) +
                     ", " + std::to_string(c.o.turns) + " turns");
        const ViewSize s = view_size_on_screen(c.screen, c.o);
        EXPECT_EQ(s.width, c.width);
        EXPECT_EQ(s.height, c.height);
        EXPECT_LE(s.width, c.screen.view_width());
        EXPECT_LE(s.height, c.screen.view_height());
        // Seen on a 4:3 monitor, a dot is 4 / width wide and 3 / height high.
        const double seen = (s.width * 4.0 / c.screen.width) / (s.height * 3.0 / c.screen.height);
        EXPECT_NEAR(seen, c.o.turns % 2 == 1 ? 0.75 : 4.0 / 3.0, 0.01);
    }
}

TEST(QvbPicture, resampling_averages_what_a_dot_covers_and_repeats_when_enlarging) {
    GreyPicture p = flat(4, 1, 0.0f);
    p.grey = {0.0f, 255.0f, 0.0f, 255.0f};
    GreyPicture half = resample(p, 2, 1);
    EXPECT_FLOAT_EQ(half.grey[0], 127.5f);
    EXPECT_FLOAT_EQ(half.grey[1], 127.5f);
    GreyPicture twice = resample(p, 8, 2);
    const std::vector<float> row = {0, 0, 255, 255, 0, 0, 255, 255};
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 8; ++x) {
            EXPECT_FLOAT_EQ(twice.grey[size_t(y * 8 + x)], row[size_t(x)]) << x << "," << y;
        }
    }
    // Where the spans cross, each source dot counts by the share it covers:
    // [0, 4/3) is three quarters dot 0 and one quarter dot 1.
    GreyPicture thirds = resample(p, 3, 1);
    EXPECT_NEAR(thirds.grey[0], 255.0f / 4, 1e-3);
}

TEST(QvbPicture, turns_move_the_corners_clockwise) {
    GreyPicture p = flat(3, 2, 0.0f);
    p.grey = {1, 2, 3, 4, 5, 6};
    const GreyPicture q1 = turn(p, 1);
    ASSERT_EQ(q1.width, 2);
    ASSERT_EQ(q1.height, 3);
    EXPECT_EQ(q1.grey, (std::vector<float>{4, 1, 5, 2, 6, 3}));
    EXPECT_EQ(turn(p, 2).grey, (std::vector<float>{6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(turn(p, 3).grey, (std::vector<float>{3, 6, 2, 5, 1, 4}));
}

TEST(QvbPicture, contrast_brightness_and_the_negative) {
    QvbOptions o = options(0, 0);
    QvbSettings s;
    struct Case {
        int contrast, brightness, negative, record_contrast;
        float in, out;
    };
    const Case cases[] = {
        {100, 0, 0, 100, 40.0f, 40.0f},    // unchanged
        {0, 0, 0, 100, 40.0f, 127.5f},     // no contrast: middle grey
        {200, 0, 0, 100, 100.0f, 72.5f},   // twice the distance from the middle
        {100, 0, 0, 200, 100.0f, 72.5f},   // the record's contrast counts alike
        {100, 100, 0, 100, 40.0f, 255.0f}, // full brightness
        {100, -50, 0, 100, 200.0f, 72.5f}, {100, 0, 1, 100, 40.0f, 215.0f}, // negative
    };
    for (const Case& c : cases) {
        o.contrast = c.contrast;
        o.brightness = c.brightness;
        o.negative = c.negative;
        s.contrast = c.record_contrast;
        GreyPicture p = flat(1, 1, c.in);
        adjust_tone(&p, o, s);
        EXPECT_NEAR(p.grey[0], c.out, 1e-3)
            << c.contrast << " " << c.brightness << " " << c.negative;
    }
}

TEST(QvbPicture, dithering_keeps_the_share_of_ink_of_each_grey) {
    for (QvbDither method : {dither_floyd_steinberg, dither_atkinson}) {
        for (float grey : {20.0f, 64.0f, 128.0f, 191.0f, 235.0f}) {
            QvbSettings s;
            s.dither = method;
            const BitImage image = dither(flat(64, 64, grey), s);
            const double expected = 1.0 - grey / 255.0;
            // Atkinson diffuses only three quarters of the error, which
            // costs it the extremes; error diffusion keeps the mean.
            const double tolerance = method == dither_atkinson ? 0.08 : 0.02;
            EXPECT_NEAR(ink_share(image, 0, 0, 64, 64), expected, tolerance)
                << int(method) << " grey " << grey;
        }
    }
}

TEST(QvbPicture, a_plain_threshold_takes_the_records_threshold) {
    QvbSettings s;
    s.dither = dither_none;
    EXPECT_EQ(ink_share(dither(flat(16, 4, 127.0f), s), 0, 0, 16, 4), 1.0);
    EXPECT_EQ(ink_share(dither(flat(16, 4, 128.0f), s), 0, 0, 16, 4), 0.0);
    s.threshold = 200;
    EXPECT_EQ(ink_share(dither(flat(16, 4, 150.0f), s), 0, 0, 16, 4), 1.0);
}

TEST(QvbPicture, dots_behind_the_width_are_paper) {
    QvbSettings s;
    const BitImage image = dither(flat(3, 2, 0.0f), s);
    ASSERT_EQ(image.bytes_per_row, 1);
    EXPECT_EQ(image.rows[0], 0xE0);
    EXPECT_EQ(image.rows[1], 0xE0);
}

} // namespace
