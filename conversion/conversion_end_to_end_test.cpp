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
    int screen_width, screen_height; // the viewer's graphics screen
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

} // namespace
