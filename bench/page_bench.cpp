// Decoding a 1728 x 2287 fax page of a DCX file through file slot 0, stored
// plain and scrambled (rows per second, bytes of the file per second and
// decoded bytes per second),
// and the OR-reduction of one 1728-pixel row at each factor (rows per
// second and input bytes per second).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "fileaccess/scramble.h"
#include "fileaccess/slot.h"
#include "pageviewer/page_access.h"
#include "pageviewer/row_transform.h"
#include "pc/machine.h"
#include "tools/capture_writer.h"
#include "tools/dcx_writer.h"

namespace {

constexpr int fax_width = 1728;
constexpr int fax_height = 2287;

// A fax-like page: mostly white, with lines of text-like strokes (short runs
// of ink) and blank gaps between them.
BitPage fax_page() {
    std::mt19937 random(2287);
    BitPage page;
    page.width = fax_width;
    page.height = fax_height;
    page.ink.assign(size_t(fax_width) * size_t(fax_height), 0);
    for (int y = 0; y < fax_height; ++y) {
        if (y % 40 >= 28) continue; // the gap between two lines of text
        int x = 100 + int(random() % 20);
        while (x < fax_width - 100) {
            const int ink = 1 + int(random() % 6);
            for (int i = x; i < x + ink; ++i)
                page.ink[size_t(y) * fax_width + size_t(i)] = 1;
            x += ink + 1 + int(random() % 14);
            if (random() % 12 == 0) x += 24; // between words
        }
    }
    return page;
}

// The DCX file of one fax page; page_bytes counts the page's header and row
// data, the bytes the decoder reads.
struct BenchFile {
    bench::DcxFile file{{fax_page()}};
    std::string path = file.dcx;
    std::string scrambled_path = write_scrambled();
    int64_t page_bytes = int64_t(std::filesystem::file_size(path)) - dcx_first_page_offset;

    // The same file as a writer of scrambled files stores it, beside it.
    std::string write_scrambled() const {
        std::ifstream in(path, std::ios::binary);
        const std::vector<uint8_t> plain{std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>()};
        const std::vector<uint8_t> stored = scrambled_copy(plain);
        const std::string p = (file.dir / "scrambled.dcx").string();
        std::ofstream out(p, std::ios::binary);
        out.write(reinterpret_cast<const char*>(stored.data()), std::streamsize(stored.size()));
        return p;
    }
};

const BenchFile& bench_file() {
    static const BenchFile f;
    return f;
}

void decode_fax_page(benchmark::State& state, bool scrambled) {
    const BenchFile& f = bench_file();
    pc::machine_reset();
    slots_reset();
    scramble_reset();
    page_decoder_reset();
    const int slot = slot_open((scrambled ? f.scrambled_path : f.path).c_str(), 0);
    if (slot >= 0 && scramble_file_flag() != int(scrambled)) {
        state.SkipWithError("the scrambled file was not recognised");
        return;
    }
    if (slot < 0) {
        state.SkipWithError("cannot open the DCX file");
        return;
    }
    uint8_t row[page_row_buffer_size + 1];
    int64_t rows_read = 0;
    for (auto _ : state) {
        int16_t width = 0, rows = 0;
        open_dcx_page(slot, 0, &width, &rows);
        for (int16_t y = 0; y < rows; ++y) {
            read_page_row(slot, row, int16_t(width * 8), 0);
            benchmark::DoNotOptimize(row);
        }
        rows_read += rows;
    }
    slot_close(slot);
    state.SetItemsProcessed(rows_read);
    state.SetBytesProcessed(int64_t(state.iterations()) * f.page_bytes);
    state.counters["decoded_bytes_per_second"] = benchmark::Counter(
        double(rows_read) * double(pcx_bytes_per_line(fax_width)), benchmark::Counter::kIsRate);
    state.SetLabel("rows per second as items, file bytes per second as bytes");
}

void BM_DecodeFaxPage(benchmark::State& state) { decode_fax_page(state, false); }
void BM_DecodeFaxPageScrambled(benchmark::State& state) { decode_fax_page(state, true); }
BENCHMARK(BM_DecodeFaxPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeFaxPageScrambled)->Unit(benchmark::kMillisecond);

// One 1728-pixel row (216 bytes) reduced into 1728 / factor output pixels.
void BM_ReduceRow(benchmark::State& state) {
    const int16_t factor = int16_t(state.range(0));
    std::mt19937 random(1728);
    std::vector<uint8_t> input(fax_width / 8);
    for (uint8_t& b : input)
        b = uint8_t(random() & random() & random());
    std::vector<uint8_t> output(fax_width / 8, 0);
    const int16_t out_pixels = int16_t(fax_width / factor);
    for (auto _ : state) {
        reduce_row(output.data(), input.data(), out_pixels, factor);
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(input.size()));
}
BENCHMARK(BM_ReduceRow)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Arg(8);

} // namespace
