// Shared by the conversion tests: a fresh machine and viewer state per test,
// a temporary directory with a program and an intermediate directory, a host
// that keeps what the screen showed at each key wait, fixture captures, and a
// stand-in format program.
//
// The stand-in is the test program itself, linked as "qvb.exe" into the
// program directory. Started with NX_STANDIN_RECORD in its environment it
// does not run the tests: it records its arguments, the parameter file, the
// settings copy, the file handed over and the display adapter the machine
// told it of into that directory, copies NX_STANDIN_VIEW (when set) to
// "view.dat" in the intermediate directory and exits with NX_STANDIN_EXIT.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "capture/capture_reader.h"
#include "capture/capture_reader_state.h"
#include "capture/capture_state.h"
#include "fileaccess/run_settings_state.h"
#include "fileaccess/scramble.h"
#include "fileaccess/slot.h"
#include "fileaccess/vfile.h"
#include "fileaccess/wfile.h"
#include "pageviewer/view_geometry.h"
#include "pageviewer/view_geometry_state.h"
#include "pc/host.h"
#include "pc/machine.h"
#include "screen/display.h"
#include "screen/draw_layouts.h"
#include "screen/message.h"
#include "screen/platform.h"
#include "screen/window.h"
#include "screen/window_test_support.h"
#include "tools/capture_writer.h"
#include "tools/qvb_test_support.h"
#include "viewer/settings.h"
#include "viewer/system_reset.h"

