// The conversion as a user meets it: nxview started headless on a capture
// its adapter cannot show, Return in the box, the real format program, the
// result in the single-image viewer, Esc, and nothing left behind.
#include <gtest/gtest.h>

#include "hosts/spawn_for_tests.h"
#include "tools/png_io.h"
#include "tools/qvb_test_support.h"

namespace {

using namespace qvb_test;

// A 640 x 480 capture in 16 colours: palette register i selects DAC
// register i, which holds grey i x 4; the pixel is the grey's top four bits.
std::vector<uint8_t> grey_capture_16(const Luminance& lum) {
    CaptureState state;
    capture_state_defaults(&state);
    capture_state_for_screen_type(10, &state);
    CaptureColours colours{};
    for (int i = 0; i < 16; ++i) {
        colours.colour_map[i] = uint8_t(i);
        colours.palette[i] = uint8_t(i);
        colours.dac[3 * i] = colours.dac[3 * i + 1] = colours.dac[3 * i + 2] = uint8_t(i * 4);
    }
    std::vector<uint8_t> pixels(640 * 480);
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            pixels[size_t(y) * 640 + size_t(x)] =
                uint8_t(std::clamp(lum(x + 0.5, y + 0.5), 0.0, 255.0)) >> 4;
        }
    }
    return encode_graphics_capture(state, colours, pixels.data());
}

// The 16-colour picture: the test picture spread over 640 x 480.
double picture_640(double x, double y) {
    return test_picture(x / 2.0, y / 2.4);
}

// What the 16-colour capture shows: the DAC value i x 4 widened to 8 bits.
double shown_16(double x, double y) {
    const int i = int(std::clamp(picture_640(x, y), 0.0, 255.0)) >> 4;
    return double(((i * 4) << 2) | ((i * 4) >> 4));
}

struct Case {
    const char* adapter;
    bool sixteen_colours;
    int screen_width, screen_height;  // the viewer's graphics screen
    // The converted view: the format program is told the adapter, so the
    // view has the screen's own shape, as large as the first view holds.
    int view_width, view_height;
    int source_width, source_height;
};

class ConversionEndToEnd : public QvbTest, public testing::WithParamInterface<Case> {
  public:
    pc::ProgramRun nxview(const std::string& keys, const std::string& screenshot) {
        fs::create_directories(dir_ / "inter");
        return pc::run_program_file(NX_BIN_DIR "/nxview",
                                    {"--adapter=" + std::string(GetParam().adapter),
                                     "--keys=" + keys, "--screenshot=" + screenshot,
                                     at("pic.scr").string(), "-E" NX_BIN_DIR,
                                     "-I" + (dir_ / "inter").string()},
                                    dir_.string());
    }
    void expect_nothing_left() const {
        for (const char* name : {"nxview.tmp", "piktshot.b&w", "tempscr.scr", "view.dat"}) {
            EXPECT_FALSE(fs::exists(dir_ / "inter" / name)) << name;
        }
    }
};

TEST_P(ConversionEndToEnd, the_converted_capture_is_shown_and_its_files_are_gone) {
    const Case& c = GetParam();
    write_file(at("pic.scr"),
               c.sixteen_colours ? grey_capture_16(picture_640) : grey_capture_256(test_picture));

    // The box, as text (a text screenshot cannot hold the viewer's graphics
    // screen, so this run leaves the box with Esc).
    pc::ProgramRun r = nxview("Esc", at("box.txt").string());
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string box = read_file(at("box.txt"));
    EXPECT_NE(box.find("This screen image must be converted before viewing"), std::string::npos)
        << box;
    EXPECT_NE(box.find("Press Return to start conversion,"), std::string::npos);
    expect_nothing_left();

    // The viewer's screen after Return, as pixels.
    r = nxview("Return,Esc", at("shot%d.png").string());
    ASSERT_EQ(r.status, 0) << r.err;
    expect_nothing_left();
    GreyImage shot;
    std::string error;
    ASSERT_TRUE(read_grey_png(at("shot1.png").string(), &shot, &error)) << error;
    ASSERT_EQ(shot.width, c.screen_width);
    ASSERT_EQ(shot.height, c.screen_height);

    // At factor 1 the view's dot (x, y) is the screen's pixel (x, y); ink is
    // shown dark. Over blocks of the part of the view on the screen (left of
    // the scroll bar, above the bottom strip), the share of dark pixels
    // follows the darkness of the source within 0.06 (it keeps to about 0.02).
    BitImage seen;
    seen.width = std::min(c.view_width, c.screen_width - 8);
    seen.height = std::min(c.view_height, c.screen_height - 19);
    seen.bytes_per_row = (seen.width + 7) / 8;
    seen.rows.assign(size_t(seen.bytes_per_row) * size_t(seen.height), 0);
    for (int y = 0; y < seen.height; ++y) {
        for (int x = 0; x < seen.width; ++x) {
            if (shot.pixels[size_t(y) * size_t(shot.width) + size_t(x)] < 128) {
                seen.rows[size_t(y) * size_t(seen.bytes_per_row) + size_t(x >> 3)] |=
                    uint8_t(0x80 >> (x & 7));
            }
        }
    }
    const Luminance source = c.sixteen_colours ? Luminance(shown_16) : Luminance(test_picture);
    // Block errors measured in the view's own scale: the whole view shows
    // the whole source.
    double worst = 0.0;
    const int block_w = 32, block_h = 16;
    for (int by = 0; by + block_h <= seen.height; by += block_h) {
        for (int bx = 0; bx + block_w <= seen.width; bx += block_w) {
            double sum = 0.0;
            for (int y = by; y < by + block_h; ++y) {
                for (int x = bx; x < bx + block_w; ++x) {
                    sum += source((x + 0.5) * c.source_width / c.view_width,
                                  (y + 0.5) * c.source_height / c.view_height);
                }
            }
            const double darkness = 1.0 - sum / (block_w * block_h) / 255.0;
            worst = std::max(worst, std::abs(ink_share(seen, bx, by, block_w, block_h) - darkness));
        }
    }
    EXPECT_LT(worst, 0.06) << "the screenshot does not follow the picture";
}

