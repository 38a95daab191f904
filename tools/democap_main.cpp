// democap: writes the demo set of captures into a directory, every picture
// drawn here in code: a 256-colour fractal, a 16-colour EGA plasma, a CGA
// triangle, a Hercules Julia set and a colour text screen.
#include "tools/capture_writer.h"
#include "tools/tool_options.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char usage[] = "Usage: democap DIRECTORY\n"
                     "Writes the demo captures into DIRECTORY (which must exist):\n"
                     "  mandel.scr  VGA 320 x 200, 256 colours: the Mandelbrot set\n"
                     "  plasma.scr  EGA 640 x 350, 16 colours: a plasma of sine waves\n"
                     "  cga.scr     CGA 320 x 200, 4 colours: Sierpinski triangles\n"
                     "  herc.scr    Hercules 720 x 348: a Julia set in bands\n"
                     "  text.scr    colour text 80 x 25: attributes and code page 437\n";

constexpr char program[] = "democap";

// The 64 EGA colours on the DAC's 0 to 63 scale.
void ega_dac(CaptureColours* colours) {
    for (int i = 0; i < 64; ++i) {
        colours->dac[3 * i + 0] = uint8_t(((i >> 2) & 1) * 42 + ((i >> 5) & 1) * 21);
        colours->dac[3 * i + 1] = uint8_t(((i >> 1) & 1) * 42 + ((i >> 4) & 1) * 21);
        colours->dac[3 * i + 2] = uint8_t((i & 1) * 42 + ((i >> 3) & 1) * 21);
    }
}

struct Picture {
    CaptureState state;
    CaptureColours colours;
    std::vector<uint8_t> pixels; // one colour value per pixel
};

Picture new_picture(int screen_type) {
    Picture p;
    capture_state_defaults(&p.state);
    capture_state_for_screen_type(screen_type, &p.state);
    std::memset(&p.colours, 0, sizeof p.colours);
    for (int i = 0; i < colour_map_size; ++i) {
        p.colours.colour_map[i] = uint8_t(i);
    }
    for (int i = 0; i < palette_size; ++i) {
        p.colours.palette[i] = uint8_t(i);
    }
    p.pixels.assign(size_t(p.state.width) * size_t(p.state.height), 0);
    return p;
}

// The Mandelbrot set; outside it each pixel takes its escape count, and the
// DAC runs the counts round a ramp of red, green and blue waves.
std::vector<uint8_t> mandelbrot() {
    Picture p = new_picture(11);
    // Most points escape after few steps: the ramp goes round once every 24
    // counts, so the bands near the set stay apart.
    for (int i = 1; i < 256; ++i) {
        const double phase = (i - 1) / 24.0 - std::floor((i - 1) / 24.0);
        auto wave = [phase](double shift) {
            return int(31.5 + 31.5 * std::cos(2 * M_PI * (phase - shift)));
        };
        p.colours.dac[3 * i + 0] = uint8_t(wave(0.0));
        p.colours.dac[3 * i + 1] = uint8_t(wave(0.33));
        p.colours.dac[3 * i + 2] = uint8_t(wave(0.67));
    }
    // 320 x 200 on a 4:3 screen: pixels are 1.2 times as high as wide.
    const double step = 3.0 / 320;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            const double cr = -2.2 + x * step;
            const double ci = (y - 100) * step * 1.2;
            double zr = 0;
            double zi = 0;
            int n = 0;
            while (n < 254 && zr * zr + zi * zi < 4) {
                const double t = zr * zr - zi * zi + cr;
                zi = 2 * zr * zi + ci;
                zr = t;
                ++n;
            }
            p.pixels[size_t(y) * 320 + size_t(x)] = uint8_t(n == 254 ? 0 : n + 1);
        }
    }
    return encode_graphics_capture(p.state, p.colours, p.pixels.data());
}

