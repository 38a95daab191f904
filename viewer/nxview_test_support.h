// For the tests that run the built nxview program headless: a scratch
// directory per test, captures written there by the capture writer, runs of
// the program with host options, and readers for what a run leaves behind
// (PNG screenshots, the trace, text screenshots).
#pragma once

#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "capture/capture_state.h"
#include "hosts/spawn_for_tests.h"
#include "tools/capture_writer.h"

namespace nxview_test {

struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ")";
}

// An RGB screenshot read back from its PNG.
struct Image : pc::Frame {
    Rgb at(unsigned x, unsigned y) const {
        const size_t i = (size_t(y) * width + x) * 3;
        return Rgb{rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

inline bool read_png(const std::string& path, Image* image) {
    return pc::read_png_frame(path, image);
}

// The lines of a file (a trace, a text screenshot), without their line ends.
inline std::vector<std::string> read_lines(const std::string& path) {
    std::vector<std::string> lines;
    std::istringstream in(pc::read_whole_file(path));
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

// The trace lines that begin with prefix.
inline std::vector<std::string> trace_lines(const std::vector<std::string>& trace,
                                            const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& line : trace) {
        if (line.rfind(prefix, 0) == 0) {
            found.push_back(line);
        }
    }
    return found;
}

// True when the sanitizers of a sanitizer build reported anything.
inline bool sanitizer_spoke(const std::string& err) {
    return err.find("AddressSanitizer") != std::string::npos ||
           err.find("runtime error") != std::string::npos ||
           err.find("LeakSanitizer") != std::string::npos;
}

class NxviewRun : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/nxview_run_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        if (!HasFailure()) {
            std::filesystem::remove_all(dir);
        } else {
            std::cerr << "screenshots and traces kept in " << dir << "\n";
        }
    }

    std::string at(const std::string& name) const { return dir + "/" + name; }

    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::string error;
        EXPECT_TRUE(write_bytes_file(at(name), bytes, &error)) << error;
        return at(name);
    }

    // Runs nxview with the arguments; its trace goes to trace.txt.
    pc::ProgramRun nxview(std::vector<std::string> args) {
        args.insert(args.begin(), "--trace=" + at("trace.txt"));
        args.insert(args.begin(), "--display=headless");
        return pc::run_program_file(NX_BIN_DIR "/nxview", args, dir);
    }

    std::vector<std::string> trace() const { return read_lines(at("trace.txt")); }

    // The video modes set in the run, in order ("0x03", "0x12", ...), and
    // whether each was one the adapter has.
    std::vector<std::string> modes() const {
        std::vector<std::string> found;
        for (const std::string& line : trace_lines(trace(), "mode ")) {
            found.push_back(line.substr(5));
        }
        return found;
    }

    std::string dir;
};

// A capture state for a screen type, with everything else at its defaults.
inline CaptureState state_for_type(int screen_type) {
    CaptureState s;
    capture_state_defaults(&s);
    capture_state_for_screen_type(screen_type, &s);
    return s;
}

inline CaptureState state_for_group(int group, int width, int height, int bits) {
    CaptureState s;
    capture_state_defaults(&s);
    capture_state_for_group(group, width, height, bits, &s);
    return s;
}

// Colours with every palette entry and DAC register distinct, so a pixel
// shown through the wrong entry shows.
inline CaptureColours distinct_colours() {
    CaptureColours c;
    for (int i = 0; i < colour_map_size; ++i) {
        c.colour_map[i] = uint8_t(i);
    }
    for (int i = 0; i < palette_size; ++i) {
        c.palette[i] = uint8_t((i * 11 + 5) % 64); // 11 and 64 share no factor
    }
    for (int e = 0; e < 256; ++e) {
        c.dac[3 * e + 0] = uint8_t((e * 7) % 64);
        c.dac[3 * e + 1] = uint8_t((e * 13 + 20) % 64);
        c.dac[3 * e + 2] = uint8_t((e * 29 + 40) % 64);
    }
    return c;
}

// A screen of colour values below 2 to the power of bits, varied enough that
// every value appears and neighbouring rows differ.
inline std::vector<uint8_t> pattern_pixels(int width, int height, int bits) {
    std::vector<uint8_t> pixels(size_t(width) * size_t(height));
    const int mask = (1 << bits) - 1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            pixels[size_t(y) * size_t(width) + size_t(x)] =
                uint8_t(((x * 7) / 5 + (y * 3) + ((x >> 4) ^ y) + x * y / 97) & mask);
        }
    }
    return pixels;
}

// 80 x 25 cells of all characters and attributes.
inline std::vector<uint8_t> pattern_cells() {
    std::vector<uint8_t> cells(80 * 25 * 2);
    for (int i = 0; i < 80 * 25; ++i) {
        cells[size_t(i) * 2] = uint8_t(i * 7 + 1);
        cells[size_t(i) * 2 + 1] = uint8_t(i / 3 + 0x11);
    }
    return cells;
}

} // namespace nxview_test
