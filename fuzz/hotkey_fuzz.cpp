// hotkey's readers and the host's parsers: HotKey.cnf read back to preselect
// the stored choice, the directory taken from the arguments and the
// environment, the host options, and key scripts, which then drive a whole
// hotkey run in this process that reads and writes HotKey.cnf where the
// words say.
//
// Input: the fault plan (fuzz_support.h), then three parts joined by
// fuzz::part_separator, each optional:
//   1. the bytes of HotKey.cnf (with no separator in the input at all, the
//      whole input is the file);
//   2. words, one a line: a command line for the host options, and the
//      argument list and environment of the run;
//   3. a key script.
// The run starts in the scratch directory "hotkey", and the directories its
// words name ("-i" arguments, "PIKT=" entries) are moved inside it (a drive
// and leading separators dropped, ".." made "__"), so no input names a file
// of its own; HotKey.cnf is put where the run will look for it (in one
// input of four its directory is left missing). After the run HotKey.cnf
// either holds its old bytes or is a whole file hotkey wrote, as hotkey's
// last line says; a write that a fault made fail is reported and changes
// nothing; and no other file is left anywhere under the directory but a new
// file whose delete failed.
#include <cstddef>
#include <cstdint>
#include <cstdio>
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

// A directory word of the input made to lie inside base (a DOS path): a
// drive prefix and leading separators are dropped and every ".." is made
// "__", so that whatever the word names, the run reads and writes under
// base and nowhere else.
std::string inside(const std::string& base, std::string dir) {
    if (dir.size() >= 2 && dir[1] == ':') {
        dir.erase(0, 2);
    }
    while (!dir.empty() && (dir[0] == '\\' || dir[0] == '/')) {
        dir.erase(0, 1);
    }
    for (size_t at = dir.find(".."); at != std::string::npos; at = dir.find("..", at)) {
        dir.replace(at, 2, "__");
    }
    return dir.empty() ? base : base + "\\" + dir;
}

// The words as hotkey's arguments and environment, their directories moved
// inside base.
std::vector<std::string> relocated(const std::vector<std::string>& lines, const std::string& base,
                                   const char* prefix) {
    std::vector<std::string> out;
    const int n = int(std::char_traits<char>::length(prefix));
    for (const std::string& line : lines) {
        if (prefix_match(line.c_str(), prefix, n)) {
            out.push_back(line.substr(0, size_t(n)) + inside(base, line.substr(size_t(n))));
        } else {
            out.push_back(line);
        }
    }
    return out;
}

void script_run(std::string_view text, std::string_view word_text,
                const std::vector<uint8_t>& before, const pc::FaultPlan& faults, uint32_t hash) {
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
    // The run starts in the scratch directory "hotkey": without a directory
    // word it writes HotKey.cnf there, and every directory word lies inside it.
    const std::string base = fuzz::scratch_path("hotkey");
    std::error_code ignored;
    fs::remove_all(base, ignored);
    fs::create_directories(base);
    const std::vector<std::string> lines = lines_of(word_text);
    std::vector<std::string> args = relocated(lines, base, "-i");
    const std::vector<std::string> environment = relocated(lines, base, "PIKT=");

    // Where the run will look for HotKey.cnf, worked out as it works it out.
    std::vector<const char*> argv = {"hotkey"};
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    std::vector<const char*> envp;
    for (const std::string& e : environment)
        envp.push_back(e.c_str());
    envp.push_back(nullptr);
    char dir[config_dir_size];
    const bool have_dir = config_dir(dir, int(argv.size()), argv.data(), envp.data()) != 0;
    char path[config_path_size];
    read_config(have_dir ? dir : nullptr, path);
    std::string config;
    if (path[0] != 0) {
        config = path;
        for (char& c : config) {
            if (c == '\\') c = '/';
        }
        if (config.rfind(base, 0) != 0) {
            config = base + "/" + config;
        }
        // A directory that is not there cannot take the file: one input in
        // four leaves it missing.
        if (hash % 4 != 0) {
            fs::create_directories(fs::path(config).parent_path(), ignored);
            fuzz::write_file(config, before.data(), before.size());
        }
    }

    const fs::path start = fs::current_path();
    fs::current_path(base);
    std::string output;
    fuzz::RunSettings settings;
    settings.faults = faults;
    settings.environment = &environment;
    settings.output = &output;
    const int status = fuzz::run_headless(fuzz::Program::hotkey, pc::Adapter::vga, args,
                                          std::string(text), settings);
    fs::current_path(start);
    fuzz::check(status == 0, "hotkey did not end with status 0");
    fuzz::check(fuzz::open_dos_files() == 0, "hotkey left a file open");

    const bool failed =
        output.find("Cannot write to HOTKEY.CNF.  Hotkey is not changed.") != std::string::npos;
    const bool set = output.find("Capture Screen Hotkey set to: ") != std::string::npos;
    fuzz::check(failed != set, "hotkey's last line is neither of its two");
    const bool existed = fs::exists(config);
    const std::vector<uint8_t> after = existed ? read_all(config) : std::vector<uint8_t>();
    const bool unchanged = config.empty() || (hash % 4 == 0 ? !existed : after == before);
    const bool written = after.size() == 3 && after[0] == config_signature[0] &&
                         after[1] == config_signature[1] && after[2] < combination_count;
    fuzz::check(unchanged || written, "HotKey.cnf holds neither its old bytes nor a choice");
    if (failed) {
        fuzz::check(unchanged, "HotKey.cnf changed although hotkey says it could not write it");
    }
    if (written && !unchanged) {
        fuzz::check(output.find(combinations[after[2]].menu_text) != std::string::npos,
                    "hotkey names another combination than the one it wrote");
    }
    if (fuzz::fault_fired_on({pc::FaultOp::create, pc::FaultOp::write, pc::FaultOp::rename})) {
        fuzz::check(failed && unchanged,
                    "a write that failed was not reported, or changed the file");
    }
    // Nothing but HotKey.cnf is left anywhere under the run's directory, but
    // a new file whose delete failed.
    std::error_code ec;
    for (fs::recursive_directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_directory(ec) ||
            it->path().lexically_normal() == fs::path(config).lexically_normal()) {
            continue;
        }
        if (!fuzz::delete_failed(it->path().string())) {
            std::fprintf(stderr, "left behind: %s (HotKey.cnf at %s)\n", it->path().c_str(),
                         config.c_str());
        }
        fuzz::check(fuzz::delete_failed(it->path().string()),
                    "hotkey left a new file beside HotKey.cnf");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* raw, size_t raw_size) {
    const fuzz::Input in = fuzz::take_fault_plan(raw, raw_size);
    const std::vector<std::string_view> parts =
        fuzz::split_input(in.data, in.size, fuzz::part_separator, 3);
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
        script_run(parts[2], parts[1], before, in.faults, fuzz::input_hash(raw, raw_size));
    }
    return 0;
}