// Three sine waves summed and cut into 16 bands, coloured from black
// through blue and white to red.
std::vector<uint8_t> plasma() {
    Picture p = new_picture(5);
    static const uint8_t ramp[16] = {0x00, 0x08, 0x01, 0x09, 0x19, 0x0B, 0x1B, 0x3B,
                                     0x3F, 0x3E, 0x36, 0x26, 0x06, 0x24, 0x04, 0x20};
    std::memcpy(p.colours.palette, ramp, sizeof ramp);
    ega_dac(&p.colours);
    for (int y = 0; y < 350; ++y) {
        for (int x = 0; x < 640; ++x) {
            const double fx = x / 640.0;
            const double fy = y * 1.37 / 640.0; // square pixels on the 4:3 screen
            const double v = std::sin(fx * 14) + std::sin((fx + fy) * 9) +
                             std::sin(std::hypot(fx - 0.6, fy - 0.3) * 24);
            p.pixels[size_t(y) * 640 + size_t(x)] = uint8_t(int((v + 3) / 6 * 15.99) & 15);
        }
    }
    return encode_graphics_capture(p.state, p.colours, p.pixels.data());
}

// A Sierpinski triangle from the odd entries of Pascal's triangle, in three
// colours by distance from the top.
std::vector<uint8_t> triangles() {
    Picture p = new_picture(13);
    // Light cyan, light magenta and white, as a CGA shows mode 4; an EGA or
    // VGA gets the same through its palette.
    static const uint8_t colours[4] = {0x00, 0x3B, 0x3D, 0x3F};
    std::memcpy(p.colours.palette, colours, sizeof colours);
    ega_dac(&p.colours);
    // Row r of Pascal's triangle, centred: entry k is odd exactly when k and
    // r - k share no bit.
    for (int r = 0; r < 200; ++r) {
        for (int x = 0; x < 320; ++x) {
            const int k = x - 160 + r / 2;
            if (k >= 0 && k <= r && (k & (r - k)) == 0) {
                p.pixels[size_t(r) * 320 + size_t(x)] = uint8_t(1 + (r * 3) / 200);
            }
        }
    }
    return encode_graphics_capture(p.state, p.colours, p.pixels.data());
}

// The Julia set of c = -0.8 + 0.156i: the set in ink, and around it the
// escape counts in alternate bands, the first few left black.
std::vector<uint8_t> julia() {
    Picture p = new_picture(3);
    // 720 x 348 on a 4:3 screen: pixels are 1.55 times as high as wide.
    const double step = 3.4 / 720;
    for (int y = 0; y < 348; ++y) {
        for (int x = 0; x < 720; ++x) {
            double zr = (x - 360) * step;
            double zi = (y - 174) * step * 1.55;
            int n = 0;
            while (n < 200 && zr * zr + zi * zi < 4) {
                const double t = zr * zr - zi * zi - 0.8;
                zi = 2 * zr * zi + 0.156;
                zr = t;
                ++n;
            }
            p.pixels[size_t(y) * 720 + size_t(x)] = uint8_t(n == 200 || (n > 3 && n % 2 == 1));
        }
    }
    return encode_graphics_capture(p.state, p.colours, p.pixels.data());
}

// A colour text screen: a title bar, the 128 attributes of foreground and
// background in a framed table, the 256 characters of code page 437, and a
// bottom line.
struct TextScreen {
    uint8_t cells[25 * 80 * 2];

