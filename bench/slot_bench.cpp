// Reading a 1 MB file through file slot 0, plain and scrambled, in 1-byte,
// 80-byte, 100-byte (the page decoder's) and 512-byte reads (bytes per
// second); seeking in it, far ahead at once and at random; and descrambling
// a buffer in memory against copying it, with each pass of the descrambler.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "fileaccess/scramble.h"
#include "fileaccess/scramble_state.h"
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

void BM_slot_read_plain(benchmark::State& state) {
    read_file(state, false);
}
void BM_slot_read_scrambled(benchmark::State& state) {
    read_file(state, true);
}

BENCHMARK(BM_slot_read_plain)->Arg(1)->Arg(80)->Arg(100)->Arg(512)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_slot_read_scrambled)
    ->Arg(1)
    ->Arg(80)
    ->Arg(100)
    ->Arg(512)
    ->Unit(benchmark::kMillisecond);

// The first jump to the end of a file, as Ctrl-End to the last page of a DCX
// file makes it: open, seek to 100 bytes before the end, read them, close.
void seek_to_end(benchmark::State& state, bool scrambled) {
    const std::string& name = scrambled ? files().scrambled : files().plain;
    pc::machine_reset();
    slots_reset();
    scramble_reset();
    uint8_t buf[100];
    for (auto _ : state) {
        const int slot = slot_open(name.c_str(), 0);
        int32_t position = int32_t(file_size) - 100;
        slot_seek(slot, 0, &position);
        const int got = slot_read(slot, buf, 100);
        slot_close(slot);
        if (got != 100) {
            state.SkipWithError("short read");
            break;
        }
        benchmark::DoNotOptimize(buf);
    }
}

void BM_slot_seek_to_end_plain(benchmark::State& state) {
    seek_to_end(state, false);
}
void BM_slot_seek_to_end_scrambled(benchmark::State& state) {
    seek_to_end(state, true);
}
BENCHMARK(BM_slot_seek_to_end_plain)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_slot_seek_to_end_scrambled)->Unit(benchmark::kMicrosecond);

// 1000 seeks to random places of the open file, each followed by a 100-byte
// read, as a decoder going back to saved row positions (seeks per second).
void random_seeks(benchmark::State& state, bool scrambled) {
    const std::string& name = scrambled ? files().scrambled : files().plain;
    pc::machine_reset();
    slots_reset();
    scramble_reset();
    std::mt19937 random(1000);
    std::vector<int32_t> targets(1000);
    for (int32_t& t : targets) {
        t = int32_t(random() % (file_size - 100));
    }
    const int slot = slot_open(name.c_str(), 0);
    uint8_t buf[100];
    for (auto _ : state) {
        for (const int32_t t : targets) {
            int32_t position = t;
            slot_seek(slot, 0, &position);
            if (slot_read(slot, buf, 100) != 100) {
                state.SkipWithError("short read");
                break;
            }
            benchmark::DoNotOptimize(buf);
        }
    }
    slot_close(slot);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(targets.size()));
}

void BM_slot_random_seeks_plain(benchmark::State& state) {
    random_seeks(state, false);
}
void BM_slot_random_seeks_scrambled(benchmark::State& state) {
    random_seeks(state, true);
}
BENCHMARK(BM_slot_random_seeks_plain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_slot_random_seeks_scrambled)->Unit(benchmark::kMillisecond);

// A buffer of n bytes in memory: descrambled by descramble_bytes into
// another buffer (as a slot delivers them) or in place, against copying it
// (memcpy, the bound a pass over memory cannot beat).
std::vector<uint8_t> random_bytes(size_t n) {
    std::mt19937 random{uint32_t(n)};
    std::vector<uint8_t> bytes(n);
    for (uint8_t& b : bytes) {
        b = uint8_t(random());
    }
    return bytes;
}

void descramble(benchmark::State& state, bool in_place) {
    const int n = int(state.range(0));
    std::vector<uint8_t> bytes = random_bytes(size_t(n));
    std::vector<uint8_t> plain(bytes.size());
    uint8_t* to = in_place ? bytes.data() : plain.data();
    scramble_set_read_key(scramble_key());
    for (auto _ : state) {
        descramble_bytes(bytes.data(), to, n);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * n);
}

void BM_descramble_bytes(benchmark::State& state) {
    descramble(state, false);
}
void BM_descramble_bytes_in_place(benchmark::State& state) {
    descramble(state, true);
}
BENCHMARK(BM_descramble_bytes)->Arg(1)->Arg(16)->Arg(100)->Arg(6144);
BENCHMARK(BM_descramble_bytes_in_place)->Arg(1)->Arg(16)->Arg(100)->Arg(6144);

void BM_copy_bytes(benchmark::State& state) {
    const int n = int(state.range(0));
    const std::vector<uint8_t> from = random_bytes(size_t(n));
    std::vector<uint8_t> to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), size_t(n));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * n);
}
BENCHMARK(BM_copy_bytes)->Arg(1)->Arg(16)->Arg(100)->Arg(6144);

// Each pass over a whole 6144-byte buffer, the portable ones included.
void descramble_pass(benchmark::State& state, DescramblePass pass) {
    std::vector<uint8_t> bytes = random_bytes(slot0_buffer_size);
    scramble_set_read_key(scramble_key());
    DescrambleCursor at{0, 0};
    for (auto _ : state) {
        pass(scramble_state.read.pad, bytes.data(), bytes.data(), int(bytes.size()), &at);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK_CAPTURE(descramble_pass, bytes, descramble_pass_bytes);
BENCHMARK_CAPTURE(descramble_pass, words, descramble_pass_words);
#if NX_DESCRAMBLE_SSE2
BENCHMARK_CAPTURE(descramble_pass, sse2, descramble_pass_sse2);
#endif

}  // namespace
