// Files cut short, as floppies and interrupted copies leave them: one
// capture, one DCX file and one work file, written by the project's writers
// and cut at every length from 0 to the whole file, each opened by the built
// nxview headless. Every run must end with status 0 and, in a sanitizer
// build, without a report; the file itself must come out of the run as it
// went in, and the run must leave nothing behind in its directory.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "capture/capture_state.h"
#include "hosts/spawn_for_tests.h"
#include "tools/capture_writer.h"
#include "tools/dcx_writer.h"
#include "tools/work_writer.h"

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<uint8_t>;

bool sanitizer_spoke(const std::string& err) {
    return err.find("AddressSanitizer") != std::string::npos ||
           err.find("runtime error") != std::string::npos ||
           err.find("LeakSanitizer") != std::string::npos;
}

BitPage page(int width, int height) {
    BitPage p;
    p.width = width;
    p.height = height;
    p.ink.resize(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            p.ink[size_t(y) * size_t(width) + size_t(x)] = (x / 5 + y / 3) % 2 == 0 || x == y;
        }
    }
    return p;
}

// A CGA capture of 640 x 200 pixels in two colours (screen type 12), which
// the CGA, EGA and VGA show: bands and a diagonal, most rows repeats of the
// ones before, so the file stays small.
Bytes capture_file() {
    CaptureState state;
    capture_state_defaults(&state);
    capture_state_for_screen_type(12, &state);
    CaptureColours colours{};
    for (int i = 0; i < colour_map_size; ++i)
        colours.colour_map[i] = uint8_t(i);
    Bytes pixels(640 * 200);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 640; ++x) {
            pixels[size_t(y) * 640 + size_t(x)] = uint8_t(((x / 40 + y / 50) % 2) | (x == y * 3));
        }
    }
    return encode_graphics_capture(state, colours, pixels.data());
}

// The header record and the state record, each with its 4-byte head.
constexpr size_t capture_leading_state_end = 4 + capture_header_size + 4 + capture_state_size;

Bytes dcx_file() {
    Bytes out;
    std::string error;
    EXPECT_TRUE(encode_dcx({page(64, 24)}, &out, &error)) << error;
    return out;
}

Bytes work_file() {
    Bytes out;
    std::string error;
    EXPECT_TRUE(encode_work_file(page(64, 40), &out, &error)) << error;
    return out;
}

struct Failure {
    size_t length;
    std::string what;
};

// Runs nxview on every cut of the file, four at a time, each in a directory
// of its own (the file, its work files and the run's output).
// allowed_status gives, for a cut length, the exit status other than 0 that a
// run may end with (0 for none).
using AllowedStatus = int (*)(size_t length);

int only_0(size_t) {
    return 0;
}

std::vector<Failure> run_every_cut(const Bytes& whole, const std::string& name,
                                   const std::string& adapter, AllowedStatus allowed_status) {
    char pattern[] = "/tmp/nxcut-XXXXXX";
    EXPECT_NE(mkdtemp(pattern), nullptr);
    const fs::path root = pattern;
    std::atomic<size_t> next{0};
    std::mutex lock;
    std::vector<Failure> failures;
    auto worker = [&](int id) {
        const fs::path dir = root / std::to_string(id);
        fs::create_directories(dir);
        const std::string path = (dir / name).string();
        for (size_t length = next++; length <= whole.size(); length = next++) {
            const Bytes cut(whole.begin(), whole.begin() + std::ptrdiff_t(length));
            std::string error;
            if (!write_bytes_file(path, cut, &error)) {
                std::lock_guard<std::mutex> held(lock);
                failures.push_back({length, error});
                continue;
            }
            const pc::ProgramRun run = pc::run_program_file(
                NX_BIN_DIR "/nxview",
                {"--display=headless", "--adapter=" + adapter, path, "-I" + dir.string()},
                dir.string());
            std::string what;
            if (run.status != 0 && run.status != allowed_status(length)) {
                what += "exit status " + std::to_string(run.status) + "; ";
            }
            if (sanitizer_spoke(run.err)) {
                what += "sanitizer report: " + run.err.substr(0, 2000) + "; ";
            }
            Bytes after;
            if (!read_bytes_file(path, &after, &error) || after != cut) {
                what += "the file was changed; ";
            }
            for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
                const std::string left = e.path().filename().string();
                if (left != name && left != "stdout.txt" && left != "stderr.txt") {
                    what += "left behind: " + left + "; ";
                }
            }
            if (!what.empty()) {
                std::lock_guard<std::mutex> held(lock);
                failures.push_back({length, what});
            }
        }
    };
    std::vector<std::thread> threads;
    for (int id = 0; id < 4; ++id)
        threads.emplace_back(worker, id);
    for (std::thread& t : threads)
        t.join();
    std::error_code ignored;
    fs::remove_all(root, ignored);
    std::sort(failures.begin(), failures.end(),
              [](const Failure& a, const Failure& b) { return a.length < b.length; });
    return failures;
}

