// Rendering captures as their screens showed them: the colours of each kind
// of screen, text cells in the built-in font, and damaged captures.
#include <gtest/gtest.h>

#include "capture/capture_reader.h"
#include "capture/capture_reader_state.h"
#include "fileaccess/scramble.h"
#include "fileaccess/slot.h"
#include "font/font8x12.h"
#include "pc/host.h"
#include "pc/machine.h"
#include "screen/display.h"
#include "screen/message.h"
#include "screen/platform.h"
#include "screen/window.h"
#include "tools/qvb_render.h"
#include "tools/qvb_test_support.h"
#include "viewer/system_reset.h"

namespace {

using namespace qvb_test;

// Every test starts on a freshly reset machine of the default configuration with no host
// installed. The captures that tests build in memory go through a real file, so opening and
// closing are exercised along with the drawing.
class QvbRender : public QvbTest {
  public:
    void SetUp() override {
        QvbTest::SetUp();
        system_reset(pc::MachineConfig{});
        pc::set_host(nullptr);
    }
    // gtest runs this even when a failed ASSERT has left the test early, so a capture still open
    // does not reach the next test.
    void TearDown() override {
        capture_close();
        QvbTest::TearDown();
    }
    bool render(const std::vector<uint8_t>& capture, GreyPicture* picture, std::string* error) {
        write_file(at("c.scr"), capture);
        return render_capture(at("c.scr").string(), picture, error);
    }
};

// The casts are needed because braces refuse to narrow an int; a value outside 0 to 255 would
// wrap.
pc::Rgb rgb(int r, int g, int b) {
    return pc::Rgb{uint8_t(r), uint8_t(g), uint8_t(b)};
}
bool same(pc::Rgb a, pc::Rgb b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

TEST_F(QvbRender, each_screen_kind_shows_its_own_colours) {
    // Pixel value 3 goes through palette[3] = 9 to DAC entry 9, whose red byte is dac[3 * 9 + 0],
    // that is dac[27].
    CaptureColours vga{};
    vga.palette[3] = 9;
    vga.dac[27] = 63; // DAC 9: red
    // The green byte of DAC entry 5. Its 6 bits widen to 8 as 32 * 4 + 32 / 16 = 130, the 0x82
    // expected below.
    vga.dac[3 * 5 + 1] = 32;
    CaptureColours ega{};
    // Both EGA cases read this value. With 350 lines the three low-intensity bits give 0x55 to
    // each channel and the green bit adds 0xAA; with 200 lines bit 4 is the intensity, which gives
    // the same bright green.
    ega.palette[3] = 0x3A; // bright green on a 350-line EGA
    CaptureColours none{};
    struct Case {
        const char* label;
        int screen_type;
        const CaptureColours* colours;
        int value;
        pc::Rgb expected;
    };
    const Case cases[] = {
        {"VGA 16 colours: palette then DAC", 10, &vga, 3, rgb(255, 0, 0)},
        {"EGA 350 lines: the palette's EGA colour", 5, &ega, 3, rgb(0x55, 0xFF, 0x55)},
        {"EGA 200 lines: CGA-type monitor", 8, &ega, 3, rgb(0x55, 0xFF, 0x55)},
        {"no palette record: the default palette", 5, &none, 6, rgb(0xAA, 0x55, 0)},
        {"256 colours: the DAC", 11, &vga, 5, rgb(0, 0x82, 0)},
        {"256 colours without a DAC: the default DAC", 11, &none, 15, rgb(255, 255, 255)},
        {"Hercules", 3, &none, 1, rgb(255, 255, 255)},
        {"CGA 640 x 200", 12, &none, 1, rgb(255, 255, 255)},
        {"CGA 320 x 200", 13, &none, 1, rgb(0x55, 0xFF, 0xFF)},
        {"CGA mode on a VGA: palette then DAC", 13, &vga, 3, rgb(255, 0, 0)},
    };
    for (const Case& c : cases) {
        CaptureState state;
        // The defaults go in first because the screen type is set on top of them.
        capture_state_defaults(&state);
        capture_state_for_screen_type(c.screen_type, &state);
        pc::Rgb table[256];
        capture_colour_table(state, *c.colours, table);
        const pc::Rgb got = table[c.value];
        // The channels are printed as int because a uint8_t would be streamed as a character.
        EXPECT_TRUE(same(got, c.expected))
            << c.label << ": " << int(got.r) << "," << int(got.g) << "," << int(got.b);
    }
}

TEST_F(QvbRender, a_256_colour_capture_gives_the_luminance_of_each_pixel) {
    // Three flat areas: 0 at the top left, 252 at the bottom left and 128 over the whole right
    // half.
    const Luminance lum = [](double x, double y) { return x < 160 ? (y < 100 ? 0 : 252) : 128; };
    GreyPicture p;
    std::string error;
    ASSERT_TRUE(render(grey_capture_256(lum), &p, &error)) << error;
    ASSERT_EQ(p.width, 320);
    ASSERT_EQ(p.height, 200);
    // The DAC's 6 bits widen to 8 as the screen shows them: 63 is 255.
    EXPECT_NEAR(p.grey[0], 0.0, 0.5);
    EXPECT_NEAR(p.grey[150 * 320 + 10], 255.0, 0.5);
    // Column 300 lies in the right half: 128 keeps 32 in the DAC's 6 bits, which widens to 130.
    EXPECT_NEAR(p.grey[50 * 320 + 300], 130.0, 0.5);
}

TEST_F(QvbRender, a_scrambled_capture_renders_like_the_plain_one) {
    const std::vector<uint8_t> plain = grey_capture_256(test_picture);
    GreyPicture a, b;
    std::string error;
    ASSERT_TRUE(render(plain, &a, &error)) << error;
    ASSERT_TRUE(render(scrambled_copy(plain), &b, &error)) << error;
    // No tolerance here: unscrambling has to give back the same bytes, so the greys must match
    // exactly.
    EXPECT_EQ(a.grey, b.grey);
}

TEST_F(QvbRender, text_cells_are_drawn_with_the_built_in_font_in_their_colours) {
    TextCapture text;
    text.cells[0] = 'A';
    text.cells[1] = 0x0F; // bright white on black
    text.cells[2] = 0xDB; // full block
    text.cells[3] = 0x1E; // yellow on blue
    GreyPicture p;
    std::string error;
    ASSERT_TRUE(render(text.encoded(), &p, &error)) << error;
    // 80 cells of 8 dots across, and below 25 rows of 12 lines down.
    ASSERT_EQ(p.width, 640);
    ASSERT_EQ(p.height, 300);
    const uint8_t* glyph = font_glyph('A');
    for (int r = 0; r < 12; ++r) {
        for (int b = 0; b < 8; ++b) {
            // Bit 7 of a glyph row is its leftmost dot.
            const bool on = ((glyph[r] >> (7 - b)) & 1) != 0;
            EXPECT_NEAR(p.grey[size_t(r) * 640 + size_t(b)], on ? 255.0 : 0.0, 0.5);
        }
    }
    const float yellow = colour_luminance(rgb(255, 255, 0x55));
    EXPECT_NEAR(p.grey[5 * 640 + 12], yellow, 0.5);
}

TEST_F(QvbRender, damaged_captures_are_refused_with_a_message) {
    const std::vector<uint8_t> good = grey_capture_256(test_picture);
    std::vector<uint8_t> unknown_record = good;
    // The first content record behind the leading records becomes type 77.
    const size_t first_row = 4 + 82 + 4 + 180 + 4 + 256 + 4 + 16 + 4 + 768;
    // Five leading records, each 4 bytes and then 82, 180, 256, 16 or 768 bytes of data, put the
    // next record's type at offset 1322.
    unknown_record[first_row] = 77;
    CaptureState wide;
    capture_state_defaults(&wide);
    capture_state_for_group(0, 2000, 10, 4, &wide);
    CaptureColours colours{};
    std::vector<uint8_t> wide_capture;
    {
        // Only the leading records are written, so the refusal has to come from the screen they
        // describe and not from the content.
        CaptureWriter writer;
        write_leading_records(&writer, wide, colours, "SCR-DUMP");
        wide_capture = writer.bytes;
    }
    struct Case {
        const char* label;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    const Case cases[] = {
        {"cut short", std::vector<uint8_t>(good.begin(), good.begin() + long(good.size() / 2)),
         "ends early"},
        {"an unknown record", unknown_record, "ends early"},
        {"no capture", std::vector<uint8_t>(100, 'x'), "not a capture file"},
        {"too wide", wide_capture, "no graphics screen"},
    };
    for (const Case& c : cases) {
        GreyPicture p;
        // Fresh for each case, so a message left by the case before cannot satisfy the search.
        std::string error;
        EXPECT_FALSE(render(c.bytes, &p, &error)) << c.label;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.label << ": " << error;
        // A slot of -1 means that no capture is open; a refusal has to release the file as a
        // success does.
        EXPECT_EQ(capture_reader.slot, -1) << c.label << ": the capture is closed again";
    }
    GreyPicture p;
    std::string error;
    // Calls render_capture directly, because the render helper would first create the file.
    EXPECT_FALSE(render_capture(at("missing.scr").string(), &p, &error));
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}

} // namespace
