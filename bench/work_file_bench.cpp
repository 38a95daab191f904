// Building both reduced copies (by 3 and by 2) of one 1728 x 2287 fax-like
// page of a DCX file, between two keys, with the copies kept in memory and
// with no memory block (both written to disk).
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
#include "pageviewer/page_access.h"
#include "pageviewer/work_file.h"
#include "pageviewer/work_file_state.h"
#include "pc/host.h"
#include "pc/machine.h"
#include "screen/platform.h"
#include "tools/dcx_writer.h"
#include "viewer/settings.h"

namespace {

const bench::DcxFile& files() {
    static const bench::DcxFile f({bench::fax_page()});
    return f;
}

// Keys come only when the program waits, so a wait builds all there is.
struct KeyAtWait : pc::Host {
    void wait_for_key() override { pc::key_push(pc::Key{'x', 0x2D, 0}); }
};

void build_both(benchmark::State& state) {
    const unsigned memory_kb = unsigned(state.range(0));
    KeyAtWait host;
    for (auto _ : state) {
        state.PauseTiming();
        pc::MachineConfig config;
        config.memory_kb = memory_kb;
        pc::machine_reset(config);
        pc::set_host(&host);
        platform_reset();
        slots_reset();
        scramble_reset();
        wfile_reset();
        vfile_reset();
        page_decoder_reset();
        settings_reset();
        set_directory(settings.intermediate_directory, files().dir.string().c_str());
        const int slot = slot_open(files().dcx.c_str(), 0);
        int16_t row_bytes = 0, rows = 0;
        int32_t start = 0;
        open_dcx_page(slot, 0, &row_bytes, &rows);
        tell_page_row(slot, &start);
        work_files_begin();
        work_file_ready(0, 3, 3);
        state.ResumeTiming();

        uint16_t key = 0;
        uint8_t shift = 0;
        wait_key_building(&key, &shift, row_bytes, rows, slot, start);

        state.PauseTiming();
        if (work_files.record[0].state != work_finished ||
            work_files.record[1].state != work_finished) {
            state.SkipWithError("the copies were not finished");
        }
        work_files_end();
        slot_close(slot);
        pc::set_host(nullptr);
        state.ResumeTiming();
    }
    // Page rows consumed per second: each copy reads the whole page.
    state.SetItemsProcessed(int64_t(state.iterations()) * 2 * bench::fax_height);
}

} // namespace

BENCHMARK(build_both)->ArgName("memory_kb")->Arg(512)->Arg(0)->Unit(benchmark::kMillisecond);
