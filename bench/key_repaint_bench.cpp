// Every key of the multi-page viewer, at every factor, on a DCX file of three
// 1728 x 2287 fax-like pages on the VGA 640 x 480 screen: a key script is
// replayed through the machine's keyboard as the viewer's loop reads it, and
// each key is timed from the moment the viewer has it to the end of the
// painting it causes (the key table, the change flags, the view painted
// again). The time spent waiting between keys is not counted.
// - decoded: each key is typed as soon as the viewer waits, so no work file
//   is ever built and every view is decoded from the DCX page, as right
//   after a page was opened;
// - work_files: each key is typed only once the wait has built the current
//   page's work files, so views at factors 2, 3, 4 and 8 are drawn from them.
// The counters give the slowest key of the script (its mean time over the
// runs of the script, in milliseconds; the label names it and its place in
// the script) and the mean of all keys.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fileaccess/scramble.h"
#include "fileaccess/slot.h"
#include "fileaccess/vfile.h"
#include "fileaccess/wfile.h"
#include "pageviewer/multi_page_state.h"
#include "pageviewer/page_access.h"
#include "pageviewer/strip.h"
#include "pageviewer/view_draw.h"
#include "pageviewer/view_geometry.h"
#include "pageviewer/work_file.h"
#include "pc/host.h"
#include "pc/keyscript.h"
#include "pc/machine.h"
#include "screen/display.h"
#include "screen/draw.h"
#include "screen/draw_layouts.h"
#include "screen/platform.h"
#include "tools/dcx_writer.h"
#include "viewer/settings.h"

namespace {

constexpr int page_width = 1728, page_height = 2287, page_count = 3;

// Every key the viewer knows besides Esc (which ends it) and the factor
// keys (which start each script): scrolling by a step and by a whole view,
// the ends of a page, the pages, the quarter turns and back, the help box
// (closed by the key typed at its wait), and a key the viewer ignores.
const char script_keys[] = "Down,Down,Up,Right,Left,Shift+Down,Shift+Right,Shift+Up,Shift+Left,"
                           "End,Home,PgDn,PgDn,PgDn,PgUp,PgUp,PgUp,Ctrl+End,Down,Up,Ctrl+Home,"
                           "F4,Down,End,F3,F2,F5,F1,x";

// Types the key it is given when the program waits; any other wait (the help
// box's) gets an x.
struct ScriptHost : pc::Host {
    bool pending = false;
    pc::Key next{};
    void wait_for_key() override {
        pc::key_push(pending ? next : pc::Key{'x', 0x2D, 0});
        pending = false;
    }
};
ScriptHost script_host;

// Lines of text-like ink: words of short strokes on lines 30 rows apart,
// inside white margins, as a typed page scanned at fax resolution.
BitPage fax_page(uint32_t seed) {
    BitPage page;
    page.width = page_width;
    page.height = page_height;
    page.ink.assign(size_t(page_width) * size_t(page_height), 0);
    uint32_t state = seed;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    for (int line = 120; line + 20 < page_height - 120; line += 30) {
        int x = 100;
        while (x < page_width - 100) {
            const int word = 20 + int(next() % 90);
            for (int y = line; y < line + 20; ++y) {
                for (int dx = 0; dx < word && x + dx < page_width - 100; ++dx) {
                    if (next() % 100 < 35) page.ink[size_t(y) * page_width + size_t(x + dx)] = 1;
                }
            }
            x += word + 12 + int(next() % 20);
        }
    }
    return page;
}

struct BenchFiles {
    std::filesystem::path dir;
    std::string dcx;

