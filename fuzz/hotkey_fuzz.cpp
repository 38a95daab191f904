// hotkey's readers and the host's parsers: HotKey.cnf read back to preselect
// the stored choice, the directory taken from the arguments and the
// environment, the host options, and key scripts, which then drive a whole
// hotkey run in this process.
//
// Input: three parts joined by fuzz::part_separator, each optional:
//   1. the bytes of HotKey.cnf (with no separator in the input at all, the
//      whole input is the file);
//   2. words, one a line: a command line for the host options, and an
//      argument list and environment for the configuration directory;
//   3. a key script.
// The run always uses a configuration directory in the scratch directory,
// so no input names a file of its own. After it, HotKey.cnf either holds
// its old bytes or is a whole file hotkey writes, and no new file is left
// beside it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "hosts/host_options.h"
#include "hosts/keyscript.h"
#include "hotkey/hotkey.h"
#include "hotkey/hotkey_config.h"

namespace {

namespace fs = std::filesystem;

// Scripts longer than this are parsed but not run: every key repaints the
// menu, and a long script reaches no other code.
constexpr size_t run_keys_limit = 300;

std::vector<std::string> lines_of(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = text.find('\n', start);
        const size_t stop = end == std::string_view::npos ? text.size() : end;
        lines.emplace_back(text.substr(start, stop - start));
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    return lines;
}

std::vector<uint8_t> read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void stored_choice(const std::string& dir) {
    char path[config_path_size];
    const int index = read_config((dir + "/").c_str(), path);
    fuzz::check(index >= 0 && index < combination_count, "a stored index no menu item has");
}

void words(std::string_view text) {
    std::vector<std::string> lines = lines_of(text);
    std::vector<char*> argv;
    std::string program = "hotkey";
    argv.push_back(program.data());
    for (std::string& line : lines) {
        argv.push_back(line.data());
    }
    argv.push_back(nullptr);

    pc::HostOptions options;
    std::string error;
    if (pc::parse_host_options(int(argv.size()) - 1, argv.data(), &options, &error)) {
        fuzz::check(!options.args.empty() && options.args.back() == nullptr,
                    "the program's argument list does not end in a null pointer");
        fuzz::check(options.machine.memory_kb <= pc::memory_limit_kb,
                    "more memory than the machine has");
        fuzz::check(options.keys.size() <= pc::key_script_limit, "a key script over its limit");
    } else {
        fuzz::check(!error.empty(), "a refused host option without a message");
    }

    // The same words as the arguments after the program's name and as the
    // environment.
    char dir[config_dir_size + 1];
    dir[config_dir_size] = 0x5A;
    const std::vector<const char*> envp(argv.begin() + 1, argv.end());
    if (config_dir(dir, int(argv.size()) - 1, argv.data(), envp.data())) {
        const size_t n = std::char_traits<char>::length(dir);
        fuzz::check(n < config_dir_size, "a configuration directory longer than its buffer");
        fuzz::check(n == 0 || dir[n - 1] == '\\', "a configuration directory without its '\\'");
    } else {
        fuzz::check(dir[0] == 0, "a refused configuration directory left text behind");
    }
    fuzz::check(dir[config_dir_size] == 0x5A, "config_dir wrote behind its buffer");
}

void script_run(std::string_view text, const std::string& dir, const std::vector<uint8_t>& before) {
    pc::KeyScript keys;
    std::string error;
    if (!pc::parse_key_script(std::string(text), &keys, &error)) {
        fuzz::check(!error.empty(), "a refused key script without a message");
        return;
    }
    fuzz::check(keys.size() <= pc::key_script_limit, "a key script over its limit");
    if (keys.empty() || keys.size() > run_keys_limit) {
        return;
    }
    const int status = fuzz::run_headless(fuzz::Program::hotkey, pc::Adapter::vga, {"-i" + dir},
                                          std::string(text));
    fuzz::check(status == 0, "hotkey did not end with status 0");
    fuzz::check(fuzz::open_dos_files() == 0, "hotkey left a file open");
    const std::vector<uint8_t> after = read_all(dir + "/HotKey.cnf");
    const bool written = after.size() == 3 && after[0] == config_signature[0] &&
                         after[1] == config_signature[1] && after[2] < combination_count;
    fuzz::check(after == before || written, "HotKey.cnf holds neither its old bytes nor a choice");
    for (const auto& entry : fs::directory_iterator(dir)) {
        fuzz::check(entry.path().filename() == "HotKey.cnf",
                    "hotkey left its new file beside HotKey.cnf");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string_view> parts =
        fuzz::split_input(data, size, fuzz::part_separator, 3);
    const std::string dir = fuzz::scratch_path("hotkey");
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    fs::create_directories(dir);
    fuzz::write_file(dir + "/HotKey.cnf", parts[0]);
    const std::vector<uint8_t> before(parts[0].begin(), parts[0].end());

    stored_choice(dir);
    if (parts.size() > 1) {
        words(parts[1]);
    }
    if (parts.size() > 2) {
        script_run(parts[2], dir, before);
    }
    return 0;
}
