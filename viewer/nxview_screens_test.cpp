// Captures of every screen type shown by the built nxview on every adapter
// that can show them: the screenshot taken while the viewer waits for its key
// holds exactly the captured screen, seen through the capture's palette and
// DAC as that adapter shows them.
#include "viewer/nxview_test_support.h"

#include "hosts/screen_text.h"
#include "viewer/display_select.h"

namespace nxview_test {
namespace {

const char* adapter_option(int adapter) {
    switch (adapter) {
    case adapter_hercules:
        return "--adapter=hercules";
    case adapter_ega:
        return "--adapter=ega";
    case adapter_cga:
        return "--adapter=cga";
    default:
        return "--adapter=vga";
    }
}

// A DAC value on the screenshot's 8-bit scale.
uint8_t dac8(uint8_t v) {
    return uint8_t((v << 2) | (v >> 4));
}

Rgb dac_rgb(const CaptureColours& c, int entry) {
    return Rgb{dac8(c.dac[3 * entry]), dac8(c.dac[3 * entry + 1]), dac8(c.dac[3 * entry + 2])};
}

// EGA colour v on a 350-line monitor.
Rgb ega_rgb(int v) {
    auto level = [](int primary, int secondary) {
        return uint8_t((primary ? 0xAA : 0) + (secondary ? 0x55 : 0));
    };
    return Rgb{level(v & 4, v & 32), level(v & 2, v & 16), level(v & 1, v & 8)};
}

// The 16 RGBI colours, brown included; an EGA drives its monitor this way in
// the 200-line modes, with bit 4 as intensity.
Rgb rgbi(bool red, bool green, bool blue, bool intense) {
    const uint8_t add = intense ? 0x55 : 0;
    Rgb c{uint8_t((red ? 0xAA : 0) + add), uint8_t((green ? 0xAA : 0) + add),
          uint8_t((blue ? 0xAA : 0) + add)};
    if (red && green && !blue && !intense) {
        c.g = 0x55;
    }
    return c;
}
Rgb rgbi_index(int i) {
    return rgbi(i & 4, i & 2, i & 1, i & 8);
}
Rgb cga_monitor(int v) {
    return rgbi(v & 4, v & 2, v & 1, v & 16);
}

bool two_hundred_lines(int type) {
    return type == screen_ega_320x200x16 || type == screen_ega_640x200x16 ||
           type == screen_cga_640x200x2 || type == screen_cga_320x200x4;
}

// What a pixel of colour value v looks like on the adapter.
Rgb expected_colour(int adapter, int type, const CaptureColours& c, int v) {
    if (type == screen_herc_page0 || type == screen_herc_page1) {
        return v ? Rgb{0xFF, 0xFF, 0xFF} : Rgb{0, 0, 0};
    }
    if (adapter == adapter_cga) {
        // No palette is loaded: the colours the CGA BIOS sets for the mode,
        // palette 1 in high intensity for 320 x 200, white on black for 640.
        if (type == screen_cga_640x200x2) {
            return v ? rgbi_index(15) : rgbi_index(0);
        }
        static const int mode4[4] = {0, 11, 13, 15};
        return rgbi_index(mode4[v & 3]);
    }
    if (type == screen_vga_320x200x256) {
        return dac_rgb(c, v);
    }
    const int entry = c.palette[v & 15];
    if (adapter == adapter_vga) {
        return dac_rgb(c, entry & 0x3F);
    }
    const uint8_t* t = c.dac + 3 * entry;
    const int reg = nearest_ega_colour(entry, t[0], t[2], t[1]);
    return two_hundred_lines(type) ? cga_monitor(reg) : ega_rgb(reg);
}

struct Shown {
    int type;
    int adapter;
};

// Every screen type on each adapter whose can_show table says yes.
std::vector<Shown> shown_cases() {
    std::vector<Shown> cases;
    for (int type = 1; type <= 13; ++type) {
        for (int adapter : {adapter_hercules, adapter_ega, adapter_vga, adapter_cga}) {
            const bool herc = adapter == adapter_hercules;
            const bool ega_vga = adapter == adapter_ega || adapter == adapter_vga;
            bool yes = false;
            if (type == 1 || type == 3 || type == 4) {
                yes = herc;
            } else if (type == 2 || type == 12 || type == 13) {
                yes = !herc;
            } else if (type >= 5 && type <= 9) {
                yes = ega_vga;
            } else {
                yes = adapter == adapter_vga;
            }
            if (yes) {
                cases.push_back(Shown{type, adapter});
            }
        }
    }
    return cases;
}

class ScreenTypes : public NxviewRun, public ::testing::WithParamInterface<Shown> {};

std::string case_name(const ::testing::TestParamInfo<Shown>& info) {
    const char* name = adapter_option(info.param.adapter) + 10;
    return "type_" + std::to_string(info.param.type) + "_on_" + name;
}

TEST_P(ScreenTypes, the_screenshot_shows_the_captured_screen_through_its_colours) {
    const Shown c = GetParam();
    const CaptureState state = state_for_type(c.type);
    if (state.kind == capture_kind_text) {
        const std::vector<uint8_t> cells = pattern_cells();
        CaptureColours colours = distinct_colours();
        default_text_colours(&colours);
        const std::string path =
            write("text.scr", encode_text_capture(state, colours, cells.data()));
        uint16_t screen[25][80];
        for (int i = 0; i < 80 * 25; ++i) {
            screen[i / 80][i % 80] = uint16_t(cells[size_t(i) * 2] | cells[size_t(i) * 2 + 1] << 8);
        }
        const bool mono = c.adapter == adapter_hercules;
        for (const char* form : {"txt", "ans"}) {
            SCOPED_TRACE(form);
            const std::string shot = at(std::string("shot.") + form);
            pc::ProgramRun r = nxview({adapter_option(c.adapter), "--screenshot=" + shot, path});
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.out, "");
            const std::string want = std::string(form) == "txt"
                                         ? pc::text_screen_plain(screen)
                                         : pc::text_screen_ansi(screen, mono);
            EXPECT_EQ(pc::read_whole_file(shot), want);
        }
        EXPECT_EQ(modes().front(), mono ? "0x07" : "0x03");
        return;
    }