void expect_every_cut_viewed(const Bytes& whole, const std::string& name,
                             const std::string& adapter, AllowedStatus allowed_status = only_0) {
    ASSERT_FALSE(whole.empty());
    const std::vector<Failure> failures = run_every_cut(whole, name, adapter, allowed_status);
    for (size_t i = 0; i < failures.size() && i < 20; ++i) {
        ADD_FAILURE() << name << " cut to " << failures[i].length << " of " << whole.size()
                      << " bytes on " << adapter << ": " << failures[i].what;
    }
    EXPECT_TRUE(failures.empty()) << failures.size() << " cuts failed";
}

// The whole file viewed with one DOS file operation failing in each run
// (--fault): every kind in turn, the first few of each, the work files on
// disk (no memory for the block) and built at factors 3 and 2. Every run
// ends with status 0, changes nothing and leaves nothing behind but a work
// file whose delete was made to fail.
std::vector<Failure> run_with_each_fault(const Bytes& whole, const std::string& name,
                                         const std::string& keys) {
    char pattern[] = "/tmp/nxfault-XXXXXX";
    EXPECT_NE(mkdtemp(pattern), nullptr);
    const fs::path dir = pattern;
    const std::string path = (dir / name).string();
    std::vector<Failure> failures;
    size_t run_number = 0;
    for (const char* kind : {"create", "open", "read", "write", "seek", "close", "delete"}) {
        for (int n = 1; n <= 6; ++n) {
            const std::string plan = std::string(kind) + ":" + std::to_string(n);
            std::string error;
            EXPECT_TRUE(write_bytes_file(path, whole, &error)) << error;
            const pc::ProgramRun run = pc::run_program_file(
                NX_BIN_DIR "/nxview",
                {"--display=headless", "--adapter=vga", "--memory=0", "--fault=" + plan,
                 "--keys=" + keys, path, "-I" + dir.string()},
                dir.string());
            std::string what;
            if (run.status != 0) what += "exit status " + std::to_string(run.status) + "; ";
            if (sanitizer_spoke(run.err))
                what += "sanitizer report: " + run.err.substr(0, 2000) + "; ";
            Bytes after;
            if (!read_bytes_file(path, &after, &error) || after != whole) {
                what += "the file was changed; ";
            }
            for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
                const std::string left = e.path().filename().string();
                const bool kept = left == name || left == "stdout.txt" || left == "stderr.txt";
                const bool undeleted = std::string(kind) == "delete" && left.rfind("tmp", 0) == 0;
                if (!kept && !undeleted) what += "left behind: " + left + "; ";
                if (undeleted) fs::remove(e.path());
            }
            if (!what.empty()) failures.push_back({run_number, plan + ": " + what});
            ++run_number;
        }
    }
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    return failures;
}

void expect_every_fault_handled(const Bytes& whole, const std::string& name,
                                const std::string& keys) {
    const std::vector<Failure> failures = run_with_each_fault(whole, name, keys);
    for (size_t i = 0; i < failures.size() && i < 20; ++i) {
        ADD_FAILURE() << name << ", " << failures[i].what;
    }
    EXPECT_TRUE(failures.empty()) << failures.size() << " runs failed";
}

TEST(FaultedFiles, a_dcx_file_is_viewed_with_each_file_operation_failing_in_turn) {
    expect_every_fault_handled(dcx_file(), "pages.dcx", "3,End,2,Home,Esc");
}

TEST(FaultedFiles, a_work_file_is_viewed_with_each_file_operation_failing_in_turn) {
    expect_every_fault_handled(work_file(), "view.dat", "2,End,F4,Esc");
}

TEST(CutFiles, a_capture_cut_at_every_length_is_viewed_with_status_0_on_a_cga) {
    expect_every_cut_viewed(capture_file(), "cut.scr", "cga");
}

// A capture cut before its state record is whole keeps the capture state's
// defaults in the fields it lacks; they name screen type 0, which an EGA or
// VGA lets through and the viewer cannot set, so such a run ends with the
// screen-type message and status 4. Once the state record is whole, every
// cut is shown with status 0.
TEST(CutFiles, a_capture_cut_at_every_length_is_viewed_on_a_vga) {
    expect_every_cut_viewed(capture_file(), "cut.scr", "vga", [](size_t length) {
        return length < capture_leading_state_end ? 4 : 0;
    });
}

TEST(CutFiles, a_dcx_file_cut_at_every_length_is_viewed_with_status_0) {
    expect_every_cut_viewed(dcx_file(), "cut.dcx", "vga");
}

TEST(CutFiles, a_work_file_cut_at_every_length_is_viewed_with_status_0) {
    expect_every_cut_viewed(work_file(), "view.dat", "vga");
}

}  // namespace