    BenchFiles() {
        std::string pattern = (std::filesystem::temp_directory_path() / "nxbench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        dir = pattern;
        std::vector<BitPage> pages;
        for (int p = 0; p < page_count; ++p)
            pages.push_back(fax_page(12345u + uint32_t(p)));
        std::vector<uint8_t> bytes;
        std::string error;
        if (!encode_dcx(pages, &bytes, &error)) std::abort();
        dcx = (dir / "fax.dcx").string();
        std::ofstream out(dcx, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    ~BenchFiles() {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

const BenchFiles& files() {
    static const BenchFiles f;
    return f;
}

// The machine with the VGA viewer screen, the DCX file open in slot 0 and the
// viewer started on it as multi_page_viewer starts, its work files begun.
int start_viewer() {
    pc::machine_reset(pc::MachineConfig{});
    pc::set_host(&script_host);
    platform_reset();
    display_reset();
    draw_layouts_reset();
    slots_reset();
    scramble_reset();
    wfile_reset();
    vfile_reset();
    strip_reset();
    view_draw_reset();
    page_decoder_reset();
    work_files_reset();
    settings_reset();
    set_directory(settings.intermediate_directory, files().dir.string().c_str());
    set_video_mode(0x12);
    planar16_layout.height = 480;
    planar16_layout.width = 640;
    planar16_layout.segment = 0xA000;
    display.display_class = display_graphics;
    display.screen_kind = kind_planar16;
    display.screen_width = 640;
    display.screen_height = 480;
    display.fill_rect = planar16_fill_rect;
    display.xor_bitmap = planar16_xor_bitmap;
    const int slot = slot_open(files().dcx.c_str(), 0);
    if (slot < 0 || multi_page_open(slot) != page_count) std::abort();
    work_files_begin();
    return slot;
}

// One pass of the viewer's loop after the painting: the wait, then the key
// and its changes; the painting of the next pass ends the key's time.
double key_time(const pc::ScriptKey& k, bool build_first) {
    MultiPageViewer& v = multi_page;
    v.redraw = 1;
    if (build_first) {
        script_host.next = k.key;
        script_host.pending = true;
    } else {
        pc::key_push(k.key);
    }
    wait_key_building(&v.key, &v.shift, v.bytes_per_row, v.rows, v.slot, v.page_start);
    const auto start = std::chrono::steady_clock::now();
    multi_page_key(v.key, v.shift);
    if (v.redraw) work_change_flags();
    v.change_flags = 0;
    ViewGeometry& g = view_geometry;
    g.covered_rows = int16_t(v.zy * g.view_height);
    g.covered_columns = int16_t(v.zx * g.view_width);
    if (v.redraw) paint_page_view();
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(end - start).count();
}

void every_key(benchmark::State& state) {
    const int16_t factor = int16_t(state.range(0));
    const bool build_first = state.range(1) != 0;
    pc::KeyScript script;
    std::string error;
    const std::string text = std::string(1, char('0' + factor)) + "," + script_keys;
    if (!pc::parse_key_script(text, &script, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<std::string> names;
    {
        size_t from = 0;
        while (from <= text.size()) {
            const size_t comma = text.find(',', from);
            names.push_back(text.substr(from, comma == std::string::npos ? comma : comma - from));
            if (comma == std::string::npos) break;
            from = comma + 1;
        }
    }
    const int slot = start_viewer();
    paint_page_view();
    std::vector<double> total(script.size(), 0.0);
    for (auto _ : state) {
        for (size_t i = 0; i < script.size(); ++i)
            total[i] += key_time(script[i], build_first);
    }
    std::string slowest;
    double slowest_ms = 0, sum = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        const double ms = total[i] / double(state.iterations());
        sum += ms;
        if (ms > slowest_ms) {
            slowest_ms = ms;
            slowest = names[i] + " (key " + std::to_string(i + 1) + ")";
        }
    }
    state.counters["slowest_key_ms"] = slowest_ms;
    state.counters["mean_key_ms"] = sum / double(names.size());
    state.SetLabel("slowest: " + slowest);
    work_files_end();
    slot_close(slot);
    pc::set_host(nullptr);
}

} // namespace

BENCHMARK(every_key)
    ->ArgNames({"factor", "work_files"})
    ->ArgsProduct({{1, 2, 3, 4, 8}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