INSTANTIATE_TEST_SUITE_P(Adapters, ConversionEndToEnd,
                         testing::Values(Case{"cga", false, 640, 200, 579, 181, 320, 200},
                                         Case{"hercules", false, 720, 348, 681, 329, 320, 200},
                                         Case{"ega", false, 640, 350, 605, 331, 320, 200},
                                         Case{"ega", true, 640, 350, 605, 331, 640, 480}),
                         [](const testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.adapter) +
                                    (info.param.sixteen_colours ? "_16" : "_256");
                         });

// ---- The converted picture keeps its shape ---------------------------------

// A capture of the screen type: a black disc on white that is round on the
// capture's own monitor, which shows every screen 4:3. Its diameter is 80% of
// the screen's lines and 60% of its dots (0.8 x 3 = 0.6 x 4), its centre the
// screen's.
std::vector<uint8_t> disc_capture(int screen_type) {
    CaptureState state;
    capture_state_defaults(&state);
    capture_state_for_screen_type(screen_type, &state);
    // Paper is the highest value (15 of 256 colours, white in the default
    // DAC); each palette register but the first selects white.
    CaptureColours colours{};
    for (int i = 0; i < colour_map_size; ++i)
        colours.colour_map[i] = uint8_t(i);
    for (int i = 1; i < palette_size; ++i)
        colours.palette[i] = 0x3F;
    const int bits = state.bits_per_pixel;
    const uint8_t paper = bits >= 4 ? 15 : uint8_t((1 << bits) - 1);
    const int w = state.width, h = state.height;
    const double rx = 0.3 * w, ry = 0.4 * h;
    std::vector<uint8_t> pixels(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const double dx = (x + 0.5 - w / 2.0) / rx, dy = (y + 0.5 - h / 2.0) / ry;
            pixels[size_t(y) * size_t(w) + size_t(x)] = dx * dx + dy * dy <= 1.0 ? 0 : paper;
        }
    }
    return encode_graphics_capture(state, colours, pixels.data());
}

struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // inclusive
    void add(int x, int y) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
    }
    bool empty() const { return right < 0; }
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

struct ShapeCase {
    const char* capture;  // what it shows, for the test's name
    int screen_type;
    const char* adapter;              // one that cannot show it
    int screen_width, screen_height;  // the viewer's screen on that adapter
};

class ConvertedShape : public QvbTest, public testing::WithParamInterface<ShapeCase> {};