    void put(int row, int col, uint8_t ch, uint8_t attribute) {
        if (row < 0 || row >= 25 || col < 0 || col >= 80) {
            return;
        }
        cells[(row * 80 + col) * 2] = ch;
        cells[(row * 80 + col) * 2 + 1] = attribute;
    }
    void text(int row, int col, const char* s, uint8_t attribute) {
        for (int i = 0; s[i] != '\0'; ++i) {
            put(row, col + i, uint8_t(s[i]), attribute);
        }
    }
    void fill(int row, int col, int width, uint8_t attribute) {
        for (int i = 0; i < width; ++i) {
            put(row, col + i, ' ', attribute);
        }
    }
    void frame(int top, int left, int height, int width, uint8_t attribute) {
        for (int r = 0; r < height; ++r) {
            fill(top + r, left, width, attribute);
            put(top + r, left, 0xBA, attribute);
            put(top + r, left + width - 1, 0xBA, attribute);
        }
        for (int c = 1; c < width - 1; ++c) {
            put(top, left + c, 0xCD, attribute);
            put(top + height - 1, left + c, 0xCD, attribute);
        }
        put(top, left, 0xC9, attribute);
        put(top, left + width - 1, 0xBB, attribute);
        put(top + height - 1, left, 0xC8, attribute);
        put(top + height - 1, left + width - 1, 0xBC, attribute);
    }
};

std::vector<uint8_t> text_screen() {
    Picture p = new_picture(2);
    default_text_colours(&p.colours);
    TextScreen s;
    for (int i = 0; i < 25 * 80; ++i) {
        s.cells[i * 2] = 0xB1;
        s.cells[i * 2 + 1] = 0x19;
    }
    s.fill(0, 0, 80, 0x1F);
    s.text(0, 2, "nxview demo: a colour text screen, restored cell by cell", 0x1F);

    s.frame(2, 1, 12, 52, 0x1E);
    s.text(2, 4, " Attributes: foreground 0-F on background 0-7 ", 0x1E);
    const char hex[] = "0123456789ABCDEF";
    for (int bg = 0; bg < 8; ++bg) {
        for (int fg = 0; fg < 16; ++fg) {
            const uint8_t attribute = uint8_t(bg << 4 | fg);
            s.put(3 + bg, 3 + fg * 3, uint8_t(hex[bg]), attribute);
            s.put(3 + bg, 4 + fg * 3, uint8_t(hex[fg]), attribute);
        }
    }
    s.text(12, 3, "Blinking: ", 0x1E);
    s.text(12, 13, " 8F ", 0x8F);
    s.text(12, 18, " CE ", 0xCE);

    s.frame(2, 56, 20, 22, 0x70);
    s.text(2, 58, " Code page 437 ", 0x70);
    for (int c = 0; c < 256; ++c) {
        s.put(4 + c / 16, 59 + c % 16, uint8_t(c), 0x70);
    }

    s.frame(15, 1, 7, 52, 0x4F);
    s.text(16, 3, "Boxes: \xDA\xC4\xBF \xC9\xCD\xBB \xD5\xCD\xB8 \xD6\xC4\xB7", 0x4F);
    s.text(17, 3, "Shades: \xB0\xB0 \xB1\xB1 \xB2\xB2 \xDB\xDB \xDC\xDC \xDF\xDF", 0x4F);
    s.text(18, 3, "Greek and signs: \xE0\xE1\xE2\xE3\xE4\xE5 \xF1\xF6\xF7\xFB\xFC\xFD", 0x4F);
    s.text(19, 3, "Accents: \x80\x81\x82\x83\x84\x85\x86\x87 \x9B\x9C\x9D", 0x4F);

    s.fill(24, 0, 80, 0x30);
    s.text(24, 2, "Press any key to end", 0x30);
    return encode_text_capture(p.state, p.colours, s.cells);
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> words;
    const int status = read_tool_command_line(argc, argv, program, usage, {}, &words);
    if (status >= 0) {
        return status;
    }
    if (words.size() != 1) {
        return tool_usage_error(program, "give the directory to write the captures into");
    }
    const std::string dir = words[0];
    struct Demo {
        const char* name;
        std::vector<uint8_t> (*make)();
    };
    const Demo demos[] = {
        {"mandel.scr", mandelbrot}, {"plasma.scr", plasma},    {"cga.scr", triangles},
        {"herc.scr", julia},        {"text.scr", text_screen},
    };
    for (const Demo& d : demos) {
        std::string error;
        if (!write_bytes_file(dir + "/" + d.name, d.make(), &error)) {
            return tool_fail(program, error);
        }
    }
    return 0;
}
