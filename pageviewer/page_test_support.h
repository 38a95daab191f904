// Shared by the page access tests: a fresh machine, slots and page decoder
// per test, a temporary directory, and DCX files built byte by byte.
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
#include "pageviewer/page_access.h"
#include "pc/machine.h"

class PageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        pc::machine_reset();
        slots_reset();
        // Scrambled files are read with the built-in key.
        scramble_reset();
        unsetenv("NXVIEW_SCRAMBLE_KEY");
        page_decoder_reset();
        std::string pattern = (std::filesystem::temp_directory_path() / "nxpv-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }

    void TearDown() override {
        for (int slot = 0; slot < slot_count; ++slot)
            slot_close(slot);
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

    // Opens the bytes as a file in a slot.
    int open_bytes(const std::vector<uint8_t>& bytes, const std::string& name = "page.dcx") {
        const int slot = slot_open(write_file(name, bytes).c_str(), 0);
        EXPECT_GE(slot, 0);
        return slot;
    }

    static void put16(std::vector<uint8_t>& v, size_t at, uint16_t value) {
        v[at] = uint8_t(value);
        v[at + 1] = uint8_t(value >> 8);
    }

    static void append32(std::vector<uint8_t>& v, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            v.push_back(uint8_t(value >> (8 * i)));
    }

    // A PCX header with only the fields the decoder reads filled in.
    static std::vector<uint8_t> pcx_header(uint8_t planes, uint16_t bytes_per_line, uint16_t ymin,
                                           uint16_t ymax) {
        std::vector<uint8_t> h(128, 0);
        h[0] = 10; // manufacturer
        h[1] = 5;  // version
        h[2] = 1;  // run-length encoding
        h[3] = 1;  // bits per pixel
        put16(h, 6, ymin);
        put16(h, 10, ymax);
        h[65] = planes;
        put16(h, 66, bytes_per_line);
        return h;
    }

    // A DCX file of the given pages (header and row data each), the page
    // table ended by a zero entry.
    static std::vector<uint8_t> dcx_file(const std::vector<std::vector<uint8_t>>& pages) {
        std::vector<uint8_t> file;
        append32(file, 987654321);
        uint32_t offset = uint32_t(4 + 4 * (pages.size() + 1));
        for (const auto& page : pages) {
            append32(file, offset);
            offset += uint32_t(page.size());
        }
        append32(file, 0);
        for (const auto& page : pages)
            file.insert(file.end(), page.begin(), page.end());
        return file;
    }

    static std::vector<uint8_t> page(const std::vector<uint8_t>& header,
                                     const std::vector<uint8_t>& data) {
        std::vector<uint8_t> p = header;
        p.insert(p.end(), data.begin(), data.end());
        return p;
    }

    static std::vector<uint8_t> complement(std::vector<uint8_t> bytes) {
        for (uint8_t& b : bytes)
            b = uint8_t(~b);
        return bytes;
    }

    static int32_t slot_position(int slot) {
        int32_t position = 0;
        slot_seek(slot, 1, &position);
        return position;
    }

    std::filesystem::path dir_;
};