namespace conversion_test {

namespace fs = std::filesystem;

using qvb_test::read_file;
using qvb_test::write_file;

inline std::string as_text(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// A DOS name as the stand-in's host sees it.
inline std::string host_name(std::string dos_name) {
    for (char& c : dos_name) {
        if (c == '\\') {
            c = '/';
        }
    }
    return dos_name;
}

// The stand-in format program (see the top of this file). Returns only when
// the process is not a stand-in.
inline void run_as_standin_if_asked() {
    const char* record = std::getenv("NX_STANDIN_RECORD");
    if (record == nullptr) {
        return;
    }
    const fs::path out = record;
    const std::string cmdline = read_file("/proc/self/cmdline");
    write_file(out / "args", cmdline);
    std::vector<std::string> args;
    std::string word;
    for (char c : cmdline) {
        if (c == '\0') {
            args.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (args.size() >= 2 && !args[1].empty() && args[1][0] == '@') {
        const fs::path parameter_file = host_name(args[1].substr(1));
        const std::string line = read_file(parameter_file);
        write_file(out / "parameters", line);
        const fs::path intermediate = parameter_file.parent_path();
        const fs::path settings_copy = intermediate / "piktshot.b&w";
        if (fs::exists(settings_copy)) {
            write_file(out / "settings", read_file(settings_copy));
        }
        write_file(out / "tempscr_existed", fs::exists(intermediate / "tempscr.scr") ? "1" : "0");
        const size_t end = line.find(" -i");
        if (end != std::string::npos) {
            const fs::path handed = pc::dos_host_path(line.substr(0, end).c_str());
            if (fs::exists(handed)) {
                write_file(out / "capture", read_file(handed));
            }
        }
        if (const char* view = std::getenv("NX_STANDIN_VIEW")) {
            write_file(intermediate / "view.dat", read_file(view));
        }
    }
    const char* probe = std::getenv("NX_STANDIN_PROBE");
    write_file(out / "probe", probe != nullptr ? probe : "");
    const char* adapter = std::getenv(pc::adapter_variable);
    write_file(out / "adapter", adapter != nullptr ? adapter : "(not set)");
    const char* code = std::getenv("NX_STANDIN_EXIT");
    _exit(code != nullptr ? std::atoi(code) : 0);
}

// At each key wait, keeps the 25 rows of the text screen and types the next
// scripted key (Esc when the script is used up).
struct ScreenHost : pc::Host {
    std::vector<std::vector<std::string>> screens;
    std::vector<int> modes; // the video mode at each key wait
    std::vector<pc::Key> keys;

    void wait_for_key() override {
        modes.push_back(pc::bios_get_mode());
        std::vector<std::string> rows;
        if (pc::screen_is_text()) {
            uint16_t cells[25][80];
            pc::text_cells(cells);
            for (int row = 0; row < 25; ++row) {
                rows.push_back(window_test::shown_row(cells, row));
            }
        }
        screens.push_back(rows);
        if (!keys.empty()) {
            pc::key_push(keys.front());
            keys.erase(keys.begin());
        } else {
            pc::key_push(pc::Key{27, 0x01, 0});
        }
    }
    void console(char ch) override { console_text += ch; }
    // Whether any screen seen at a key wait held the text on some row.
    bool showed(const std::string& text) const {
        for (const auto& rows : screens) {
            for (const std::string& row : rows) {
                if (row.find(text) != std::string::npos) {
                    return true;
                }
            }
        }
        return false;
    }
    std::string console_text;
};

class ConversionTest : public ::testing::Test {
  public:
    void SetUp() override { reset(pc::Adapter::cga); }

    void reset(pc::Adapter adapter) {
        pc::MachineConfig config;
        config.adapter = adapter;
        system_reset(config);
        pc::set_host(&host_);
        if (dir_.empty()) {
            std::string pattern = (fs::temp_directory_path() / "nxconv-XXXXXX").string();
            ASSERT_NE(mkdtemp(pattern.data()), nullptr);
            dir_ = pattern;
            fs::create_directories(program_dir());
            fs::create_directories(intermediate_dir());
            fs::create_directories(record_dir());
        }
        set_directory(settings.program_directory, program_dir().c_str());
        set_directory(settings.intermediate_directory, intermediate_dir().c_str());
    }

    void TearDown() override {
        for (int slot = 0; slot < slot_count; ++slot) {
            slot_close(slot);
        }
        pc::set_host(nullptr);
        for (const char* name : {"NX_STANDIN_RECORD", "NX_STANDIN_EXIT", "NX_STANDIN_VIEW",
                                 "NX_STANDIN_PROBE", pc::adapter_variable}) {
            unsetenv(name);
        }
        settings_reset();
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    std::string program_dir() const { return (dir_ / "prog").string(); }
    std::string intermediate_dir() const { return (dir_ / "inter").string(); }
    fs::path record_dir() const { return dir_ / "record"; }
    fs::path in_intermediate(const std::string& name) const { return dir_ / "inter" / name; }
    fs::path in_program(const std::string& name) const { return dir_ / "prog" / name; }
    std::string recorded(const std::string& name) const { return read_file(record_dir() / name); }
    bool was_recorded(const std::string& name) const { return fs::exists(record_dir() / name); }

    // Links the test program into the program directory as the format
    // program, which then ends with the exit code.
    void install_standin(int exit_code, const fs::path& dir = fs::path()) {
        const fs::path target = dir.empty() ? dir_ / "prog" : dir;
        fs::create_symlink(fs::read_symlink("/proc/self/exe"), target / "qvb.exe");
        setenv("NX_STANDIN_RECORD", record_dir().c_str(), 1);
        setenv("NX_STANDIN_EXIT", std::to_string(exit_code).c_str(), 1);
    }

    // A settings record file of the records, each 272 bytes of its number.
    void install_settings_records(int records, size_t extra = 0) {
        std::string bytes;
        for (int r = 0; r < records; ++r) {
            bytes += std::string(272, char('A' + r));
        }
        bytes += std::string(extra, 'z');
        write_file(in_program("piktshot.&"), bytes);
    }

    // A 320 x 200 capture in 256 colours: a horizontal grey ramp.
    static std::vector<uint8_t> capture_256() {
        CaptureState state;
        capture_state_defaults(&state);
        capture_state_for_screen_type(11, &state);
        CaptureColours colours{};
        for (int i = 0; i < 256; ++i) {
            colours.colour_map[i] = uint8_t(i);
            colours.dac[3 * i] = colours.dac[3 * i + 1] = colours.dac[3 * i + 2] = uint8_t(i / 4);
        }
        std::vector<uint8_t> pixels(320 * 200);
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 320; ++x) {
                pixels[size_t(y) * 320 + x] = uint8_t(x * 255 / 319);
            }
        }
        return encode_graphics_capture(state, colours, pixels.data());
    }

    // Writes the capture and reads its leading records as the viewer does
    // before it closes the capture and starts the conversion.
    std::string place_capture(const std::string& host_path, const std::vector<uint8_t>& file) {
        write_file(host_path, as_text(file));
        if (capture_open(host_path.c_str())) {
            read_leading_records();
        }
        capture_close();
        return host_path;
    }

    ScreenHost host_;
    fs::path dir_;
};

} // namespace conversion_test
