#include "fuzz/fuzz_support.h"

#include <cstring>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "fileaccess/scramble.h"
#include "hosts/run.h"
#include "hotkey/hotkey.h"
#include "pc/host.h"
#include "pc/machine_state.h"
#include "viewer/nxview.h"
#include "viewer/system_reset.h"

namespace fuzz {

namespace {

struct Scratch {
    std::string dir;

    Scratch() {
        std::string pattern = (std::filesystem::temp_directory_path() / "nxfuzz-XXXXXX").string();
        check(mkdtemp(pattern.data()) != nullptr, "cannot make a scratch directory");
        dir = pattern;
    }
    ~Scratch() {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

}  // namespace

const std::string& scratch_dir() {
    static Scratch scratch;
    return scratch.dir;
}

std::string scratch_path(const std::string& name) {
    return scratch_dir() + "/" + name;
}

void write_file(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    check(f != nullptr, "cannot create a scratch file");
    const bool whole = size == 0 || std::fwrite(data, 1, size, f) == size;
    check(std::fclose(f) == 0 && whole, "cannot write a scratch file");
}

void write_file(const std::string& path, std::string_view bytes) {
    write_file(path, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

bool file_holds(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        return false;
    }
    std::vector<uint8_t> bytes(size + 1);
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return got == size && std::equal(data, data + size, bytes.begin());
}

std::vector<uint8_t> scrambled(const uint8_t* data, size_t size) {
    std::vector<uint8_t> stored(size);
    scramble_set_write_key(scramble_key());
    // scramble_bytes takes an int count; a fuzz input never comes near it.
    scramble_bytes(data, stored.data(), int(size));
    return stored;
}

bool opens_with(const uint8_t* data, size_t size, int opening, size_t length) {
    return size >= length && std::memcmp(data, scrambled_openings[opening], length) == 0;
}

std::vector<uint8_t> descrambled_if_recognised(const uint8_t* data, size_t size) {
    std::vector<uint8_t> plain(data, data + size);
    if (size < opening_size) {
        return plain;
    }
    for (const uint8_t* opening : scrambled_openings) {
        uint8_t head[opening_size];
        scramble_set_read_key(scramble_key());
        descramble_bytes(data, head, opening_size);
        if (std::equal(head, head + opening_size, opening)) {
            scramble_set_read_key(scramble_key());
            descramble_bytes(data, plain.data(), int(size));
            break;
        }
    }
    return plain;
}

void fuzz_reset_all(pc::Adapter adapter, unsigned memory_kb) {
    pc::MachineConfig config;
    config.adapter = adapter;
    config.memory_kb = memory_kb;
    system_reset(config);
    hotkey_reset();
}

int run_headless(Program program, pc::Adapter adapter, const std::vector<std::string>& args,
                 const std::string& keys, unsigned memory_kb) {
    fuzz_reset_all(adapter, memory_kb);
    const char* name = program == Program::nxview ? "nxview" : "hotkey";
    std::vector<std::string> words = {name, "--display=headless",
                                      std::string("--adapter=") + pc::adapter_name(adapter),
                                      "--memory=" + std::to_string(memory_kb)};
    if (!keys.empty()) {
        words.push_back("--keys=" + keys);
    }
    words.insert(words.end(), args.begin(), args.end());
    if (program == Program::nxview) {
        // The work files of the multi-page viewer, and the files of a
        // conversion, go to the scratch directory, never to the current one.
        words.push_back("-I" + scratch_dir());
    }
    std::vector<char*> argv;
    for (std::string& w : words) {
        argv.push_back(w.data());
    }
    argv.push_back(nullptr);
    const int status =
        pc::run_program(int(words.size()), argv.data(),
                        program == Program::nxview ? nxview_main : hotkey_main, name);
    return status;
}

int open_dos_files() {
    int open = 0;
    for (unsigned h = pc::dos_first_file_handle; h < pc::dos_handle_count; ++h) {
        open += pc::machine().files.fd[h] >= 0 ? 1 : 0;
    }
    return open;
}

void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }
}

uint32_t input_hash(const uint8_t* data, size_t size) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < size; ++i) {
        h = (h ^ data[i]) * 16777619u;
    }
    return h;
}

std::vector<std::string_view> split_input(const uint8_t* data, size_t size,
                                          std::string_view separator, size_t max_parts) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> parts;
    while (parts.size() + 1 < max_parts) {
        const size_t at = rest.find(separator);
        if (at == std::string_view::npos) {
            break;
        }
        parts.push_back(rest.substr(0, at));
        rest.remove_prefix(at + separator.size());
    }
    parts.push_back(rest);
    return parts;
}

}  // namespace fuzz
