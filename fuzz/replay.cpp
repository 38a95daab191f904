// Replays the saved inputs of one fuzz target as an ordinary test, without
// libFuzzer: every file of fuzz/corpus/<target>/ and fuzz/crashers/<target>/
// goes through the target's LLVMFuzzerTestOneInput once. A target aborts on
// what it finds, and the sanitizer builds stop at the first report, so the
// test fails on any of them. An input that runs longer than the time limit
// (NX_FUZZ_INPUT_SECONDS, default 30) ends the test with its name: a hang.
// NX_FUZZ_MORE_INPUTS may name further directories of inputs to replay.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

namespace fs = std::filesystem;

// The input being replayed, for the alarm handler (which may only write).
char current_input[4096];

void on_time_limit(int) {
    const char what[] = "fuzz replay: time limit exceeded (a hang) on input ";
    ssize_t ignored = write(STDERR_FILENO, what, sizeof what - 1);
    ignored = write(STDERR_FILENO, current_input, std::strlen(current_input));
    ignored = write(STDERR_FILENO, "\n", 1);
    (void)ignored;
    _exit(124);
}

unsigned time_limit_seconds() {
    const char* text = std::getenv("NX_FUZZ_INPUT_SECONDS");
    const long seconds = text != nullptr ? std::strtol(text, nullptr, 10) : 0;
    return seconds > 0 ? unsigned(seconds) : 30;
}

std::vector<fs::path> inputs_in(const fs::path& dir) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
        if (e.is_regular_file() && e.path().filename().string()[0] != '.') {
            files.push_back(e.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Replays every input of the directory; returns how many there were.
size_t replay(const fs::path& dir) {
    signal(SIGALRM, on_time_limit);
    const unsigned limit = time_limit_seconds();
    size_t count = 0;
    for (const fs::path& file : inputs_in(dir)) {
        std::ifstream in(file, std::ios::binary);
        std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>()};
        std::snprintf(current_input, sizeof current_input, "%s", file.c_str());
        std::fprintf(stderr, "replaying %s (%zu bytes)\n", file.c_str(), bytes.size());
        alarm(limit);
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
        alarm(0);
        ++count;
    }
    return count;
}

const fs::path fuzz_dir = fs::path(NX_SOURCE_DIR) / "fuzz";

}  // namespace

TEST(Replay, every_corpus_input_runs_without_a_finding) {
    EXPECT_GT(replay(fuzz_dir / "corpus" / NX_FUZZ_TARGET), 0u) << "the seed corpus is empty";
}

TEST(Replay, every_input_that_once_failed_now_runs_without_a_finding) {
    replay(fuzz_dir / "crashers" / NX_FUZZ_TARGET);
}

// The inputs a fuzzing run kept (build/fuzz/corpus/<target>/), for the
// coverage report: NX_FUZZ_MORE_INPUTS names directories, separated by ':'.
TEST(Replay, every_input_of_the_directories_named_runs_without_a_finding) {
    const char* dirs = std::getenv("NX_FUZZ_MORE_INPUTS");
    if (dirs == nullptr || dirs[0] == '\0') {
        GTEST_SKIP() << "NX_FUZZ_MORE_INPUTS names no directory";
    }
    std::string rest = dirs;
    for (size_t colon; !rest.empty();
         rest = colon == std::string::npos ? "" : rest.substr(colon + 1)) {
        colon = rest.find(':');
        replay(rest.substr(0, colon));
    }
}
