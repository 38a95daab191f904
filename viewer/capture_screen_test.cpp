/*
 * Checks the way from a capture state to a visible screen: the type chosen, the mode set or
 * refused, and the colours loaded. Apart from the first test, which works on a local state, each
 * one resets the system, fills the shared capture_state and, for colours, capture_colours, and
 * then calls choose_capture_screen. The outcome is read back from the video mode, from text memory
 * or from the pixels of a rendered frame. Filling must follow the reset, which covers those
 * stores, and drawing must follow the choice, which sets up the screen.
 */
#include <gtest/gtest.h>

#include "viewer/display_test_support.h"

namespace {

using namespace display_test;

class CaptureScreen : public ::testing::Test {
protected:
    // Detaches the host before the fixture that owns it goes away.
    void TearDown() override { pc::set_host(nullptr); }
    // Sets just the four fields that capture_screen_type reads; the rest of the shared state keeps
    // its reset values, so call this after reset_all.
    void capture(int group, int height, int width, int bits) {
        capture_state.adapter_group = uint8_t(group);
        capture_state.height = int16_t(height);
        capture_state.width = int16_t(width);
        capture_state.bits_per_pixel = uint8_t(bits);
    }
    WaitHost host;
};

TEST_F(CaptureScreen, the_screen_type_follows_adapter_group_size_and_bits_per_pixel) {
    struct Case {
        int group, height, width, bits;
        int want;
    };
    const Case cases[] = {
        {0, 200, 320, 4, 7},
        {0, 200, 640, 4, 8},
        {0, 200, 720, 1, 8},   // any other width
        {0, 350, 640, 4, 5},
        {0, 350, 640, 1, 9},
        {0, 350, 640, 2, 6},
        {0, 350, 640, 8, 6},
        {0, 480, 640, 4, 10},
        {0, 348, 720, 1, 0},   // no such EGA/VGA screen
        {1, 348, 720, 1, 3},
        {2, 350, 720, 4, 1},
        {3, 200, 640, 4, 2},
        {4, 200, 320, 8, 11},
        {4, 400, 640, 8, 16},
        {4, 200, 360, 8, 0},
        {5, 200, 320, 2, 13},
        {5, 200, 640, 1, 12},
        {5, 200, 720, 1, 0},
        {6, 200, 320, 4, 0},   // no such group
        {255, 200, 320, 4, 0},
    };
    for (const Case& c : cases) {
        CaptureState s;
        capture_state_defaults(&s);
        s.adapter_group = uint8_t(c.group);
        s.height = int16_t(c.height);
        s.width = int16_t(c.width);
        s.bits_per_pixel = uint8_t(c.bits);
        EXPECT_EQ(capture_screen_type(s), c.want)
            << "group " << c.group << " " << c.width << "x" << c.height << "x" << c.bits;
    }
}

TEST_F(CaptureScreen, a_capture_the_adapter_can_show_gets_its_mode) {
    struct Case {
        pc::Adapter machine;
        int group, height, width, bits;
        bool shown;
        int mode;   // the mode afterwards
    };
    // A refused row expects the text mode left by the reset: 0x07 on the Hercules, 0x03 elsewhere.
    // Some shown rows expect that same number, so the mode alone does not prove the outcome and
    // the return value is compared as well.
    const Case cases[] = {
        {pc::Adapter::vga, 0, 480, 640, 4, true, 0x12},
        {pc::Adapter::ega, 0, 480, 640, 4, false, 0x03},
        {pc::Adapter::ega, 0, 350, 640, 1, true, 0x09},
        {pc::Adapter::ega, 0, 200, 320, 4, true, 0x0D},
        {pc::Adapter::vga, 4, 200, 320, 8, true, 0x13},
        {pc::Adapter::ega, 4, 200, 320, 8, false, 0x03},
        {pc::Adapter::cga, 5, 200, 320, 2, true, 0x04},
        {pc::Adapter::vga, 5, 200, 640, 1, true, 0x06},
        {pc::Adapter::cga, 0, 350, 640, 4, false, 0x03},
        {pc::Adapter::hercules, 1, 348, 720, 1, true, 0x07},
        {pc::Adapter::hercules, 2, 350, 720, 4, true, 0x07},
        {pc::Adapter::cga, 2, 350, 720, 4, false, 0x03},
        {pc::Adapter::ega, 2, 350, 720, 4, false, 0x03},
        {pc::Adapter::vga, 2, 350, 720, 4, false, 0x03},
        {pc::Adapter::hercules, 3, 200, 640, 4, false, 0x07},
        {pc::Adapter::vga, 3, 200, 640, 4, true, 0x03},
    };
    for (const Case& c : cases) {
        reset_all(c.machine, &host);
        capture(c.group, c.height, c.width, c.bits);
        // A cell that a refused capture must leave alone.
        const uint16_t text = c.machine == pc::Adapter::hercules ? 0xB000 : 0xB800;
        // Setting a BIOS mode blanks text memory, so a surviving Q also rules out a mode set to
        // the number already in force, which get_video_mode could not reveal.
        poke_byte(text, 0, 'Q');
        const int shown = choose_capture_screen();
        SCOPED_TRACE(testing::Message() << adapter_label(c.machine) << " group " << c.group
                                        << " " << c.width << "x" << c.height);
        EXPECT_EQ(shown != 0, c.shown);
        EXPECT_EQ(get_video_mode(), c.mode);
        if (!c.shown) {
            EXPECT_EQ(peek_byte(text, 0), 'Q');
            EXPECT_EQ(display.display_class, display_text);
        }
    }
}

TEST_F(CaptureScreen, a_640_pixel_256_colour_capture_ends_the_viewer_on_a_vga) {
    reset_all(pc::Adapter::vga, &host);
    // This state gives type 16, which can_show lets through on a VGA by its default branch, so it
    // is j_set_screen that stops the run.
    capture(4, 400, 640, 8);
    std::string shown;
    // The row is read inside the wait, while the message is still on the screen. The text has 44
    // characters and the joining blank makes 45.
    host.on_wait = [&] { shown = bottom_row(45); };
    // The program's exit arrives as an exception, so reaching FAIL means that
    // choose_capture_screen returned.
    try {
        choose_capture_screen();
        FAIL() << "the viewer did not end";
    } catch (const pc::ProgramExit& e) {
        EXPECT_EQ(e.code, exit_unknown_screen_type);
    }
    // The text, the joining blank and the empty second text.
    EXPECT_EQ(shown, "j_set_screen: did not understand screen type ");
}

TEST_F(CaptureScreen, with_screen_code_z_no_capture_is_shown) {
    reset_all(pc::Adapter::vga, &host);
    const char* argv[] = {"nxview", "pic.scr", "-SZ"};
    scan_options(3, argv);
    for (int group = 0; group <= 5; ++group) {
        // Each group gets a size that maps to a real type: 320 x 480 in group 0 gives 10, and 320
        // x 200 in group 5 gives 13. The refusals therefore come from the adapter code, not from a
        // type of 0.
        capture(group, group == 0 ? 480 : 200, 320, 4);
        EXPECT_EQ(choose_capture_screen(), 0) << "group " << group;
    }
    EXPECT_EQ(get_video_mode(), 0x03);
}

// Bands of the 16 colours across the top of a 640-pixel planar screen.
void draw_colour_bands() {
    for (int i = 0; i < 16; ++i) {
        // Sixteen bands of 40 pixels fill the 640 columns. The colour goes in the upper four bits,
        // and the tests sample each band at its centre, column i * 40 + 20 of row 5.
        planar16_fill_rect(0, 10, int16_t(i * 40), 40, int16_t(i << 4));
    }
}

TEST_F(CaptureScreen, on_an_ega_each_palette_register_gets_the_nearest_colour_to_its_dac_triple) {
    reset_all(pc::Adapter::ega, &host);
    capture(0, 350, 640, 4);
    int want[16];
    for (int i = 0; i < 16; ++i) {
        // Entry i points at a DAC triple a little off EGA colour want[i].
        const int entry = i == 3 ? 200 : 16 + i * 3;   // 200: no EGA colour number
        // The 16 wanted colours all differ, and none equals its palette entry, so a register
        // loaded with the bare entry would show the wrong colour. For i = 0 the entry is 16 and
        // the colour is 3.
        want[i] = (i * 7 + 3) % 64;
        capture_colours.palette[i] = uint8_t(entry);
        const int levels[3] = {((want[i] >> 2) & 1) * 42 + ((want[i] >> 5) & 1) * 21,
                               ((want[i] >> 1) & 1) * 42 + ((want[i] >> 4) & 1) * 21,
                               (want[i] & 1) * 42 + ((want[i] >> 3) & 1) * 21};
        for (int ch = 0; ch < 3; ++ch) {
            // The shift goes down only from 63, to stay within the 6-bit range. Levels are 21
            // apart, so 3 off cannot change the nearest one: colour 3, with levels 0, 42, 42, is
            // stored as 3, 45, 45.
            const int off = levels[ch] == 63 ? -3 : 3;
            capture_colours.dac[entry * 3 + ch] = uint8_t(levels[ch] + off);
        }
    }
    // Entry 5 points at a triple that is exactly its own colour.
    capture_colours.palette[5] = 5;
    // Bytes 15 to 17 are the triple at 3 x 5. Red 42, green 0 and blue 42 make colour 5, so the
    // search keeps its start colour.
    capture_colours.dac[15] = 42;
    capture_colours.dac[16] = 0;
    capture_colours.dac[17] = 42;
    want[5] = 5;

    ASSERT_EQ(choose_capture_screen(), 1);
    EXPECT_EQ(get_video_mode(), 0x10);
    draw_colour_bands();
    pc::Frame frame;
    pc::render_frame(&frame);
    ASSERT_EQ(frame.width, 640u);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(pixel(frame, unsigned(i * 40 + 20), 5), ega_rgb(want[i])) << "register " << i;
    }
}

