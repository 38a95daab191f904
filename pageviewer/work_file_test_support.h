// Shared by the work-file tests: a fresh machine and file state per test, a
// temporary intermediate directory, DCX pages from the DCX writer, the
// reduced copy of a page worked out here on its own (the OR over each
// factor x factor block), and a host that types a key after a chosen number
// of keyboard polls and counts the tones.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "fileaccess/run_settings_state.h"
#include "fileaccess/scramble.h"
#include "fileaccess/slot.h"
#include "fileaccess/vfile.h"
#include "fileaccess/wfile.h"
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
#include "screen/draw_layouts.h"
#include "screen/message.h"
#include "screen/platform.h"
#include "screen/window.h"
#include "tools/dcx_writer.h"
#include "viewer/settings.h"
#include "viewer/system_reset.h"

namespace work_file_test {

// Types key when the program waits, and also, when key_after_polls is set,
// once that many polls for a waiting key found none: a key typed while the
// build runs.
struct BuildHost : pc::Host {
    pc::Key key{'x', 0x2D, 0};
    long key_after_polls = 0; // 0: keys come only when the program waits
    long polls = 0;           // since the last key typed
    long total_polls = 0;
    int waits = 0;
    int tones = 0;
    std::function<void()> on_wait;
    std::function<void()> on_tone;

    void wait_for_key() override {
        ++waits;
        polls = 0;
        if (on_wait) on_wait();
        pc::key_push(key);
    }
    void poll() override {
        ++total_polls;
        if (pc::key_available()) return;
        ++polls;
        if (key_after_polls == 0) {
            // A build polls once per output row; this many polls without a
            // wait means the program spins. The key ends the spin.
            if (polls >= spin_polls) {
                ADD_FAILURE() << "polled " << polls << " times for a key without waiting";
                polls = 0;
                pc::key_push(key);
            }
            return;
        }
        if (polls >= key_after_polls) {
            polls = 0;
            pc::key_push(key);
        }
    }
    static constexpr long spin_polls = 100000;
    void tone(unsigned, unsigned) override {
        ++tones;
        if (on_tone) on_tone();
    }
};

// Sparse ink in tiles of changing density, a frame and a diagonal, so that a
// block shifted by a pixel or a row shows somewhere.
inline BitPage test_page(int width, int height, uint32_t seed) {
    BitPage page;
    page.width = width;
    page.height = height;
    page.ink.assign(size_t(width) * size_t(height), 0);
    uint32_t state = seed * 2654435761u + 7;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            const int tile = (x / 41 + y / 23 + int(seed)) % 6;
            const uint32_t per_mille = tile == 0 ? 0 : tile == 1 ? 350 : uint32_t(tile * 5);
            const bool ink = (state >> 9) % 1000 < per_mille || x == 0 || y == 0 ||
                             x == width - 1 || y == height - 1 || x == y;
            page.ink[size_t(y) * size_t(width) + size_t(x)] = ink ? 1 : 0;
        }
    }
    return page;
}

// The page as the decoder delivers it: bytes per row (PCX's even line
// length), 1 = ink, the bits behind the width paper.
struct StoredPage {
    int bytes_per_row = 0;
    int rows = 0;
    std::vector<uint8_t> data;
    bool ink(int x, int y) const {
        return (data[size_t(y) * size_t(bytes_per_row) + size_t(x / 8)] >> (7 - x % 8)) & 1;
    }
};

inline StoredPage stored(const BitPage& page) {
    StoredPage s;
    s.bytes_per_row = pcx_bytes_per_line(page.width);
    s.rows = page.height;
    s.data.assign(size_t(s.bytes_per_row) * size_t(s.rows), 0);
    for (int y = 0; y < page.height; ++y) {
        for (int x = 0; x < page.width; ++x) {
            if (page.ink[size_t(y) * size_t(page.width) + size_t(x)]) {
                s.data[size_t(y) * size_t(s.bytes_per_row) + size_t(x / 8)] |=
                    uint8_t(0x80 >> (x % 8));
            }
        }
    }
    return s;
}

inline void put16(std::vector<uint8_t>& v, int value) {
    v.push_back(uint8_t(value));
    v.push_back(uint8_t(value >> 8));
}

