// Reading captures through the slots: a 640 x 480 capture of 4 planes and a
// 320 x 200 capture of 8 planes, plain and scrambled (screen rows per second,
// each screen row being all of its plane rows).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "capture/capture_reader.h"
#include "capture/capture_reader_state.h"
#include "capture/capture_state.h"
#include "fileaccess/scramble.h"
#include "fileaccess/slot.h"
#include "pc/machine.h"
#include "tools/capture_writer.h"

namespace {

// Times the reading of whole captures made on the spot. Each run draws a synthetic picture,
// encodes it, scrambles it if asked, and writes it to a temporary file before the timed loop
// starts. One iteration resets the slot, scramble and reader state, opens the capture, reads its
// leading records, then its rows from top to bottom, and closes it. Row reads use the slot and
// history held in the shared capture_reader, so the open and the leading records must come first.
struct Shape {
    int group;
    int width;
    int height;
    int bits;
};

constexpr Shape vga16{0, 640, 480, 4};
constexpr Shape vga256{4, 320, 200, 8};

// A picture with text-like strokes over a gradient, so rows pack and repeat
// about as a real screen does.
std::vector<uint8_t> picture(const Shape& s) {
    std::vector<uint8_t> pixels(size_t(s.width) * s.height);
    const int colours = 1 << s.bits;
    for (int y = 0; y < s.height; ++y) {
        for (int x = 0; x < s.width; ++x) {
            const bool stroke = (y % 16 < 12) && ((x * 7 + y * 3) % 23 < 4);
            // Integer division keeps the gradient below the colour count: with 16 colours and 480
            // rows, row 0 gives 0, row 30 gives 1 and row 479 gives 15. Strokes take the highest
            // colour.
            pixels[size_t(y) * s.width + x] = uint8_t(stroke ? colours - 1 : (y * colours) / s.height);
        }
    }
    return pixels;
}

std::string capture_file(const Shape& s, bool scrambled) {
    // Made on the first call and shared by later ones, so the file names must differ: 4p.scr,
    // 4s.scr, 8p.scr and 8s.scr.
    static std::filesystem::path dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "nxbench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        return std::filesystem::path(pattern);
    }();
    CaptureState state;
    capture_state_defaults(&state);
    capture_state_for_group(s.group, s.width, s.height, s.bits, &state);
    CaptureColours colours{};
    for (int i = 0; i < colour_map_size; ++i) colours.colour_map[i] = uint8_t(i);
    const std::vector<uint8_t> pixels = picture(s);
    std::vector<uint8_t> bytes = encode_graphics_capture(state, colours, pixels.data());
    if (scrambled) bytes = scrambled_copy(bytes);
    const std::string path =
        (dir / (std::to_string(s.bits) + (scrambled ? "s.scr" : "p.scr"))).string();
    std::string error;
    if (!write_bytes_file(path, bytes, &error)) std::abort();
    return path;
}

void read_capture(benchmark::State& state, const Shape& s, bool scrambled) {
    const std::string path = capture_file(s, scrambled);
    pc::machine_reset();
    uint8_t row[capture_row_bytes_max + 1];
    for (auto _ : state) {
        // The resets sit inside the loop, so each iteration opens the file from the same starting
        // state, and their cost is timed too.
        slots_reset();
        scramble_reset();
        capture_reader_reset();
        if (!capture_open(path.c_str()) || !read_leading_records()) {
            state.SkipWithError("not read as a capture");
            return;
        }
        for (int y = 0; y < s.height; ++y) {
            for (int p = 0; p < s.bits; ++p) {
                read_capture_row(capture_reader.slot, row, s.width, 0, &capture_reader.history);
            }
        }
        benchmark::DoNotOptimize(row);
        capture_close();
    }
    // Counts the height once per iteration, not once per plane: 480 for vga16, although 1920 plane
    // rows are read.
    state.counters["rows/s"] =
        benchmark::Counter(double(state.iterations()) * s.height, benchmark::Counter::kIsRate);
}

BENCHMARK_CAPTURE(read_capture, vga_640x480x4_plain, vga16, false);
BENCHMARK_CAPTURE(read_capture, vga_640x480x4_scrambled, vga16, true);
BENCHMARK_CAPTURE(read_capture, vga_320x200x8_plain, vga256, false);
BENCHMARK_CAPTURE(read_capture, vga_320x200x8_scrambled, vga256, true);

}  // namespace
