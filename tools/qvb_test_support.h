// Shared by the format program's tests: a temporary intermediate directory,
// fixture captures made with the capture writer, parameter files, and the
// measures a converted view is judged by.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "capture/capture_state.h"
#include "hosts/spawn_for_tests.h"
#include "pageviewer/work_header.h"
#include "tools/capture_writer.h"
#include "tools/qvb_picture.h"

namespace qvb_test {

namespace fs = std::filesystem;

inline std::string read_file(const fs::path& p) { return pc::read_whole_file(p.string()); }

// The format program's argument "@FILE" for the parameter file at path (built
// by appending: g++ 12 at -O3 warns of an overlap, wrongly, in "@" + string).
inline std::string parameter_argument(const std::string& path) {
    std::string argument = "@";
    argument += path;
    return argument;
}

inline void write_file(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

inline void write_file(const fs::path& p, const std::vector<uint8_t>& bytes) {
    write_file(p, std::string(bytes.begin(), bytes.end()));
}

// A grey level for each source pixel, 0 black to 255 white.
using Luminance = std::function<double(double x, double y)>;

// A 320 x 200 capture in 256 colours whose DAC is a grey ramp and whose
// pixel values follow the function (as grey levels).
inline std::vector<uint8_t> grey_capture_256(const Luminance& lum) {
    CaptureState state;
    capture_state_defaults(&state);
    capture_state_for_screen_type(11, &state);
    CaptureColours colours{};
    for (int i = 0; i < 256; ++i) {
        colours.colour_map[i] = uint8_t(i);
        colours.dac[3 * i] = colours.dac[3 * i + 1] = colours.dac[3 * i + 2] = uint8_t(i >> 2);
    }
    std::vector<uint8_t> pixels(320 * 200);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            pixels[size_t(y) * 320 + size_t(x)] =
                uint8_t(std::clamp(std::lround(lum(x + 0.5, y + 0.5)), 0L, 255L) & 0xFC);
        }
    }
    return encode_graphics_capture(state, colours, pixels.data());
}

// A picture with light and dark areas that are easy to tell apart after
// dithering: a ramp across, darker toward the bottom, and a dark disc.
inline double test_picture(double x, double y) {
    const double ramp = 255.0 * x / 320.0 * (1.0 - 0.5 * y / 200.0);
    const double dx = x - 220.0, dy = y - 100.0;
    return dx * dx + dy * dy < 50.0 * 50.0 ? 30.0 : ramp;
}

// An 80 x 25 colour text capture (screen type 2) in the default text
// colours, its cells all blanks in grey on black.
struct TextCapture {
    CaptureState state;
    CaptureColours colours{};
    std::vector<uint8_t> cells = std::vector<uint8_t>(80 * 25 * 2);

    TextCapture() {
        capture_state_defaults(&state);
        capture_state_for_screen_type(2, &state);
        default_text_colours(&colours);
        for (size_t i = 0; i < cells.size(); i += 2) {
            cells[i] = ' ';
            cells[i + 1] = 0x07;
        }
    }
    std::vector<uint8_t> encoded() const {
        return encode_text_capture(state, colours, cells.data());
    }
};

// The decoded view file.
struct View {
    int bytes_per_row = 0;
    int rows = 0;
    BitImage image;
};

inline bool read_view(const fs::path& p, View* view) {
    const std::string bytes = read_file(p);
    if (bytes.size() < size_t(work_header_bytes) || bytes.compare(0, 8, "workfile") != 0) {
        return false;
    }
    auto word = [&](size_t at) { return int(uint8_t(bytes[at]) | (uint8_t(bytes[at + 1]) << 8)); };
    view->bytes_per_row = word(8);
    view->rows = word(10);
    if (uint8_t(bytes[12]) > work_last_byte_max ||
        bytes.size() != size_t(work_header_bytes) + size_t(view->bytes_per_row) * view->rows) {
        return false;
    }
    view->image.width = view->bytes_per_row * 8;
    view->image.height = view->rows;
    view->image.bytes_per_row = view->bytes_per_row;
    view->image.rows.assign(bytes.begin() + work_header_bytes, bytes.end());
    return true;
}

// The share of ink dots in a block of the image.
inline double ink_share(const BitImage& image, int x0, int y0, int width, int height) {
    int ink = 0;
    for (int y = y0; y < y0 + height; ++y) {
        for (int x = x0; x < x0 + width; ++x) {
            ink += image.ink(x, y) ? 1 : 0;
        }
    }
    return double(ink) / (width * height);
}

// The largest difference, over blocks of the view, between the share of ink
// and the darkness the source has there (1 - mean luminance / 255). The view
// of width x height dots shows the whole source of source_width x
// source_height pixels.
inline double worst_block_error(const BitImage& image, int width, int height, int block_w,
                                int block_h, int source_width, int source_height,
                                const Luminance& lum) {
    double worst = 0.0;
    for (int by = 0; by + block_h <= height; by += block_h) {
        for (int bx = 0; bx + block_w <= width; bx += block_w) {
            double sum = 0.0;
            int n = 0;
            for (int y = by; y < by + block_h; ++y) {
                for (int x = bx; x < bx + block_w; ++x) {
                    sum +=
                        lum((x + 0.5) * source_width / width, (y + 0.5) * source_height / height);
                    ++n;
                }
            }
            const double darkness = 1.0 - sum / n / 255.0;
            worst =
                std::max(worst, std::abs(ink_share(image, bx, by, block_w, block_h) - darkness));
        }
    }
    return worst;
}

class QvbTest : public ::testing::Test {
  public:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "nxqvb-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    // The directory as the viewer writes it: ending in '\'.
    std::string dos_dir() const { return dir_.string() + "\\"; }
    fs::path at(const std::string& name) const { return dir_ / name; }

    // Writes the parameter file for the capture (a DOS path) and returns the
    // argument "@..." that names it.
    std::string parameters(const std::string& capture, const std::string& options) const {
        write_file(at("nxview.tmp"),
                   capture + " -i" + dos_dir() + " -e" + dos_dir() + " -p0 " + options + "\r\n");
        return parameter_argument(dos_dir() + "nxview.tmp");
    }

    fs::path dir_;
};

// The viewer's options for a 256-colour capture on a CGA, and on the others.
constexpr const char* cga_options = "-v -w11 -h7 -o0 -r0 -s1100 -f800 -t100 -b0";
constexpr const char* vga_options = "-v -w11 -h11 -o0 -r0 -s1100 -f800 -t100 -b0";

} // namespace qvb_test