// The reduced copy: "workfile", bytes per row / f, rows / f, 1, then each
// pixel the OR of its f x f block of page pixels.
inline std::vector<uint8_t> reduced_copy(const StoredPage& s, int f) {
    const int bytes = s.bytes_per_row / f, rows = s.rows / f;
    std::vector<uint8_t> file = {'w', 'o', 'r', 'k', 'f', 'i', 'l', 'e'};
    put16(file, bytes);
    put16(file, rows);
    file.push_back(1);
    for (int y = 0; y < rows; ++y) {
        for (int b = 0; b < bytes; ++b) {
            uint8_t out = 0;
            for (int bit = 0; bit < 8; ++bit) {
                const int x = b * 8 + bit;
                bool any = false;
                for (int dy = 0; dy < f && !any; ++dy) {
                    for (int dx = 0; dx < f && !any; ++dx)
                        any = s.ink(x * f + dx, y * f + dy);
                }
                if (any) out |= uint8_t(0x80 >> bit);
            }
            file.push_back(out);
        }
    }
    return file;
}

// The page unreduced, as a work file.
inline std::vector<uint8_t> full_copy(const StoredPage& s) {
    std::vector<uint8_t> file = {'w', 'o', 'r', 'k', 'f', 'i', 'l', 'e'};
    put16(file, s.bytes_per_row);
    put16(file, s.rows);
    file.push_back(1);
    file.insert(file.end(), s.data.begin(), s.data.end());
    return file;
}

class WorkFileTest : public ::testing::Test {
  protected:
    void SetUp() override { reset(512); }

    void TearDown() override {
        for (int slot = 0; slot < slot_count; ++slot)
            slot_close(slot);
        pc::set_host(nullptr);
        wfile_reset();
        scramble_reset();
        std::error_code ignored;
        std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(dir_, ignored);
    }

    // A fresh machine with memory_kb of memory for the block.
    void reset(unsigned memory_kb) {
        pc::MachineConfig config;
        config.memory_kb = memory_kb;
        system_reset(config);
        unsetenv("NXVIEW_SCRAMBLE_KEY");
        if (dir_.empty()) {
            std::string pattern = (std::filesystem::temp_directory_path() / "nxwf-XXXXXX").string();
            ASSERT_NE(mkdtemp(pattern.data()), nullptr);
            dir_ = pattern;
        }
        set_directory(settings.intermediate_directory, dir_.string().c_str());
        host_ = BuildHost{};
        pc::set_host(&host_);
    }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    // Writes the pages as a DCX file and opens it in a slot.
    int open_dcx(const std::vector<BitPage>& pages, const std::string& name = "pages.dcx") {
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_TRUE(encode_dcx(pages, &bytes, &error)) << error;
        write_bytes(path(name), bytes);
        const int slot = slot_open(path(name).c_str(), 0);
        EXPECT_GE(slot, 0);
        return slot;
    }

    static void write_bytes(const std::string& p, const std::vector<uint8_t>& bytes) {
        std::ofstream out(p, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    static std::vector<uint8_t> read_host_file(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // The page the viewer shows: opened, its place remembered.
    struct Shown {
        int16_t page = 0;
        int16_t row_bytes = 0;
        int16_t rows = 0;
        int32_t start = 0;
    };
    static Shown show_page(int slot, int16_t page) {
        Shown s;
        s.page = page;
        open_dcx_page(slot, page, &s.row_bytes, &s.rows);
        tell_page_row(slot, &s.start);
        return s;
    }

    uint16_t wait_building(int slot, const Shown& s) {
        uint16_t key = 0;
        uint8_t shift = 0;
        return wait_key_building(&key, &shift, s.row_bytes, s.rows, slot, s.start);
    }

    // Keys only when the program waits: everything there is gets built first.
    void build_all(int slot, const Shown& s) {
        host_.key_after_polls = 0;
        wait_building(slot, s);
    }

    // The whole content of a finished work file, read through virtual file
    // control as the viewer reads it.
    static std::vector<uint8_t> copy_of(int16_t index) {
        WorkRecord* record = &work_files.record[index];
        if (!open_finished_work_file(record, index)) return {};
        int32_t position = 0;
        vfile_seek(record->handle, 0, &position);
        std::vector<uint8_t> bytes;
        uint8_t piece[512];
        for (;;) {
            const int got = vfile_read(record->handle, piece, sizeof piece);
            if (got <= 0) break;
            bytes.insert(bytes.end(), piece, piece + got);
        }
        release_work_file(record, index);
        return bytes;
    }

    std::filesystem::path dir_;
    BuildHost host_;
};

} // namespace work_file_test