TEST_F(CaptureScreen, on_a_vga_the_palette_registers_and_the_whole_dac_are_loaded) {
    reset_all(pc::Adapter::vga, &host);
    capture(0, 480, 640, 4);
    for (int i = 0; i < 16; ++i) {
        // Entries 32 to 47 differ from the register numbers, so the colours come out right only if
        // the registers are loaded too. Each channel has its own ramp, which would expose swapped
        // channels.
        const int entry = 32 + i;
        capture_colours.palette[i] = uint8_t(entry);
        capture_colours.dac[entry * 3 + 0] = uint8_t(i * 4);
        capture_colours.dac[entry * 3 + 1] = uint8_t(63 - i * 4);
        capture_colours.dac[entry * 3 + 2] = uint8_t(i);
    }
    ASSERT_EQ(choose_capture_screen(), 1);
    draw_colour_bands();
    pc::Frame frame;
    pc::render_frame(&frame);
    // Widens a 6-bit level to 8 bits by repeating its top two bits at the bottom, so 0 stays 0 and
    // 63 becomes 255.
    auto dac = [](int v) { return uint8_t((v << 2) | (v >> 4)); };
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(pixel(frame, unsigned(i * 40 + 20), 5),
                  (Rgb{dac(i * 4), dac(63 - i * 4), dac(i)}))
            << "register " << i;
    }
}

TEST_F(CaptureScreen, a_256_colour_capture_shows_its_pixels_through_the_loaded_dac) {
    reset_all(pc::Adapter::vga, &host);
    capture(4, 200, 320, 8);
    // For this group the palette registers are not loaded, so the pixel byte itself selects the
    // DAC triple.
    capture_colours.dac[0x55 * 3 + 0] = 10;
    capture_colours.dac[0x55 * 3 + 1] = 20;
    capture_colours.dac[0x55 * 3 + 2] = 30;
    ASSERT_EQ(choose_capture_screen(), 1);
    linear256_fill_rect(0, 4, 0, 4, 0x50);   // pixel byte 0x55
    pc::Frame frame;
    pc::render_frame(&frame);
    ASSERT_EQ(frame.width, 320u);
    // The levels 10, 20 and 30 widen to 40, 80 + 1 and 120 + 1.
    EXPECT_EQ(pixel(frame, 1, 1), (Rgb{40, 81, 121}));
}

}  // namespace
