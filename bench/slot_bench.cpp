// Reading a 1 MB file through file slot 0, plain and scrambled, in 1-byte,
// 80-byte and 512-byte reads (bytes per second).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fileaccess/scramble.h"
#include "fileaccess/slot.h"
#include "pc/machine.h"

namespace {

constexpr size_t file_size = 1 << 20;

struct BenchFiles {
    std::filesystem::path dir;
    std::string plain;
    std::string scrambled;

    BenchFiles() {
        std::string pattern = (std::filesystem::temp_directory_path() / "nxbench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        dir = pattern;
        // A capture opening, so that the scrambled copy is recognised.
        std::vector<uint8_t> bytes(file_size);
        for (size_t i = 0; i < file_size; ++i) {
            bytes[i] = uint8_t((i * 7 + i / 251) & 0xFF);
        }
        const uint8_t opening[] = {0x00, 0x00, 0x52, 0x00, 0x88, 0x19};
        std::copy(opening, opening + 6, bytes.begin());
        plain = write("plain.scr", bytes);
        std::vector<uint8_t> stored(file_size);
        scramble_set_write_key(scramble_key());
        scramble_bytes(bytes.data(), stored.data(), int(stored.size()));
        scrambled = write("scrambled.scr", stored);
    }

    ~BenchFiles() {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    std::string write(const char* name, const std::vector<uint8_t>& bytes) const {
        const std::string p = (dir / name).string();
        std::ofstream out(p, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return p;
    }
};

const BenchFiles& files() {
    static const BenchFiles f;
    return f;
}

void read_file(benchmark::State& state, bool scrambled) {
    const std::string& name = scrambled ? files().scrambled : files().plain;
    const int piece = int(state.range(0));
    pc::machine_reset();
    slots_reset();
    scramble_reset();
    std::vector<uint8_t> buf(static_cast<size_t>(piece));
    for (auto _ : state) {
        const int slot = slot_open(name.c_str(), 0);
        size_t total = 0;
        int n = 0;
        while ((n = slot_read(slot, buf.data(), piece)) > 0) {
            total += size_t(n);
        }
        slot_close(slot);
        if (total != file_size) {
            state.SkipWithError("short read");
            break;
        }
        benchmark::DoNotOptimize(buf.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file_size));
}

void BM_slot_read_plain(benchmark::State& state) { read_file(state, false); }
void BM_slot_read_scrambled(benchmark::State& state) { read_file(state, true); }

BENCHMARK(BM_slot_read_plain)->Arg(1)->Arg(80)->Arg(512)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_slot_read_scrambled)->Arg(1)->Arg(80)->Arg(512)->Unit(benchmark::kMillisecond);

}  // namespace
