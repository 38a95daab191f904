// The terminal host's pictures: where they go and how large, what a paint
// sends, read back by a model terminal that decodes kitty's and sixel's own
// encodings.
#include "hosts/terminal_host_graphics.h"

#include <gtest/gtest.h>

#include <string>

#include "hosts/terminal_model_for_tests.h"

namespace {

using hosts::ModelKind;
using hosts::ModelTerminal;
using pc::PicturePlace;
using pc::PictureTerminal;
using pc::TermGraphics;

PictureTerminal terminal_of(TermGraphics graphics, unsigned columns, unsigned rows,
                            unsigned cell_width, unsigned cell_height) {
    PictureTerminal t;
    t.graphics = graphics;
    t.columns = columns;
    t.rows = rows;
    t.width = columns * cell_width;
    t.height = rows * cell_height;
    return t;
}

TEST(PicturePlace, the_largest_whole_multiple_of_the_4_3_shape_or_down_to_fit_centred_on_cells) {
    struct Case {
        const char* what;
        PictureTerminal terminal;
        unsigned frame_width, frame_height;
        PicturePlace place;
    };
    PictureTerminal limited = terminal_of(TermGraphics::sixel, 320, 100, 8, 16);
    limited.largest_width = limited.largest_height = 1000;
    PictureTerminal no_pixels = terminal_of(TermGraphics::kitty, 80, 24, 0, 0);
    const Case cases[] = {
        {"320 x 200 thrice",
         terminal_of(TermGraphics::kitty, 160, 50, 8, 16),
         320,
         200,
         {20, 2, 960, 720}},
        {"sixel keeps off the last row",
         terminal_of(TermGraphics::sixel, 160, 50, 8, 16),
         320,
         200,
         {20, 1, 960, 720}},
        {"640 x 350 down to fit",
         terminal_of(TermGraphics::kitty, 80, 24, 8, 16),
         640,
         350,
         {8, 0, 512, 384}},
        {"Hercules once",
         terminal_of(TermGraphics::sixel, 100, 40, 10, 20),
         720,
         348,
         {14, 5, 720, 540}},
        {"within sixel's largest picture", limited, 640, 480, {120, 34, 640, 480}},
        {"a tiny terminal",
         terminal_of(TermGraphics::kitty, 10, 3, 8, 16),
         640,
         480,
         {1, 0, 64, 48}},
        {"half-blocks", terminal_of(TermGraphics::blocks, 160, 50, 8, 16), 320, 200, {}},
        {"no pixel size", no_pixels, 320, 200, {}},
        {"no frame", terminal_of(TermGraphics::kitty, 160, 50, 8, 16), 0, 0, {}},
        {"sixel in one row", terminal_of(TermGraphics::sixel, 80, 1, 8, 16), 320, 200, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PicturePlace p = pc::picture_place(c.frame_width, c.frame_height, c.terminal);
        EXPECT_EQ(p.width, c.place.width);
        EXPECT_EQ(p.height, c.place.height);
        EXPECT_EQ(p.column, c.place.column);
        EXPECT_EQ(p.row, c.place.row);
    }
}

TEST(PicturePlace, sixel_bands_are_whole_sixel_rows) {
    const struct {
        unsigned cell_height, band_rows;
    } cases[] = {{16, 3}, {18, 1}, {17, 6}, {20, 3}, {15, 2}, {200, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(pc::picture_band_rows(terminal_of(TermGraphics::sixel, 80, 24, 8, c.cell_height)),
                  c.band_rows)
            << c.cell_height;
        EXPECT_EQ(pc::picture_band_rows(terminal_of(TermGraphics::kitty, 80, 24, 8, c.cell_height)),
                  1u);
    }
}

// What a paint wrote, fed to the model terminal of the test.
ModelTerminal* model = nullptr;
std::string written;

void to_model(const char* bytes, size_t count) {
    written.append(bytes, count);
    if (model != nullptr) model->feed(bytes, count);
}

pc::Frame test_frame(unsigned width, unsigned height, unsigned seed) {
    pc::Frame f;
    f.width = width;
    f.height = height;
    f.rgb.resize(size_t(width) * height * 3);
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x) {
            uint8_t* p = f.rgb.data() + (size_t(y) * width + x) * 3;
            unsigned c = ((x / 2) ^ (y + seed)) % 16;
            p[0] = uint8_t(c * 17);
            p[1] = uint8_t(255 - c * 16);
            p[2] = uint8_t((c * 85) & 0xFF);
        }
    return f;
}

// A picture pixel as the terminal shows it under sixel, whose colours are
// percentages.
uint8_t shown_level(TermGraphics graphics, uint8_t v) {
    if (graphics == TermGraphics::kitty) return v;
    unsigned percent = (v * 100u + 127) / 255;
    return uint8_t((percent * 255 + 50) / 100);
}

// The screen enlarged as the picture shows it: each picture pixel is the
// screen pixel its top-left corner falls on.
void expect_enlarged(const pc::Frame& seen, const pc::Frame& f, const PicturePlace& p,
                     unsigned cell_width, unsigned cell_height, TermGraphics graphics) {
    for (unsigned y = 0; y < p.height; ++y)
        for (unsigned x = 0; x < p.width; ++x) {
            const uint8_t* want =
                f.rgb.data() +
                (size_t(y * f.height / p.height) * f.width + x * f.width / p.width) * 3;
            const uint8_t* got =
                seen.rgb.data() +
                (size_t(p.row * cell_height + y) * seen.width + p.column * cell_width + x) * 3;
            for (int k = 0; k < 3; ++k)
                ASSERT_EQ(got[k], shown_level(graphics, want[k])) << x << "," << y;
        }
}

class PicturePaint : public testing::TestWithParam<TermGraphics> {
  protected:
    void TearDown() override { model = nullptr; }
};

TEST_P(PicturePaint, a_paint_shows_the_screen_and_sends_again_only_the_bands_that_changed) {
    TermGraphics graphics = GetParam();
    PictureTerminal t = terminal_of(graphics, 80, 32, 8, 16);  // 640 x 512 pixels
    ModelTerminal terminal(graphics == TermGraphics::kitty ? ModelKind::kitty : ModelKind::sixel,
                           80, 32, 8, 16);
    model = &terminal;
    written.clear();
    pc::pictures_reset(t, to_model);
    pc::Frame f = test_frame(320, 200, 0);
    ASSERT_TRUE(pc::paint_picture(f));
    PicturePlace p = pc::picture_place(320, 200, t);
    ASSERT_EQ(p.width, 640u);
    ASSERT_EQ(p.height, 480u);
    unsigned band_height = 16 * pc::picture_band_rows(t);
    EXPECT_EQ(pc::picture_bands_sent(), (480 + band_height - 1) / band_height);
    EXPECT_EQ(terminal.faults(), "");
    expect_enlarged(terminal.picture(), f, p, 8, 16, graphics);

    // The same screen again: not a byte.
    written.clear();
    ASSERT_TRUE(pc::paint_picture(f));
    EXPECT_EQ(written, "");
    EXPECT_EQ(pc::picture_bands_sent(), 0u);

    // One pixel of screen row 100: picture rows 240 to 242, in one band.
    f.rgb[(100 * 320 + 7) * 3] ^= 0xFF;
    ASSERT_TRUE(pc::paint_picture(f));
    EXPECT_EQ(pc::picture_bands_sent(), 1u);
    EXPECT_LT(written.size(), size_t(640) * band_height * 3 * 4 / 3 + 1000);
    expect_enlarged(terminal.picture(), f, p, 8, 16, graphics);

    // Every row changed: every band.
    pc::Frame g = test_frame(320, 200, 5);
    ASSERT_TRUE(pc::paint_picture(g));
    EXPECT_EQ(pc::picture_bands_sent(), (480 + band_height - 1) / band_height);
    expect_enlarged(terminal.picture(), g, p, 8, 16, graphics);
    EXPECT_EQ(terminal.faults(), "");
}

TEST_P(PicturePaint, a_screen_of_another_size_replaces_the_picture_whole) {
    TermGraphics graphics = GetParam();
    PictureTerminal t = terminal_of(graphics, 100, 40, 8, 16);
    ModelTerminal terminal(graphics == TermGraphics::kitty ? ModelKind::kitty : ModelKind::sixel,
                           100, 40, 8, 16);
    model = &terminal;
    pc::pictures_reset(t, to_model);
    ASSERT_TRUE(pc::paint_picture(test_frame(320, 200, 1)));
    pc::Frame f = test_frame(720, 348, 2);
    ASSERT_TRUE(pc::paint_picture(f));
    PicturePlace p = pc::picture_place(720, 348, t);
    pc::Frame seen = terminal.picture();
    expect_enlarged(seen, f, p, 8, 16, graphics);
    // Nothing of the first picture is left around the second.
    for (unsigned y = 0; y < seen.height; ++y)
        for (unsigned x = 0; x < seen.width; ++x) {
            bool inside = x >= p.column * 8 && x < p.column * 8 + p.width && y >= p.row * 16 &&
                          y < p.row * 16 + p.height;
            if (inside) continue;
            const uint8_t* px = seen.rgb.data() + (size_t(y) * seen.width + x) * 3;
            ASSERT_EQ(px[0] | px[1] | px[2], 0) << x << "," << y;
        }
    EXPECT_EQ(terminal.faults(), "");
}

INSTANTIATE_TEST_SUITE_P(Protocols, PicturePaint,
                         testing::Values(TermGraphics::kitty, TermGraphics::sixel),
                         [](const auto& info) { return pc::term_graphics_name(info.param); });

TEST(PicturePaintDown, a_picture_smaller_than_the_screen_averages_the_pixels_it_stands_for) {
    PictureTerminal t = terminal_of(TermGraphics::kitty, 40, 15, 8, 16);  // 320 x 240
    ModelTerminal terminal(ModelKind::kitty, 40, 15, 8, 16);
    model = &terminal;
    pc::pictures_reset(t, to_model);
    pc::Frame f;
    f.width = 640;
    f.height = 480;
    f.rgb.assign(640 * 480 * 3, 0);
    for (unsigned y = 0; y < 480; ++y)
        for (unsigned x = 0; x < 640; x += 2)
            std::memset(f.rgb.data() + (y * 640 + x) * 3, 0xFF, 3);  // white and black columns
    ASSERT_TRUE(pc::paint_picture(f));
    pc::Frame seen = terminal.picture();
    for (unsigned y = 0; y < 240; ++y)
        for (unsigned x = 0; x < 320; ++x)
            ASSERT_EQ(seen.rgb[(y * seen.width + x) * 3], 127) << x << "," << y;
    model = nullptr;
}

TEST(PicturePaintDown, taking_the_picture_away_deletes_kittys_images) {
    PictureTerminal t = terminal_of(TermGraphics::kitty, 80, 32, 8, 16);
    ModelTerminal terminal(ModelKind::kitty, 80, 32, 8, 16);
    model = &terminal;
    pc::pictures_reset(t, to_model);
    ASSERT_TRUE(pc::paint_picture(test_frame(320, 200, 0)));
    EXPECT_TRUE(pc::picture_shown());
    EXPECT_EQ(terminal.kitty_images_placed(), 30u);
    pc::remove_picture();
    EXPECT_FALSE(pc::picture_shown());
    EXPECT_EQ(terminal.kitty_images_placed(), 0u);
    // Shown again whole after that.
    ASSERT_TRUE(pc::paint_picture(test_frame(320, 200, 0)));
    EXPECT_EQ(terminal.kitty_images_placed(), 30u);
    model = nullptr;
}

TEST(PicturePaintDown, a_terminal_without_pixels_gets_no_picture) {
    PictureTerminal t = terminal_of(TermGraphics::kitty, 80, 24, 0, 0);
    written.clear();
    pc::pictures_reset(t, to_model);
    EXPECT_FALSE(pc::paint_picture(test_frame(320, 200, 0)));
    EXPECT_EQ(written, "");
}

}  // namespace