    const CaptureColours colours = distinct_colours();
    const std::vector<uint8_t> pixels =
        pattern_pixels(state.width, state.height, state.bits_per_pixel);
    const std::string path =
        write("pic.scr", encode_graphics_capture(state, colours, pixels.data()));
    pc::ProgramRun r = nxview({adapter_option(c.adapter), "--screenshot=" + at("shot.png"), path});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "") << "the restore reported a failure";

    Image image;
    ASSERT_TRUE(read_png(at("shot.png"), &image));
    ASSERT_EQ(image.width, unsigned(state.width));
    ASSERT_EQ(image.height, unsigned(state.height));
    Rgb want[256];
    for (int v = 0; v < (1 << state.bits_per_pixel); ++v) {
        want[v] = expected_colour(c.adapter, c.type, colours, v);
    }
    int wrong = 0;
    for (unsigned y = 0; y < image.height; ++y) {
        for (unsigned x = 0; x < image.width; ++x) {
            const int v = pixels[size_t(y) * image.width + x];
            if (!(image.at(x, y) == want[v]) && ++wrong <= 5) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") of value " << v << " is "
                              << image.at(x, y) << ", not " << want[v];
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Nxview, ScreenTypes, ::testing::ValuesIn(shown_cases()), case_name);

TEST_F(NxviewRun, a_pixel_with_plane_bits_1_0_1_0_is_colour_5) {
    const CaptureState state = state_for_type(screen_ega_640x350x16);
    std::vector<uint8_t> pixels(640 * 350, 0);
    pixels[100 * 640 + 200] = 5;  // planes 0 and 2 set, 1 and 3 clear
    pixels[100 * 640 + 201] = 10; // the other two planes
    CaptureColours colours = distinct_colours();
    const std::string path =
        write("pic.scr", encode_graphics_capture(state, colours, pixels.data()));
    pc::ProgramRun r = nxview({"--screenshot=" + at("shot.png"), path});
    ASSERT_EQ(r.status, 0) << r.err;
    Image image;
    ASSERT_TRUE(read_png(at("shot.png"), &image));
    EXPECT_EQ(image.at(200, 100), dac_rgb(colours, colours.palette[5]));
    EXPECT_EQ(image.at(201, 100), dac_rgb(colours, colours.palette[10]));
    EXPECT_EQ(image.at(202, 100), dac_rgb(colours, colours.palette[0]));
}

// On an EGA the capture's DAC cannot be loaded: each palette register gets the
// EGA colour nearest to the DAC triple its palette entry points at.
TEST_F(NxviewRun, on_an_ega_the_palette_registers_get_the_nearest_ega_colours) {
    struct Entry {
        int palette;          // the palette store byte
        int red, green, blue; // the DAC triple it points at
        int want;             // the palette register loaded
    };
    // Every entry points at a DAC register of its own.
    const Entry entries[16] = {
        {5, 42, 0, 42, 5},                         // exactly its own colour: kept
        {0, 60, 2, 1, 36},                         // bright red is nearer than black
        {4, 32, 0, 0, 4},                          // its own colour is the nearest: kept
        {9, 10, 0, 0, 0},                          // just below halfway to red 21
        {16, 11, 0, 0, 32},                        // just above
        {3, 32, 32, 32, 7},                        // grey
        {7, 31, 31, 31, 56},  {2, 0, 21, 42, 17},  // blue and green taken in their own places
        {63, 63, 63, 63, 63}, {200, 42, 0, 42, 5}, // no EGA colour number: the nearest is searched
        {64, 0, 0, 0, 0},     {255, 60, 2, 1, 36},  {1, 0, 0, 42, 1},
        {20, 0, 63, 0, 18},   {40, 21, 21, 21, 56}, {12, 63, 0, 63, 45},
    };
    CaptureState state = state_for_type(screen_ega_640x350x16);
    CaptureColours colours = distinct_colours();
    for (int i = 0; i < 16; ++i) {
        const Entry& e = entries[i];
        colours.palette[i] = uint8_t(e.palette);
        colours.dac[3 * e.palette + 0] = uint8_t(e.red);
        colours.dac[3 * e.palette + 1] = uint8_t(e.green);
        colours.dac[3 * e.palette + 2] = uint8_t(e.blue);
    }
    std::vector<uint8_t> pixels(640 * 350);
    for (size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = uint8_t((i % 640) / 40); // 16 bands of 40 columns
    }
    const std::string path =
        write("pic.scr", encode_graphics_capture(state, colours, pixels.data()));
    pc::ProgramRun r = nxview({"--adapter=ega", "--screenshot=" + at("shot.png"), path});
    ASSERT_EQ(r.status, 0) << r.err;

    // The registers are first loaded with the store bytes, then with the
    // nearest colours: the last 16 palette loads.
    const std::vector<std::string> loads = trace_lines(trace(), "palette ");
    ASSERT_GE(loads.size(), 16u);
    Image image;
    ASSERT_TRUE(read_png(at("shot.png"), &image));
    for (int i = 0; i < 16; ++i) {
        const int want = entries[i].want;
        char line[32];
        std::snprintf(line, sizeof line, "palette %d 0x%02x", i, want);
        EXPECT_EQ(loads[loads.size() - 16 + size_t(i)], line);
        EXPECT_EQ(image.at(unsigned(i * 40 + 20), 10), ega_rgb(want)) << "register " << i;
    }
    EXPECT_EQ(trace_lines(trace(), "dac ").size(), 0u) << "an EGA has no DAC to load";
}

} // namespace
} // namespace nxview_test