// Seen as a monitor shows the viewer's screen (4:3), the disc is round
// within 5%, whole and centred in the picture as on its own screen, and at
// least 40% of the view's height, in the view of the first key wait after
// the conversion (at factor 1: it holds the whole picture).
TEST_P(ConvertedShape, a_round_disc_is_seen_round_and_whole_in_the_first_view) {
    const ShapeCase& c = GetParam();
    write_file(at("disc.scr"), disc_capture(c.screen_type));
    fs::create_directories(dir_ / "inter");
    const pc::ProgramRun r = pc::run_program_file(
        NX_BIN_DIR "/nxview",
        {"--display=headless", "--adapter=" + std::string(c.adapter), "--keys=Return,Esc",
         "--screenshot=" + at("shot%d.png").string(), at("disc.scr").string(), "-E" NX_BIN_DIR,
         "-I" + (dir_ / "inter").string()},
        dir_.string());
    ASSERT_EQ(r.status, 0) << r.err;
    GreyImage shot;
    std::string error;
    ASSERT_TRUE(read_grey_png(at("shot1.png").string(), &shot, &error)) << error;
    ASSERT_EQ(shot.width, c.screen_width) << "the viewer's screen after the conversion";
    ASSERT_EQ(shot.height, c.screen_height);

    // The view: the screen less the scroll bar's 8 dots and the 19 lines
    // below. Ink shows dark, paper light, and the view beyond the picture
    // dark: the picture is where paper is, the disc the ink within it.
    const int view_width = c.screen_width - 8, view_height = c.screen_height - 19;
    auto light = [&](int x, int y) {
        return shot.pixels[size_t(y) * size_t(shot.width) + size_t(x)] >= 128;
    };
    Box picture, disc;
    for (int y = 0; y < view_height; ++y) {
        for (int x = 0; x < view_width; ++x) {
            if (light(x, y)) picture.add(x, y);
        }
    }
    ASSERT_FALSE(picture.empty());
    for (int y = picture.top; y <= picture.bottom; ++y) {
        for (int x = picture.left; x <= picture.right; ++x) {
            if (!light(x, y)) disc.add(x, y);
        }
    }
    ASSERT_FALSE(disc.empty());
    const double seen_width = disc.width() * 4.0 / c.screen_width;
    const double seen_height = disc.height() * 3.0 / c.screen_height;
    EXPECT_NEAR(seen_width / seen_height, 1.0, 0.05)
        << "the disc is " << disc.width() << " x " << disc.height() << " dots";
    // Whole: paper on every side of it, as much on the one as on the other,
    // so that no part of the picture is cut off.
    const int left = disc.left - picture.left, right = picture.right - disc.right;
    const int top = disc.top - picture.top, bottom = picture.bottom - disc.bottom;
    EXPECT_GT(std::min({left, right, top, bottom}), 0);
    EXPECT_NEAR(left, right, 0.03 * picture.width());
    EXPECT_NEAR(top, bottom, 0.03 * picture.height());
    EXPECT_GE(disc.height(), 0.4 * view_height);
}

// Every graphics screen type with each adapter that cannot show it.
INSTANTIATE_TEST_SUITE_P(CapturesAndAdapters, ConvertedShape,
                         testing::Values(ShapeCase{"hercules_720x348", 3, "vga", 640, 480},
                                         ShapeCase{"hercules_720x348", 3, "ega", 640, 350},
                                         ShapeCase{"hercules_720x348", 3, "cga", 640, 200},
                                         ShapeCase{"ega_640x350x16", 5, "hercules", 720, 348},
                                         ShapeCase{"ega_640x350x16", 5, "cga", 640, 200},
                                         ShapeCase{"ega_640x350x4", 6, "hercules", 720, 348},
                                         ShapeCase{"ega_640x350x4", 6, "cga", 640, 200},
                                         ShapeCase{"ega_640x350x2", 9, "hercules", 720, 348},
                                         ShapeCase{"ega_640x350x2", 9, "cga", 640, 200},
                                         ShapeCase{"ega_320x200x16", 7, "hercules", 720, 348},
                                         ShapeCase{"ega_320x200x16", 7, "cga", 640, 200},
                                         ShapeCase{"ega_640x200x16", 8, "hercules", 720, 348},
                                         ShapeCase{"ega_640x200x16", 8, "cga", 640, 200},
                                         ShapeCase{"vga_640x480x16", 10, "hercules", 720, 348},
                                         ShapeCase{"vga_640x480x16", 10, "ega", 640, 350},
                                         ShapeCase{"vga_640x480x16", 10, "cga", 640, 200},
                                         ShapeCase{"vga_320x200x256", 11, "hercules", 720, 348},
                                         ShapeCase{"vga_320x200x256", 11, "ega", 640, 350},
                                         ShapeCase{"vga_320x200x256", 11, "cga", 640, 200},
                                         ShapeCase{"cga_640x200x2", 12, "hercules", 720, 348},
                                         ShapeCase{"cga_320x200x4", 13, "hercules", 720, 348}),
                         [](const testing::TestParamInfo<ShapeCase>& info) {
                             return std::string(info.param.capture) + "_on_" + info.param.adapter;
                         });

}  // namespace
