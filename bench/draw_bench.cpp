// The drawing routines over a whole screen: fill_rect and xor_bitmap of a
// full 640 x 480 planar screen and a full 720 x 348 Hercules screen (bytes of
// screen memory per second).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "screen/draw_test_util.h"

namespace {

using draw_test::Layout;

// Times one full-screen drawing call per iteration. Each benchmark sets up the layout with
// draw_test::start and picks the routine for that layout before the loop, so neither step is
// timed. Throughput counts one byte per eight pixels, which is 38400 bytes a call for planar and
// 31320 for herc.
struct Screen {
    Layout layout;
    int width;
    int height;
};

constexpr Screen planar{Layout::planar16, 640, 480};
constexpr Screen herc{Layout::herc, 720, 348};

void fill(benchmark::State& state, const Screen& screen) {
    draw_test::start(screen.layout);
    const auto fill_rect = screen.layout == Layout::herc ? herc_fill_rect : planar16_fill_rect;
    int16_t attribute = 0x1E;
    for (auto _ : state) {
        fill_rect(0, int16_t(screen.height), 0, int16_t(screen.width), attribute);
        // Alternates between 0x1E and 0x0F, so a fill never repeats the attribute of the one
        // before it.
        attribute ^= 0x11;
    }
    state.SetBytesProcessed(state.iterations() * int64_t(screen.width / 8) * screen.height);
}

void xor_screen(benchmark::State& state, const Screen& screen) {
    draw_test::start(screen.layout);
    const auto xor_bitmap = screen.layout == Layout::herc ? herc_xor_bitmap : planar16_xor_bitmap;
    const int bytes_per_row = screen.width / 8;
    std::vector<uint8_t> bitmap(size_t(bytes_per_row) * screen.height + 1);
    for (size_t i = 0; i < bitmap.size(); ++i) bitmap[i] = uint8_t(i * 37 + i / 90);
    for (auto _ : state) {
        // The horizontal extent is in bytes here, 80 or 90, while fill passes its width in pixels.
        xor_bitmap(bitmap.data(), 0, int16_t(screen.height), 0, int16_t(bytes_per_row), 0x0F);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(bytes_per_row) * screen.height);
}

BENCHMARK_CAPTURE(fill, planar16_640x480, planar);
BENCHMARK_CAPTURE(fill, herc_720x348, herc);
BENCHMARK_CAPTURE(xor_screen, planar16_640x480, planar);
BENCHMARK_CAPTURE(xor_screen, herc_720x348, herc);

}  // namespace
