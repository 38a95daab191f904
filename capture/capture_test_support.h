// Shared by the capture reader tests: a fresh machine and reader state per
// test, a fresh temporary directory, a host that records what the message
// line showed at each key wait and what went to the console, and builders
// for small record streams.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "capture/capture_reader.h"
#include "capture/capture_reader_state.h"
#include "capture/capture_state.h"
#include "fileaccess/scramble.h"
#include "fileaccess/slot.h"
#include "pc/host.h"
#include "pc/machine.h"
#include "screen/display.h"
#include "screen/message.h"
#include "screen/platform.h"
#include "screen/window.h"
#include "screen/window_test_support.h"
#include "viewer/system_reset.h"

namespace capture_test {

// At each key wait, keeps the text of the message line (row 24) and types
// Esc; keeps everything written to the console.
struct RecordingHost : pc::Host {
    std::vector<std::string> messages;
    std::string console_text;

    void wait_for_key() override {
        uint16_t cells[25][80];
        pc::text_cells(cells);
        messages.push_back(window_test::shown_row(cells, 24));
        pc::key_push(pc::Key{27, 0x01, 0});
    }
    void console(char ch) override { console_text += ch; }
};

// Little-endian record streams, written field by field.
struct Bytes {
    std::vector<uint8_t> b;

    Bytes& word(int value) {
        b.push_back(uint8_t(value & 0xFF));
        b.push_back(uint8_t((value >> 8) & 0xFF));
        return *this;
    }
    Bytes& bytes(std::initializer_list<int> values) {
        for (int v : values) {
            b.push_back(uint8_t(v));
        }
        return *this;
    }
    Bytes& fill(size_t n, uint8_t value) {
        b.insert(b.end(), n, value);
        return *this;
    }
    Bytes& append(const std::vector<uint8_t>& more) {
        b.insert(b.end(), more.begin(), more.end());
        return *this;
    }
    // A record head: type and body length.
    Bytes& head(int type, int length) { return word(type).word(length); }
    // The header record of a capture: head (0, 82), mark, "SCR-DUMP".
    Bytes& header() {
        head(record_header, capture_header_size).word(capture_header_mark);
        const char text[] = "SCR-DUMP";
        for (size_t i = 0; i < 80; ++i) {
            b.push_back(i < sizeof text - 1 ? uint8_t(text[i]) : 0);
        }
        return *this;
    }
};

// Leading records longer than their store: the record type, its length and
// the size of the store it is read into.
struct OversizedRecord {
    const char* name;
    int type;
    int length;
    int store_size;
};
inline const OversizedRecord oversized_records[] = {
    {"header of 200 bytes", record_header, 200, capture_header_size},
    {"state of 190 bytes", record_state, 190, capture_state_size},
    {"colour map of 300 bytes", record_colour_map, 300, colour_map_size},
    {"palette of 40 bytes", record_palette, 40, palette_size},
    {"DAC of 1000 bytes", record_dac, 1000, dac_size},
};

class CaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        system_reset(pc::MachineConfig{});
        pc::set_host(&host_);
        std::string pattern = (std::filesystem::temp_directory_path() / "nxcap-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }

    void TearDown() override {
        capture_close();
        for (int slot = 0; slot < slot_count; ++slot) {
            slot_close(slot);
        }
        pc::set_host(nullptr);
        scramble_reset();
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    std::string write_file(const std::string& name, const std::vector<uint8_t>& bytes) const {
        const std::string p = (dir_ / name).string();
        std::ofstream out(p, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return p;
    }

    // Writes the bytes, opens them as a capture and reads the leading
    // records; fails the test when they are not taken as a capture.
    void open_capture(const std::vector<uint8_t>& bytes) {
        ASSERT_TRUE(capture_open(write_file("t.scr", bytes).c_str()));
        ASSERT_TRUE(read_leading_records());
    }

    RecordingHost host_;
    std::filesystem::path dir_;
};

}  // namespace capture_test
