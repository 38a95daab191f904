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

#include "fileaccess/scramble.h"
#include "fileaccess/slot.h"
#include "fileaccess/vfile.h"
#include "fileaccess/wfile.h"
#include "pageviewer/page_access.h"
#include "pageviewer/work_file.h"
#include "pc/host.h"
#include "pc/machine.h"
#include "screen/platform.h"
#include "tools/dcx_writer.h"
#include "viewer/settings.h"

namespace {

constexpr int page_width = 1728, page_height = 2287;

// Lines of text-like ink: words of short strokes on lines 30 rows apart,
// inside white margins, as a typed page scanned at fax resolution.
BitPage fax_page() {
    BitPage page;
    page.width = page_width;
    page.height = page_height;
    page.ink.assign(size_t(page_width) * size_t(page_height), 0);
    uint32_t state = 12345;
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
        std::vector<uint8_t> bytes;
        std::string error;
        if (!encode_dcx({fax_page()}, &bytes, &error)) std::abort();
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
    state.SetItemsProcessed(int64_t(state.iterations()) * 2 * page_height);
}

} // namespace

BENCHMARK(build_both)->ArgName("memory_kb")->Arg(512)->Arg(0)->Unit(benchmark::kMillisecond);
