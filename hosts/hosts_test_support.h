// For the tests that run the built programs in a window or a terminal:
// starting programs and tools with an argument list and an environment,
// waiting for them with a time limit, their CPU time, PNG files.
#pragma once

#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "hosts/spawn_for_tests.h"

extern char** environ;

namespace hosts {

namespace fs = std::filesystem;

inline std::string read_file(const std::string& path) { return pc::read_whole_file(path); }

// The full path of a program found on PATH, or "" when it is not installed.
inline std::string find_tool(const char* name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return "";
}

// This process's environment with some variables set and some removed.
inline std::vector<std::string>
environment_with(const std::vector<std::pair<std::string, std::string>>& set,
                 const std::vector<std::string>& unset = {}) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        bool drop = false;
        for (const auto& s : set)
            drop = drop || s.first == name;
        for (const auto& u : unset)
            drop = drop || u == name;
        if (!drop) env.push_back(entry);
    }
    for (const auto& s : set)
        env.push_back(s.first + "=" + s.second);
    return env;
}

// Starts argv[0] (a full path) with the arguments, never through a shell.
// Standard input is /dev/null; standard output and error go to the files
// given ("" for /dev/null). Returns the process id, or -1.
inline pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                   const std::string& cwd = "", const std::string& out_path = "",
                   const std::string& err_path = "") {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.empty() ? "/dev/null" : out_path.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.empty() ? "/dev/null" : err_path.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    std::vector<std::string> words = argv;
    std::vector<char*> args;
    for (std::string& w : words)
        args.push_back(w.data());
    args.push_back(nullptr);
    std::vector<std::string> env_words = env;
    std::vector<char*> envp;
    for (std::string& e : env_words)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    int started = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return started == 0 ? pid : -1;
}

// Waits for the process to end: its exit status, 128 + the signal that
// ended it, or -1 when it was still running after the time given (it is
// then killed).
inline int wait_exit(pid_t pid, double seconds, rusage* usage = nullptr) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        int status = 0;
        rusage r{};
        pid_t done = wait4(pid, &status, WNOHANG, &r);
        if (done == pid) {
            if (usage != nullptr) *usage = r;
            if (WIFEXITED(status)) return WEXITSTATUS(status);
            if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
            return -1;
        }
        if (done < 0) return -1;
        if (std::chrono::steady_clock::now() > until) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Runs a tool to its end (at most 30 seconds); its standard output in *out.
inline int run_tool(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                    std::string* out = nullptr, const std::string& scratch = "/tmp") {
    std::string out_path = scratch + "/tool_out_" + std::to_string(getpid()) + ".txt";
    pid_t pid = spawn(argv, env, "", out_path, "");
    if (pid < 0) return -1;
    int status = wait_exit(pid, 30);
    if (out != nullptr) *out = read_file(out_path);
    std::remove(out_path.c_str());
    return status;
}

inline bool wait_until(const std::function<bool()>& done, double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// The CPU time a running process has used, in microseconds: from
// /proc/PID/schedstat (nanoseconds on a CPU) where the kernel keeps it, else
// user and system time from /proc/PID/stat in clock ticks; -1 when neither
// can be read.
inline long cpu_us(pid_t pid) {
    std::string proc = "/proc/" + std::to_string(pid);
    // Every thread's time: SDL and the libraries under it may start threads.
    long long ns_total = 0;
    bool have = false;
    std::error_code ec;
    for (const auto& task : fs::directory_iterator(proc + "/task", ec)) {
        std::istringstream sched(read_file(task.path().string() + "/schedstat"));
        long long ns = -1;
        if (sched >> ns && ns >= 0) {
            ns_total += ns;
            have = true;
        }
    }
    if (have) return long(ns_total / 1000);
    std::string stat = read_file(proc + "/stat");
    size_t paren = stat.rfind(')');
    if (paren == std::string::npos) return -1;
    std::istringstream fields(stat.substr(paren + 2));
    std::string field;
    long utime = -1, stime = -1;
    // After the name: state is field 3; utime and stime are fields 14 and 15.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stol(field);
        if (i == 15) stime = std::stol(field);
    }
    if (utime < 0 || stime < 0) return -1;
    return (utime + stime) * 1000000 / sysconf(_SC_CLK_TCK);
}

// How long the CPU tests watch a waiting program: NX_IDLE_SECONDS, else 3.
inline double idle_seconds() {
    const char* v = std::getenv("NX_IDLE_SECONDS");
    double s = v != nullptr ? std::atof(v) : 0;
    return s > 0 ? s : 3;
}

struct CpuWhileWaiting {
    long cpu_us = -1;
    double seconds = 0;
    double percent() const { return seconds > 0 ? cpu_us / (seconds * 1e4) : 100; }
};

