// Test support for the in-process tests of the hot-key setup: a scratch
// directory, the machine reset with a host that types a list of keys, and
// readers of text cells.
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hotkey/hotkey.h"
#include "pc/host.h"
#include "pc/machine.h"
#include "screen/display.h"
#include "screen/platform.h"
#include "screen/window.h"

namespace hotkey_test {

namespace fs = std::filesystem;

// Types the listed keys one per wait, then Esc for ever; on_wait (when set)
// looks at the screen first.
struct KeyListHost : pc::Host {
    std::vector<pc::Key> keys;
    std::function<void()> on_wait;
    size_t next = 0;
    int waits = 0;
    void wait_for_key() override {
        ++waits;
        if (on_wait) {
            on_wait();
        }
        pc::key_push(next < keys.size() ? keys[next++] : pc::Key{27, 0x01, 0});
    }
    std::string console_text;
    void console(char ch) override { console_text += ch; }
};

inline pc::Key key_char(char ch) { return pc::Key{uint8_t(ch), 0, 0}; }
inline pc::Key key_scan(uint8_t scan) { return pc::Key{0, scan, 0}; }
const pc::Key key_return_down{13, 0x1C, 0};
const pc::Key key_esc_down{27, 0x01, 0};
const pc::Key key_up_down = key_scan(0x48);
const pc::Key key_down_down = key_scan(0x50);

// The files of a test's scratch directory dir: paths in it, their DOS form,
// writing and reading them, the names in a folder of it.
struct ScratchFiles {
    std::string dir;

    std::string at(const std::string& name) const { return dir + "/" + name; }
    // The DOS form of a scratch path: the same path with '\' between names.
    std::string dos(const std::string& name) const {
        std::string s = at(name);
        for (char& c : s) {
            if (c == '/') c = '\\';
        }
        return s;
    }
    void put_file(const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::ofstream out(at(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::vector<uint8_t> file_bytes(const std::string& name) const {
        std::ifstream in(at(name), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    // The sorted names in the folder name of the directory ("" for itself).
    std::vector<std::string> names_in(const std::string& name) const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(at(name))) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
};

class HotkeyFixture : public ::testing::Test, public ScratchFiles {
protected:
    void SetUp() override {
        pc::machine_reset();
        platform_reset();
        display_reset();
        set_text_writer(put_text_bios);
        hotkey_reset();
        pc::set_host(&host);
        char pattern[] = "/tmp/hotkey_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        pc::set_host(nullptr);
        set_text_writer(nullptr);
        std::error_code ignored;
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(dir, ignored);
    }
    std::vector<std::string> entries() const { return names_in(""); }
    KeyListHost host;
};

// The text cell (character, attribute) at row, col.
inline uint16_t cell(int row, int col) {
    static uint16_t cells[25][80];
    pc::text_cells(cells);
    return cells[row][col];
}
inline uint8_t attr_at(int row, int col) { return uint8_t(cell(row, col) >> 8); }
inline std::string row_text(int row, int col, int count) {
    static uint16_t cells[25][80];
    pc::text_cells(cells);
    std::string s;
    for (int i = 0; i < count; ++i) s += char(cells[row][col + i] & 0xFF);
    return s;
}

}  // namespace hotkey_test
