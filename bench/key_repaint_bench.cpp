// Every key of the multi-page viewer, at every factor, on a DCX file of three
// 1728 x 2287 fax-like pages (page:0) or of three 3456 x 4500 ones (page:1,
// shown 2000 pixels wide as the viewer delivers its rows) on the VGA
// 640 x 480 screen: a key script is
// replayed through the machine's keyboard as the viewer's loop reads it, and
// each key is timed (CPU time) from the moment the viewer has it to the end
// of the painting it causes (the key table, the change flags, the view painted
// again). The time spent waiting between keys is not counted.
// - decoded: each key is typed as soon as the viewer waits, so no work file
//   is ever built and every view is decoded from the DCX page, as right
//   after a page was opened;
// - work_files: each key is typed only once the wait has built the current
//   page's work files, so views at factors 2, 3, 4 and 8 are drawn from them.
// The counters give the slowest key of the script (its mean time over the
// runs of the script, in milliseconds; the label names it and its place in
// the script) and the mean of all keys; upright_ms is the slowest key whose
// view is painted upright, turn_ms the slower quarter turn (F4 or F3), and
// turn_per_upright the one over the other, both from the same runs.
#include <benchmark/benchmark.h>

#include <ctime>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "fileaccess/run_settings_state.h"
#include "fileaccess/scramble.h"
#include "fileaccess/slot.h"
#include "fileaccess/vfile.h"
#include "fileaccess/wfile.h"
#include "hosts/keyscript.h"
#include "pageviewer/multi_page_state.h"
#include "pageviewer/page_access.h"
#include "pageviewer/strip.h"
#include "pageviewer/view_draw.h"
#include "pageviewer/view_draw_state.h"
#include "pageviewer/view_geometry.h"
#include "pageviewer/view_geometry_state.h"
#include "pageviewer/work_file.h"
#include "pageviewer/work_file_state.h"
#include "pc/host.h"
#include "pc/machine.h"
#include "screen/display.h"
#include "screen/draw.h"
#include "screen/draw_layouts.h"
#include "screen/platform.h"
#include "tools/dcx_writer.h"
#include "viewer/settings.h"

namespace {

constexpr int page_count = 3;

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

bench::DcxFile make_file(int width, int height) {
    std::vector<BitPage> pages;
    for (int p = 0; p < page_count; ++p)
        pages.push_back(bench::fax_page(12345u + uint32_t(p), width, height));
    return bench::DcxFile(pages);
}

// The fax pages (0) or the large scans (1).
const bench::DcxFile& files(int size) {
    static const bench::DcxFile fax = make_file(bench::fax_width, bench::fax_height);
    if (size == 0) return fax;
    static const bench::DcxFile large = make_file(3456, 4500);
    return large;
}

// The machine with the VGA viewer screen, the DCX file open in slot 0 and the
// viewer started on it as multi_page_viewer starts, its work files begun.
int start_viewer(int size) {
    bench::start_vga_viewer_screen(&script_host, files(size).dir);
    const int slot = slot_open(files(size).dcx.c_str(), 0);
    if (slot < 0 || multi_page_open(slot) != page_count) std::abort();
    work_files_begin();
    return slot;
}

// The CPU time of this thread in milliseconds: other processes on the
// machine do not count, as they would in the time on the clock.
double cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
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
    const double start = cpu_ms();
    multi_page_key(v.key, v.shift);
    if (v.redraw) work_change_flags();
    v.change_flags = 0;
    ViewGeometry& g = view_geometry;
    g.covered_rows = int16_t(v.zy * g.view_height);
    g.covered_columns = int16_t(v.zx * g.view_width);
    if (v.redraw) paint_page_view();
    return cpu_ms() - start;
}

void every_key(benchmark::State& state) {
    const int16_t factor = int16_t(state.range(0));
    const bool build_first = state.range(1) != 0;
    const int size = int(state.range(2));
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
    const int slot = start_viewer(size);
    paint_page_view();
    std::vector<double> total(script.size(), 0.0);
    // The orientation each key's view is painted in (the same on every run).
    std::vector<int16_t> orientation(script.size(), 0);
    for (auto _ : state) {
        for (size_t i = 0; i < script.size(); ++i) {
            total[i] += key_time(script[i], build_first);
            orientation[i] = multi_page.orientation;
        }
    }
    struct Slowest {
        double ms = 0;
        std::string name;
        void take(double key_ms, const std::string& key_name, size_t i) {
            if (key_ms <= ms) return;
            ms = key_ms;
            name = key_name + " (key " + std::to_string(i + 1) + ")";
        }
    } slowest, upright, turn;
    double sum = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        const double ms = total[i] / double(state.iterations());
        sum += ms;
        slowest.take(ms, names[i], i);
        if (orientation[i] == 0) upright.take(ms, names[i], i);
        if (names[i] == "F4" || names[i] == "F3") turn.take(ms, names[i], i);
    }
    state.counters["slowest_key_ms"] = slowest.ms;
    state.counters["mean_key_ms"] = sum / double(names.size());
    state.counters["upright_ms"] = upright.ms;
    state.counters["turn_ms"] = turn.ms;
    state.counters["turn_per_upright"] = upright.ms > 0 ? turn.ms / upright.ms : 0;
    state.SetLabel("slowest: " + slowest.name + ", upright: " + upright.name +
                   ", turn: " + turn.name);
    work_files_end();
    slot_close(slot);
    pc::set_host(nullptr);
}

} // namespace

BENCHMARK(every_key)
    ->ArgNames({"factor", "work_files", "page"})
    ->ArgsProduct({{1, 2, 3, 4, 8}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
