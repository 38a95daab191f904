// The multi-page viewer on the VGA 640 x 480 screen with one 1728 x 2287
// fax-like DCX page: the time from a key to the repainted view.
// - key_to_view: the factor key pressed with the view a third down the page,
//   so the view is painted again where it is, at each factor, decoded from
//   the DCX page (from the paint mark) or drawn from the page's work file
//   (built before the timing; none exists at factor 1).
// - page_key_to_view: PgDn and PgUp in turn between two such pages, each a
//   new page decoded from its first row, at each factor.
#include <benchmark/benchmark.h>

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

// Keys come only when the program waits, so a wait builds all there is and
// no painting is cut short.
struct KeyAtWait : pc::Host {
    void wait_for_key() override { pc::key_push(pc::Key{'x', 0x2D, 0}); }
};
KeyAtWait key_at_wait;

const bench::DcxFile& files() {
    static const bench::DcxFile f({bench::fax_page(), bench::fax_page()});
    return f;
}

// The machine with the VGA viewer screen, the DCX file open in slot 0 and the
// viewer started on it as multi_page_viewer starts.
int start_viewer() {
    bench::start_vga_viewer_screen(&key_at_wait, files().dir);
    const int slot = slot_open(files().dcx.c_str(), 0);
    if (slot < 0 || multi_page_open(slot) != 2) std::abort();
    return slot;
}

// One key as the viewer's loop takes it: the key table, the change flags,
// then the painting at the top of the next pass.
void key_and_paint(uint16_t key) {
    multi_page_key(key, 0);
    work_change_flags();
    ViewGeometry& g = view_geometry;
    g.covered_rows = int16_t(multi_page.zy * g.view_height);
    g.covered_columns = int16_t(multi_page.zx * g.view_width);
    paint_page_view();
}

void finish(int slot) {
    work_files_end();
    slot_close(slot);
    pc::set_host(nullptr);
}

void key_to_view(benchmark::State& state) {
    const int16_t factor = int16_t(state.range(0));
    const bool from_work_files = state.range(1) != 0;
    const int slot = start_viewer();
    const uint16_t factor_key = uint16_t('0' + factor);
    if (from_work_files) {
        // The wait after the first painting builds both work files.
        work_files_begin();
        paint_page_view();
        uint16_t key = 0;
        uint8_t shift = 0;
        wait_key_building(&key, &shift, multi_page.bytes_per_row, multi_page.rows, slot,
                          multi_page.page_start);
        if (work_files.record[0].state != work_finished ||
            work_files.record[1].state != work_finished) {
            state.SkipWithError("the work files were not built");
        }
    }
    multi_page.new_row = multi_page.rows / 3;
    multi_page.change_flags = change_reposition;
    key_and_paint(factor_key);
    if (work_file_ready(0, factor, factor) != (from_work_files && factor != 1 ? 1 : 0)) {
        state.SkipWithError("the view is not painted from where it should be");
    }
    for (auto _ : state)
        key_and_paint(factor_key);
    state.counters["views"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    finish(slot);
}

void page_key_to_view(benchmark::State& state) {
    const int16_t factor = int16_t(state.range(0));
    const int slot = start_viewer();
    key_and_paint(uint16_t('0' + factor));
    bool down = true;
    for (auto _ : state) {
        key_and_paint(down ? key_pgdn : key_pgup);
        down = !down;
    }
    state.counters["views"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    finish(slot);
}

}  // namespace

BENCHMARK(key_to_view)
    ->ArgNames({"factor", "work_files"})
    ->ArgsProduct({{1, 2, 3, 4, 8}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(page_key_to_view)
    ->ArgName("factor")
    ->DenseRange(1, 4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond);
