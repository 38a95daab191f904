// The run of the built nxview from the command line to the exit: the file
// that cannot be opened, captures the adapter refuses (a text capture is
// restored all the same, a graphics capture is offered for conversion), the
// screen type without a screen, the -S option, and the demo set.
#include "viewer/nxview_test_support.h"

#include "hosts/screen_text.h"
#include "viewer/display_select.h"

namespace nxview_test {
namespace {

const char mapped_box[] = "The screen image attributes must be mapped before viewing";
const char conversion_box[] = "This screen image must be converted before viewing";
const char screen_type_message[] = "j_set_screen: did not understand screen type";

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The screen the text cells of a capture give.
std::string plain_screen(const std::vector<uint8_t>& cells) {
    uint16_t screen[25][80];
    for (int i = 0; i < 80 * 25; ++i) {
        screen[i / 80][i % 80] = uint16_t(cells[size_t(i) * 2] | cells[size_t(i) * 2 + 1] << 8);
    }
    return pc::text_screen_plain(screen);
}

class Run : public NxviewRun {
  protected:
    std::string graphics_capture(const CaptureState& state) {
        const std::vector<uint8_t> pixels =
            pattern_pixels(state.width, state.height, state.bits_per_pixel);
        return write("pic.scr", encode_graphics_capture(state, distinct_colours(), pixels.data()));
    }
    std::string text_capture(const CaptureState& state) {
        CaptureColours colours = distinct_colours();
        default_text_colours(&colours);
        return write("text.scr", encode_text_capture(state, colours, cells.data()));
    }
    size_t key_waits() const { return trace_lines(trace(), "key wait").size(); }
    const std::vector<uint8_t> cells = pattern_cells();
};

TEST_F(Run, without_a_file_name_could_not_open_and_a_blank_wait_for_a_key) {
    pc::ProgramRun r = nxview({"--screenshot=" + at("shot.txt")});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> screen = read_lines(at("shot.txt"));
    ASSERT_EQ(screen.size(), 25u);
    // "could not open ", the blank that joins the two texts, the empty name;
    // the text screenshot cuts trailing blanks.
    EXPECT_EQ(screen[24], "could not open");
    EXPECT_EQ(key_waits(), 1u);
    EXPECT_EQ(modes(), (std::vector<std::string>{"0x03", "0x03"}));
    EXPECT_EQ(trace().back(), "exit 0");
}

TEST_F(Run, a_file_that_cannot_be_opened_is_named_on_the_message_line) {
    pc::ProgramRun r =
        nxview({"--adapter=hercules", "--screenshot=" + at("shot.txt"), at("missing.scr")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_lines(at("shot.txt"))[24], "could not open  " + at("missing.scr"));
    EXPECT_EQ(modes(), (std::vector<std::string>{"0x07", "0x07"}));
}

TEST_F(Run, a_directory_named_as_the_file_cannot_be_opened) {
    std::filesystem::create_directory(at("pictures"));
    pc::ProgramRun r = nxview({"--screenshot=" + at("shot.txt"), at("pictures")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_lines(at("shot.txt"))[24], "could not open  " + at("pictures"));
    EXPECT_EQ(modes(), (std::vector<std::string>{"0x03", "0x03"}));
}

// The first argument is the file name whatever it looks like, and it is
// also read as an option.
TEST_F(Run, an_option_in_first_place_is_the_file_name_and_an_option) {
    const std::string path = graphics_capture(state_for_group(0, 640, 480, 4));
    pc::ProgramRun r = nxview({"--screenshot=" + at("shot.txt"), "-SC", path});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_lines(at("shot.txt"))[24], "could not open  -SC");
}

TEST_F(Run, a_vga_capture_of_480_lines_is_shown_on_a_vga_and_offered_for_conversion_on_an_ega) {
    const std::string path = graphics_capture(state_for_group(0, 640, 480, 4));
    pc::ProgramRun vga = nxview({"--screenshot=" + at("shot.png"), path});
    ASSERT_EQ(vga.status, 0) << vga.err;
    EXPECT_EQ(modes(), (std::vector<std::string>{"0x03", "0x12", "0x03"}));
    Image image;
    ASSERT_TRUE(read_png(at("shot.png"), &image));
    EXPECT_EQ(image.width, 640u);
    EXPECT_EQ(image.height, 480u);

    pc::ProgramRun ega = nxview({"--adapter=ega", "--screenshot=" + at("shot.txt"), path});
    ASSERT_EQ(ega.status, 0) << ega.err;
    const std::string screen = pc::read_whole_file(at("shot.txt"));
    EXPECT_TRUE(contains(screen, conversion_box)) << screen;
    EXPECT_EQ(modes(), (std::vector<std::string>{"0x03", "0x03"}));
}

// A graphics capture that cannot be shown: the conversion box, and Esc ends
// the run with status 0 in the video mode of the start.
TEST_F(Run, the_conversion_box_answered_with_esc_ends_the_run_in_the_start_mode) {
    struct Case {
        const char* adapter;
        CaptureState state;
        const char* start_mode;
    };
    const Case cases[] = {
        {"--adapter=ega", state_for_type(screen_vga_320x200x256), "0x03"},
        {"--adapter=cga", state_for_type(screen_ega_640x350x16), "0x03"},
        {"--adapter=hercules", state_for_type(screen_cga_320x200x4), "0x07"},
        {"--adapter=vga", state_for_type(screen_herc_page0), "0x03"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.adapter);
        const std::string path = graphics_capture(c.state);
        pc::ProgramRun r =
            nxview({c.adapter, "--keys=Esc", "--screenshot=" + at("shot.txt"), path});
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<std::string> screen = read_lines(at("shot.txt"));
        // The conversion offer's box of four lines, centred from row 4.
        EXPECT_TRUE(contains(screen[4], conversion_box)) << screen[4];
        EXPECT_TRUE(contains(screen[6], "        Press Return to start conversion,"));
        EXPECT_TRUE(contains(screen[7], "        Any other key to ignore"));
        EXPECT_EQ(key_waits(), 1u);
        EXPECT_EQ(modes(), (std::vector<std::string>{c.start_mode, c.start_mode}));
        EXPECT_EQ(trace().back(), "exit 0");
    }
}

// Return in the conversion box starts the conversion run with the capture:
// the format program is started (here there is none to start).
TEST_F(Run, return_in_the_conversion_box_starts_the_conversion_run) {
    const std::string path = graphics_capture(state_for_type(screen_vga_320x200x256));
    const std::string directory = "-I" + dir;
    const std::string program_directory = "-E" + dir;
    pc::ProgramRun r = nxview({"--adapter=cga", "--keys=Esc", path, directory, program_directory});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(trace_lines(trace(), "exec ").empty());

    r = nxview({"--adapter=cga", "--keys=Return", "--screenshot=" + at("shot%d.txt"), path,
                directory, program_directory});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> started = trace_lines(trace(), "exec ");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_TRUE(contains(started[0], "qvb.exe")) << started[0];
    EXPECT_EQ(modes().back(), "0x03");
}

// A text capture that cannot be shown is restored on the text screen that is
// set after the first key, unchanged, and the viewer waits for a second.
TEST_F(Run, a_text_capture_the_adapter_cannot_show_is_restored_after_the_first_key) {
    struct Case {
        const char* adapter;
        int type;
    };
    const Case cases[] = {
        {"--adapter=cga", screen_mono_text},
        {"--adapter=ega", screen_mono_text},
        {"--adapter=vga", screen_mono_text},
        {"--adapter=hercules", screen_colour_text},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.adapter);
        const std::string path = text_capture(state_for_type(c.type));
        pc::ProgramRun r = nxview({c.adapter, "--screenshot=" + at("shot%d.txt"), path});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(key_waits(), 2u);
        const std::string box = pc::read_whole_file(at("shot0.txt"));
        EXPECT_TRUE(contains(box, mapped_box)) << box;
        EXPECT_TRUE(contains(box, "               Press any key to continue."));
        EXPECT_EQ(pc::read_whole_file(at("shot1.txt")), plain_screen(cells));
        EXPECT_EQ(r.out, "");
        // No mode of the capture's own is set: the text screen of the start stays.
        EXPECT_EQ(modes().size(), 2u);
    }
}

// A 640-pixel 256-colour capture names screen type 16, which has no screen:
// the message, a key, and the end with its own status, the start mode not
// set again.
TEST_F(Run, a_screen_type_without_a_screen_ends_the_viewer_with_its_status) {
    const std::string path = graphics_capture(state_for_group(4, 640, 200, 8));
    for (const char* adapter : {"--adapter=vga", "--adapter=ega"}) {
        SCOPED_TRACE(adapter);
        pc::ProgramRun r = nxview({adapter, "--screenshot=" + at("shot.txt"), path});
        EXPECT_EQ(r.status, exit_unknown_screen_type) << r.err;
        EXPECT_EQ(read_lines(at("shot.txt"))[24], screen_type_message);
        EXPECT_EQ(key_waits(), 1u);
        EXPECT_EQ(modes(), (std::vector<std::string>{"0x03"}));
    }
}

// -SV: the adapter is taken to be a VGA whatever the machine has; a mode the
// EGA lacks leaves its screen as it was, and the run goes on.
TEST_F(Run, with_sv_an_ega_is_taken_for_a_vga) {
    const std::string path = graphics_capture(state_for_group(0, 640, 480, 4));
    pc::ProgramRun r = nxview({"--adapter=ega", path, "-SV"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(modes(), (std::vector<std::string>{"0x03", "0x12 not on ega", "0x03"}));
    EXPECT_EQ(key_waits(), 1u);
}

// -SZ: no adapter, so no capture is shown, and a page viewer ends the run
// with the screen-type message when it sets its screen.
TEST_F(Run, with_sz_nothing_is_shown_and_a_page_viewer_ends_the_run) {
    const std::string pic = graphics_capture(state_for_type(screen_ega_640x350x16));
    pc::ProgramRun r = nxview({"--screenshot=" + at("shot.txt"), pic, "-sz"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(pc::read_whole_file(at("shot.txt")), conversion_box));

    const std::string text = text_capture(state_for_type(screen_colour_text));
    r = nxview({"--screenshot=" + at("shot%d.txt"), text, "-SZ"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(pc::read_whole_file(at("shot0.txt")), mapped_box));
    EXPECT_EQ(pc::read_whole_file(at("shot1.txt")), plain_screen(cells));

    const std::string other = write("image.dat", std::vector<uint8_t>(100, 0x55));
    r = nxview({"--screenshot=" + at("shot.txt"), other, "-SZ"});
    EXPECT_EQ(r.status, exit_unknown_screen_type) << r.err;
    EXPECT_EQ(read_lines(at("shot.txt"))[24], screen_type_message);
}

TEST_F(Run, a_file_that_is_no_capture_goes_to_the_single_image_viewer_in_its_screen) {
    const std::string other = write("image.dat", std::vector<uint8_t>(100, 0x55));
    pc::ProgramRun r = nxview({"--adapter=cga", other});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> set = modes();
    ASSERT_GE(set.size(), 3u);
    EXPECT_EQ(set[1], "0x06"); // the CGA's 640 x 200 viewer screen
    EXPECT_EQ(set.back(), "0x03");
}

TEST_F(Run, a_restore_that_fails_is_reported_on_the_console_and_the_key_still_awaited) {
    // 100 of the 350 rows, then the file ends.
    CaptureState state = state_for_type(screen_ega_640x350x16);
    const std::vector<uint8_t> pixels = pattern_pixels(640, 350, 4);
    std::vector<uint8_t> bytes = encode_graphics_capture(state, distinct_colours(), pixels.data());
    state.height = 100;
    const size_t cut = encode_graphics_capture(state, distinct_colours(), pixels.data()).size();
    bytes.resize(cut);
    const std::string path = write("cut.scr", bytes);
    pc::ProgramRun r = nxview({path});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "error reading image file\n");
    EXPECT_EQ(key_waits(), 1u);
    EXPECT_EQ(modes(), (std::vector<std::string>{"0x03", "0x10", "0x03"}));
}

// Text rows go into text memory, which on a CGA or Hercules card in graphics
// is the picture itself, and plane rows need a graphics screen: a capture
// whose kind does not fit the screen its adapter group names is not drawn.
TEST_F(Run, a_capture_whose_kind_does_not_fit_its_screen_is_reported_and_not_drawn) {
    CaptureState text_on_graphics = state_for_type(screen_cga_320x200x4);
    text_on_graphics.kind = capture_kind_text;
    const std::string text_path =
        write("text.scr", encode_text_capture(text_on_graphics, distinct_colours(), cells.data()));
    for (const char* adapter : {"--adapter=cga", "--adapter=vga"}) {
        SCOPED_TRACE(adapter);
        pc::ProgramRun r = nxview({adapter, "--screenshot=" + at("shot.png"), text_path});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "error reading image file\n");
        Image image;
        ASSERT_TRUE(read_png(at("shot.png"), &image));
        ASSERT_EQ(image.width, 320u);
        const Rgb background = image.at(0, 0);
        for (unsigned i = 0; i < image.rgb.size() / 3; ++i) {
            ASSERT_EQ(image.at(i % 320, i / 320), background) << "pixel " << i;
        }
    }

    CaptureState graphics_on_text = state_for_type(screen_colour_text);
    graphics_on_text.kind = capture_kind_graphics;
    graphics_on_text.bits_per_pixel = 1;
    const std::vector<uint8_t> pixels(640 * 200, 1);
    const std::string pic_path = write(
        "pic.scr", encode_graphics_capture(graphics_on_text, distinct_colours(), pixels.data()));
    pc::ProgramRun r = nxview({"--screenshot=" + at("shot.txt"), pic_path});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "error reading image file\n");
    EXPECT_EQ(key_waits(), 1u);
}

// The demo set that `make run` shows: each capture is shown in its own mode
// without a failure.
TEST_F(Run, the_demo_captures_are_shown_in_their_modes) {
    struct Demo {
        const char* name;
        const char* adapter;
        const char* mode;
    };
    const Demo demos[] = {
        {"mandel.scr", "--adapter=vga", "0x13"}, {"plasma.scr", "--adapter=ega", "0x10"},
        {"plasma.scr", "--adapter=vga", "0x10"}, {"cga.scr", "--adapter=cga", "0x04"},
        {"cga.scr", "--adapter=vga", "0x04"},    {"herc.scr", "--adapter=hercules", "0x07"},
        {"text.scr", "--adapter=vga", "0x03"},
    };
    for (const Demo& d : demos) {
        SCOPED_TRACE(d.name);
        SCOPED_TRACE(d.adapter);
        pc::ProgramRun r = nxview({d.adapter, NX_DEMO_DIR "/" + std::string(d.name)});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "");
        // The start mode, the capture's mode (on a Hercules card followed by
        // the switch to graphics), the start mode again.
        const std::vector<std::string> set = modes();
        ASSERT_GE(set.size(), 3u);
        EXPECT_EQ(set[1], d.mode);
        EXPECT_EQ(set.back(), set.front());
        EXPECT_EQ(key_waits(), 1u);
    }
}

} // namespace
} // namespace nxview_test
