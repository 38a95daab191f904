// Painting a whole view of a 1728 x 2287 work file (a fax page) on the VGA
// 640 x 480 viewer screen, at each factor and orientation, with the file in
// the virtual file block and, once, read from disk (views per second).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fileaccess/slot.h"
#include "fileaccess/vfile.h"
#include "fileaccess/wfile.h"
#include "pageviewer/strip.h"
#include "pageviewer/view_draw.h"
#include "pageviewer/view_draw_state.h"
#include "pageviewer/view_geometry.h"
#include "pageviewer/view_geometry_state.h"
#include "pageviewer/work_header.h"
#include "pc/host.h"
#include "pc/machine.h"
#include "screen/display.h"
#include "screen/draw.h"
#include "screen/platform.h"
#include "viewer/display_select.h"

namespace {

constexpr int page_bytes_per_row = 216; // 1728 pixels
constexpr int page_rows = 2287;

// Never a key: every painting runs to its end.
struct QuietHost : pc::Host {
    // Supplies a key as soon as something waits for one, so a wait returns instead of hanging the
    // run.
    void wait_for_key() override { pc::key_push(pc::Key{27, 0x01, 0}); }
};
// Kept at namespace scope because use_vga hands out its address, which must stay valid for as long
// as the host is set.
QuietHost quiet_host;

// Lines of text-like strokes with wide margins, as a typed page.
std::string page_file() {
    // The initialiser runs on the first call only, so later benchmarks share one file.
    static const std::string path = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "nxview-bench-XXXXXX").string();
        // mkdtemp overwrites the six X characters in place, hence the writable string.
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        const std::string p = pattern + "/page.dat";
        // After the letters come row bytes and row count, low byte first: 2287 gives 0xEF, 0x08.
        // The 216 fits one byte, so its high byte is a literal 0; a width above 255 would need it
        // computed.
        std::vector<uint8_t> bytes = {'w',
                                      'o',
                                      'r',
                                      'k',
                                      'f',
                                      'i',
                                      'l',
                                      'e',
                                      uint8_t(page_bytes_per_row),
                                      0,
                                      uint8_t(page_rows & 0xFF),
                                      uint8_t(page_rows >> 8),
                                      1};
        for (int y = 0; y < page_rows; ++y) {
            for (int b = 0; b < page_bytes_per_row; ++b) {
                // Ink covers bytes 21 to 195 in the first 24 of every 40 rows. Rows 151 to 159
                // fall in a gap, so the first inked row is 160.
                const bool text = y > 150 && y < 2100 && b > 20 && b < 196 && y % 40 < 24;
                // The mask leaves at most four set bits per byte: row 160, byte 21 gives 2537, low
                // byte 0xE9, stored as 0x48.
                bytes.push_back(text ? uint8_t((b * 37 + y * 11) & 0x5A) : 0);
            }
        }
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before its path is returned.
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return p;
    }();
    return path;
}

// Resets the shared state so that no earlier run influences this one; the screen is selected last,
// after the display has been reset.
void use_vga(unsigned memory_kb) {
    pc::MachineConfig config;
    config.memory_kb = memory_kb;
    pc::machine_reset(config);
    pc::set_host(&quiet_host);
    platform_reset();
    display_reset();
    draw_layouts_reset();
    slots_reset();
    wfile_reset();
    vfile_reset();
    view_geometry_reset();
    strip_reset();
    view_draw_reset();
    j_set_screen(screen_vga_640x480x16);
}

// One view from the middle of the page, as the viewer paints it after a
// scroll: the file put at the first row the view needs, then draw_view.
void paint_views(benchmark::State& state, unsigned memory_kb) {
    // The argument order must match the {factor, orientation} pairs registered below.
    const int16_t factor = int16_t(state.range(0));
    const int16_t orientation = int16_t(state.range(1));
    use_vga(memory_kb);
    int32_t available = 0;
    vfile_begin(&available);
    const int file = vfile_open(page_file().c_str(), 2);
    if (file < 0) {
        state.SkipWithError("the work file could not be opened");
        return;
    }
    set_image_size(orientation, page_rows, page_bytes_per_row);
    set_view(0, factor, factor);
    const int16_t row = clamp_scroll_row(pane_table[0].rows / 3, view_geometry.total_rows);
    const int16_t column = clamp_scroll_column(pane_table[0].columns / 3, pane_table[0].columns);
    // Scroll position is translated to source coordinates once, outside the loop, so only seeking
    // and painting are timed.
    const int16_t first_row = first_source_row(row, column, orientation, factor, factor, 0);
    const int16_t first_pixel = first_source_pixel(row, column, orientation, factor, factor, 0);
    for (auto _ : state) {
        // Rebuilt on each pass because painting reads on from here. The offset needs 32 bits: the
        // last row, 2286, starts 493776 bytes after the header.
        int32_t position = work_header_size() + int32_t(first_row) * page_bytes_per_row;
        vfile_seek(file, 0, &position);
        draw_view(file, first_pixel, factor, factor, page_bytes_per_row, orientation, 0);
    }
    // kIsRate divides the iteration count by the measured time.
    state.counters["views"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    vfile_close(file);
    vfile_end();
    pc::set_host(nullptr);
}

void BM_view_in_memory(benchmark::State& state) {
    paint_views(state, 640);
}
void BM_view_from_disk(benchmark::State& state) {
    // Zero kilobytes leaves no memory for the file block, which forces disk reads.
    paint_views(state, 0);
}

// Registers 20 runs, five factors for each of four orientations.
void factors_and_orientations(benchmark::internal::Benchmark* b) {
    b->ArgNames({"factor", "orientation"});
    for (int orientation = 0; orientation < 4; ++orientation) {
        for (int factor : {1, 2, 3, 4, 8})
            b->Args({factor, orientation});
    }
}

} // namespace

BENCHMARK(BM_view_in_memory)->Apply(factors_and_orientations);
// Only two pairs run from disk: factor 1 at orientation 0 and factor 8 at orientation 1.
BENCHMARK(BM_view_from_disk)->ArgNames({"factor", "orientation"})->Args({1, 0})->Args({8, 1});
