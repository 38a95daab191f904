// For the tests that end a run of the built nxview with a signal, in each
// host: a scene of directories with a DCX file whose work files take the
// viewer a while to build, a capture to convert and a format program that
// takes its time, and what the run must not leave behind.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/hosts_test_support.h"
#include "tools/dcx_writer.h"

namespace closing_test {

namespace fs = std::filesystem;
using hosts::read_file;

// Pages as wide as the work files take (2000 pixels) and 32000 rows high:
// at factor 3 each new page makes the viewer build two work files of 3 MB
// together, on disk with --memory=0, so a run paging on builds most of the
// time. The page table names two page images in turn, over and over.
constexpr int tall_width = 2000;
constexpr int tall_rows = 32000;
constexpr int tall_pages = 201;

inline void put32(std::vector<uint8_t>* out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        (*out)[at + size_t(i)] = uint8_t(value >> (8 * i));
}

inline std::vector<uint8_t> tall_dcx() {
    std::vector<uint8_t> out(size_t(dcx_first_page_offset), 0);
    put32(&out, 0, uint32_t(dcx_magic));
    const int bytes = pcx_bytes_per_line(tall_width);
    std::vector<uint8_t> line(static_cast<size_t>(bytes));
    for (int page = 0; page < 2; ++page) {
        for (int entry = page; entry < tall_pages; entry += 2) {
            put32(&out, 4 + 4 * size_t(entry), uint32_t(out.size()));
        }
        const std::vector<uint8_t> header = pcx_header(tall_width, tall_rows);
        out.insert(out.end(), header.begin(), header.end());
        for (int y = 0; y < tall_rows; ++y) {
            for (int x = 0; x < bytes; ++x) {
                line[size_t(x)] = uint8_t(((y / 7 + x / 25 + page) % 3) * 0x55);
            }
            const std::vector<uint8_t> packed = pcx_encode_line(line.data(), bytes);
            out.insert(out.end(), packed.begin(), packed.end());
        }
    }
    return out;
}

// The processes of a process group that still run (a zombie has ended).
inline std::vector<pid_t> live_members(pid_t group) {
    std::vector<pid_t> found;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/proc", ec)) {
        const std::string name = e.path().filename();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string stat = read_file(e.path().string() + "/stat");
        const size_t paren = stat.rfind(')');
        if (paren == std::string::npos) continue;
        std::istringstream fields(stat.substr(paren + 2));
        std::string state;
        long parent = 0, pgrp = 0;
        fields >> state >> parent >> pgrp;
        if (pgrp == group && state != "Z" && state != "X") found.push_back(pid_t(std::stol(name)));
    }
    return found;
}

// The directories of the runs: dir holds the inputs and is the runs' current
// directory; inter is their intermediate directory (-I), prog their program
// directory (-E) with the format program; record is where the format program
// notes its process id, outside what a run may touch.
class Scene {
  public:
    explicit Scene(const std::string& dir)
        : dir_(dir), inter_(dir + "/inter"), prog_(dir + "/prog"), record_(dir + "/record") {
        fs::create_directories(inter_);
        fs::create_directories(prog_);
        fs::create_directories(record_);
        const std::vector<uint8_t> dcx = tall_dcx();
        std::ofstream(dir_ + "/tall.dcx", std::ios::binary)
            .write(reinterpret_cast<const char*>(dcx.data()), std::streamsize(dcx.size()));
        std::vector<uint8_t> pixels(320 * 200);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = uint8_t(i * 7 % 251);
        std::vector<uint8_t> palette;
        for (int c = 0; c < 256; ++c) {
            for (int k = 0; k < 3; ++k)
                palette.push_back(uint8_t(c * (k + 1)));
        }
        hosts::write_indexed_png(dir_ + "/pic.png", 320, 200, pixels, palette);
        hosts::run_tool({std::string(NX_BIN_DIR) + "/scrcap", "--image=" + dir_ + "/pic.png",
                         "--screen-type=11", dir_ + "/pic.scr"},
                        hosts::environment_with({}), nullptr, dir_);
        fs::remove(dir_ + "/pic.png");
        fs::copy_file(std::string(NX_BIN_DIR) + "/piktshot.&", prog_ + "/piktshot.&");
        slow_format_program(false);
    }

    // The format program: it notes its process id, waits half a minute (its
    // own child does), and only then would write its view. Stubborn, it
    // ignores the signals that ask it to end, and so does its child.
    void slow_format_program(bool stubborn) const {
        std::ofstream script(prog_ + "/qvb.exe");
        script << "#!/bin/sh\n"
               << (stubborn ? "trap '' INT TERM HUP\n" : "") << "echo $$ > '" << record_
               << "/qvb.pid'\n"
               << "sleep 30\n"
               << "echo late > '" << record_ << "/late.txt'\n";
        script.close();
        fs::permissions(prog_ + "/qvb.exe", fs::perms::owner_all);
    }

    // A page viewer paging on at factor 3, building the work files of each page.
    std::vector<std::string> building_args() const {
        return {"--memory=0", "--keys=3,PgDn*200", dir_ + "/tall.dcx", "-I" + inter_};
    }
    // A conversion, Return typed in the box; the format program takes its time.
    std::vector<std::string> conversion_args() const {
        return {"--adapter=cga", "--keys=Return", dir_ + "/pic.scr", "-E" + prog_, "-I" + inter_};
    }

    // Waits until the run builds: a work file is in the intermediate
    // directory, or in a directory in it (the run's own).
    bool building() const {
        return hosts::wait_until(
            [&] {
                // The run makes and removes files meanwhile: no step may throw.
                std::error_code ec;
                for (fs::recursive_directory_iterator it(inter_, ec), end; !ec && it != end;
                     it.increment(ec)) {
                    const std::string name = it->path().filename();
                    if (name == "tmp0.dat" || name == "tmp1.dat") return true;
                }
                return false;
            },
            30);
    }
    // Waits until the format program runs.
    bool converting() const {
        return hosts::wait_until([&] { return format_program() > 0; }, 30);
    }
    pid_t format_program() const {
        return pid_t(std::atoi(read_file(record_ + "/qvb.pid").c_str()));
    }

    // Everything in the scene's directories but the record and what the
    // test harness writes there (named in harness).
    std::vector<std::string> contents(const std::vector<std::string>& harness = {}) const {
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(dir_)) {
            const std::string name = fs::relative(e.path(), dir_).string();
            if (name.rfind("record", 0) == 0) continue;
            if (std::find(harness.begin(), harness.end(), name) != harness.end()) continue;
            names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // After a run: the format program and whatever it started have ended
    // (and so never write after the run), and what it would have written
    // late is not there.
    void expect_format_program_ended() const {
        const pid_t program = format_program();
        if (program <= 0) return;
        EXPECT_TRUE(live_members(program).empty()) << "the format program is still running";
        EXPECT_FALSE(fs::exists(record_ + "/late.txt"));
    }

    void clear_record() const {
        for (const auto& e : fs::directory_iterator(record_))
            fs::remove(e.path());
    }

    const std::string& inter() const { return inter_; }

  private:
    std::string dir_, inter_, prog_, record_;
};

struct SignalCase {
    int sig;
    const char* name;
};
const SignalCase ending_signals[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};

}  // namespace closing_test