// The CPU time a process uses over idle_seconds() of doing nothing but
// waiting for a key.
inline CpuWhileWaiting measure_idle_cpu(pid_t pid) {
    CpuWhileWaiting m;
    m.seconds = idle_seconds();
    long before = cpu_us(pid);
    std::this_thread::sleep_for(std::chrono::duration<double>(m.seconds));
    long after = cpu_us(pid);
    if (before >= 0 && after >= 0) m.cpu_us = after - before;
    return m;
}

struct RgbImage : pc::Frame {
    const uint8_t* at(unsigned x, unsigned y) const {
        return rgb.data() + (size_t(y) * width + x) * 3;
    }
};

inline bool read_png_rgb(const std::string& path, RgbImage* image) {
    return pc::read_png_frame(path, image);
}

// An indexed-colour PNG: width x height palette indices, a palette of
// entries RGB triples.
inline bool write_indexed_png(const std::string& path, unsigned width, unsigned height,
                              const std::vector<uint8_t>& pixels,
                              const std::vector<uint8_t>& palette) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = width;
    png.height = height;
    png.format = PNG_FORMAT_RGB_COLORMAP;
    png.colormap_entries = png_uint_32(palette.size() / 3);
    return png_image_write_to_file(&png, path.c_str(), 0, pixels.data(), 0, palette.data()) != 0;
}

// A page of a fax for the page viewer: diagonal lines, squares and rules,
// written as a raw PBM.
inline void write_fax_page(const std::string& path, unsigned width = 1728, unsigned height = 2200) {
    std::string rows(size_t((width + 7) / 8) * height, '\0');
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x)
            if ((x / 24 + y / 24) % 7 == 0 || x % 97 < 2 || (x + y) % 151 < 3)
                rows[size_t(y) * ((width + 7) / 8) + x / 8] |= char(0x80 >> (x % 8));
    std::ofstream(path, std::ios::binary)
        << "P4\n" << width << " " << height << "\n" << rows;
}

// A capture made with scrcap (in NX_BIN_DIR) from an indexed-colour picture
// with fine detail, so that a pixel out of place shows: dir/name.scr.
inline std::string make_detailed_capture(const std::string& dir, const char* name,
                                         int screen_type, unsigned width, unsigned height,
                                         unsigned colours, const std::vector<std::string>& env) {
    std::vector<uint8_t> pixels(size_t(width) * height);
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x)
            pixels[size_t(y) * width + x] = uint8_t(((x ^ y) + (x / 16) * 3 + (y / 10)) % colours);
    std::vector<uint8_t> palette;
    for (unsigned i = 0; i < colours; ++i) {
        palette.push_back(uint8_t(i * 37 % 256));
        palette.push_back(uint8_t(255 - i * 11 % 256));
        palette.push_back(uint8_t(i * 91 % 256));
    }
    std::string png = dir + "/" + name + ".png", scr = dir + "/" + name + ".scr";
    EXPECT_TRUE(write_indexed_png(png, width, height, pixels, palette));
    EXPECT_EQ(run_tool({std::string(NX_BIN_DIR) + "/scrcap", "--image=" + png,
                        "--screen-type=" + std::to_string(screen_type), scr},
                       env, nullptr, dir),
              0);
    return scr;
}

// An X display number with no server: no socket for it, on the file system
// or in the abstract namespace.
inline std::string display_with_no_server() {
    std::string sockets = read_file("/proc/net/unix");
    for (int n = 99; n < 1000; ++n) {
        std::string name = "/tmp/.X11-unix/X" + std::to_string(n);
        if (fs::exists(name) || fs::exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
        if (sockets.find(name + "\n") != std::string::npos) continue;
        return ":" + std::to_string(n);
    }
    return "";
}

// Whether terminal output sets a colour: SGR 30-48 and 90-107 (39 and 49
// are the terminal's own colours).
inline bool has_colour_escape(const std::string& out) {
    for (size_t at = out.find("\x1b["); at != std::string::npos; at = out.find("\x1b[", at + 1)) {
        size_t end = out.find_first_not_of("0123456789;", at + 2);
        if (end == std::string::npos || out[end] != 'm') continue;
        std::string params = out.substr(at + 2, end - at - 2) + ";";
        for (size_t p = 0, q; (q = params.find(';', p)) != std::string::npos; p = q + 1) {
            int n = std::atoi(params.substr(p, q - p).c_str());
            bool default_colour = n == 39 || n == 49;
            if (!default_colour && ((n >= 30 && n <= 49) || (n >= 90 && n <= 107))) return true;
        }
    }
    return false;
}

} // namespace hosts
