// Shared by the file access tests: a fresh machine and file access state per
// test, and a fresh temporary directory for the files a test writes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fileaccess/scramble.h"
#include "fileaccess/slot.h"
#include "fileaccess/wfile.h"
#include "pc/machine.h"

class FileAccessTest : public ::testing::Test {
protected:
    void SetUp() override {
        pc::machine_reset();
        slots_reset();
        scramble_reset();
        wfile_reset();
        unsetenv("NXVIEW_SCRAMBLE_KEY");
        std::string pattern = (std::filesystem::temp_directory_path() / "nxfa-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }

    void TearDown() override {
        for (int slot = 0; slot < slot_count; ++slot) {
            slot_close(slot);
        }
        unsetenv("NXVIEW_SCRAMBLE_KEY");
        scramble_reset();
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    std::string write_file(const std::string& name, const std::vector<uint8_t>& bytes) const {
        const std::string p = path(name);
        std::ofstream out(p, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return p;
    }

    std::vector<uint8_t> read_host_file(const std::string& p) const {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Bytes whose value tells their position, so a wrong offset shows.
    static std::vector<uint8_t> numbered_bytes(size_t n) {
        std::vector<uint8_t> bytes(n);
        for (size_t i = 0; i < n; ++i) {
            bytes[i] = uint8_t((i * 7 + i / 251) & 0xFF);
        }
        return bytes;
    }

    // The plain bytes scrambled with the writing direction from state (0, 0),
    // as a writer of scrambled files produces them.
    static std::vector<uint8_t> scrambled(const std::vector<uint8_t>& plain) {
        std::vector<uint8_t> stored(plain.size());
        scramble_set_write_key(scramble_key());
        scramble_bytes(plain.data(), stored.data(), int(plain.size()));
        return stored;
    }

    // A plain capture-like file: the header opening, then numbered bytes.
    static std::vector<uint8_t> capture_like(size_t n) {
        std::vector<uint8_t> bytes = numbered_bytes(n);
        const uint8_t opening[] = {0x00, 0x00, 0x52, 0x00, 0x88, 0x19};
        for (size_t i = 0; i < sizeof opening && i < n; ++i) {
            bytes[i] = opening[i];
        }
        return bytes;
    }

    std::filesystem::path dir_;
};
