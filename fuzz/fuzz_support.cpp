/*
 * Turns fuzz inputs into files and fault plans, runs nxview or hotkey inside the current process,
 * and then reports what the run left behind. A target can cut the plan off the front of its input
 * with take_fault_plan, put the rest in the scratch directory and pass the plan on in RunSettings.
 * run_headless resets the stores, builds a command line and swaps the environment and standard
 * output around the call of run_program. The queries on fired faults and open files read state
 * that the run leaves in the process, so they must come before the next reset or run.
 */
#include "fuzz/fuzz_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstring>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "fileaccess/scramble.h"
#include "hosts/run.h"
#include "hotkey/hotkey.h"
#include "pc/host.h"
#include "pc/machine_state.h"
#include "viewer/nxview.h"
#include "viewer/system_reset.h"

namespace fuzz {

namespace {

struct Scratch {
    std::string dir;

    Scratch() {
        std::string pattern = (std::filesystem::temp_directory_path() / "nxfuzz-XXXXXX").string();
        // mkdtemp overwrites the XXXXXX in the string itself, so pattern holds the finished name
        // only after this call.
        check(mkdtemp(pattern.data()) != nullptr, "cannot make a scratch directory");
        dir = pattern;
    }
    ~Scratch() {
        // The error_code overload keeps a failed removal from throwing out of a destructor that
        // runs at process exit.
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

}  // namespace

const std::string& scratch_dir() {
    static Scratch scratch;
    return scratch.dir;
}

std::string scratch_path(const std::string& name) {
    return scratch_dir() + "/" + name;
}

void write_file(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    check(f != nullptr, "cannot create a scratch file");
    // An empty input may come with a null pointer, so fwrite is skipped for it and the file is
    // just created empty.
    const bool whole = size == 0 || std::fwrite(data, 1, size, f) == size;
    // fclose writes out what is still buffered, so a full disk may show only here. It stands first
    // in the condition so that the file is closed even after a short write.
    check(std::fclose(f) == 0 && whole, "cannot write a scratch file");
}

void write_file(const std::string& path, std::string_view bytes) {
    write_file(path, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

bool file_holds(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        return false;
    }
    // One byte more than expected, so a longer file is noticed: with size 10 and a file of 12
    // bytes, fread returns 11 and the comparison fails.
    std::vector<uint8_t> bytes(size + 1);
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return got == size && std::equal(data, data + size, bytes.begin());
}

std::vector<uint8_t> scrambled(const uint8_t* data, size_t size) {
    std::vector<uint8_t> stored(size);
    scramble_set_write_key(scramble_key());
    // scramble_bytes takes an int count; a fuzz input never comes near it.
    scramble_bytes(data, stored.data(), int(size));
    return stored;
}

bool opens_with(const uint8_t* data, size_t size, int opening, size_t length) {
    // Compares the bytes as given, with no descrambling. The size test comes first so memcmp never
    // reads past a short input; length must not exceed opening_size.
    return size >= length && std::memcmp(data, scrambled_openings[opening], length) == 0;
}

// Tries only the head against each opening, and descrambles the whole input once one matches.
// Input shorter than an opening, or matching none, comes back as an unchanged copy.
std::vector<uint8_t> descrambled_if_recognised(const uint8_t* data, size_t size) {
    std::vector<uint8_t> plain(data, data + size);
    if (size < opening_size) {
        return plain;
    }
    for (const uint8_t* opening : scrambled_openings) {
        uint8_t head[opening_size];
        scramble_set_read_key(scramble_key());
        descramble_bytes(data, head, opening_size);
        if (std::equal(head, head + opening_size, opening)) {
            // The key is set again because the full pass starts over at byte 0, after the head has
            // already been descrambled once.
            scramble_set_read_key(scramble_key());
            descramble_bytes(data, plain.data(), int(size));
            break;
        }
    }
    return plain;
}

void fuzz_reset_all(pc::Adapter adapter, unsigned memory_kb, const pc::FaultPlan& faults) {
    pc::MachineConfig config;
    config.adapter = adapter;
    config.memory_kb = memory_kb;
    config.faults = faults;
    system_reset(config);
    hotkey_reset();
}

int run_headless(Program program, pc::Adapter adapter, const std::vector<std::string>& args,
                 const std::string& keys, unsigned memory_kb) {
    RunSettings settings;
    settings.memory_kb = memory_kb;
    return run_headless(program, adapter, args, keys, settings);
}

namespace {

// Standard output sent to a file for the time of a run.
class OutputCapture {
  public:
    explicit OutputCapture(std::string* into) : into_(into) {
        if (into_ == nullptr) {
            return;
        }
        // Text buffered before the run must go to the real standard output; without this flush it
        // would land in the capture file.
        std::fflush(stdout);
        path_ = scratch_path(".stdout");
        saved_ = dup(STDOUT_FILENO);
        const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        check(saved_ >= 0 && fd >= 0 && dup2(fd, STDOUT_FILENO) >= 0, "cannot capture stdout");
        ::close(fd);
    }
    ~OutputCapture() {
        if (into_ == nullptr) {
            return;
        }
        // The run's last buffered text has to reach the file before descriptor 1 is pointed back,
        // and before the file is read.
        std::fflush(stdout);
        dup2(saved_, STDOUT_FILENO);
        ::close(saved_);
        std::ifstream in(path_, std::ios::binary);
        into_->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

  private:
    std::string* into_;
    std::string path_;
    int saved_ = -1;
};

// The process environment replaced for the time of a run.
class EnvironmentSwap {
  public:
    explicit EnvironmentSwap(const std::vector<std::string>* entries) {
        if (entries == nullptr) {
            return;
        }
        // The strings are copied first and not resized afterwards, because pointers_ refers into
        // their buffers. Both vectors must live as long as environ points at them.
        words_ = *entries;
        for (std::string& w : words_) {
            pointers_.push_back(w.data());
        }
        pointers_.push_back(nullptr);
        saved_ = environ;
        environ = pointers_.data();
        swapped_ = true;
    }
    ~EnvironmentSwap() {
        if (swapped_) {
            environ = saved_;
        }
    }

  private:
    std::vector<std::string> words_;
    std::vector<char*> pointers_;
    char** saved_ = nullptr;
    bool swapped_ = false;
};

}  // namespace

int run_headless(Program program, pc::Adapter adapter, const std::vector<std::string>& args,
                 const std::string& keys, const RunSettings& settings) {
    // The reset gets no fault plan; the plan travels to the run as the --fault option below.
    fuzz_reset_all(adapter, settings.memory_kb);
    const char* name = program == Program::nxview ? "nxview" : "hotkey";
    std::vector<std::string> words = {name, "--display=headless",
                                      std::string("--adapter=") + pc::adapter_name(adapter),
                                      "--memory=" + std::to_string(settings.memory_kb)};
    if (!keys.empty()) {
        words.push_back("--keys=" + keys);
    }
    if (!settings.faults.empty()) {
        words.push_back("--fault=" + pc::fault_plan_text(settings.faults));
    }
    // For finding out what an input does: NX_FUZZ_TRACE names a trace file
    // that each run appends to.
    if (const char* trace = std::getenv("NX_FUZZ_TRACE")) {
        // The counter lives as long as the process, so successive runs get the names with .0, .1,
        // .2 and so on at the end.
        static int runs = 0;
        words.push_back(std::string("--trace=") + trace + "." + std::to_string(runs++));
    }
    // Marks the end of the host options; what follows belongs to the program itself.
    words.push_back("--");
    words.insert(words.end(), args.begin(), args.end());
    if (program == Program::nxview) {
        // The work files of the multi-page viewer, and the files of a
        // conversion, go to a directory of the scratch directory, never to
        // the current one.
        const std::string dir =
            settings.intermediate.empty() ? scratch_path("run") : settings.intermediate;
        std::error_code ignored;
        std::filesystem::create_directories(dir, ignored);
        words.push_back("-I" + dir);
        words.insert(words.end(), settings.more_args.begin(), settings.more_args.end());
    }
    // argv points into the strings of words, so words must not change from here on. The closing
    // null is not part of the count passed to run_program.
    std::vector<char*> argv;
    for (std::string& w : words) {
        argv.push_back(w.data());
    }
    argv.push_back(nullptr);
    EnvironmentSwap environment(settings.environment);
    // Declared last, so it is undone first. The caller's output string is filled by its
    // destructor, that is, only once this function returns.
    OutputCapture output(settings.output);
    const int status =
        pc::run_program(int(words.size()), argv.data(),
                        program == Program::nxview ? nxview_main : hotkey_main, name);
    return status;
}

namespace {

// One entry of the prefix; false when it stands for none.
bool fault_entry(const uint8_t* bytes, pc::FaultEntry* entry) {
    const unsigned kind = bytes[0] & 15;
    const unsigned nth = unsigned(bytes[1]) | unsigned(bytes[2]) << 8;
    if (kind < 1 || kind >= pc::fault_op_count || nth == 0) {
        return false;
    }
    // Kind 9 is any (FaultOp 0); 1 to 8 are the kinds in their order.
    const pc::FaultOp op = kind == 9 ? pc::FaultOp::any : pc::FaultOp(kind);
    pc::FaultError error = pc::FaultError((bytes[0] >> 4) % pc::fault_error_count);
    // An error that the operation cannot produce is replaced rather than rejected, so more inputs
    // yield a usable entry.
    if (!pc::fault_applies(op, error)) {
        error = pc::fault_default_error(op);
    }
    *entry = pc::FaultEntry{op, error, nth};
    return true;
}

// The inverse of fault_entry: any is stored as 9 because a low nibble of 0 means no entry. Only
// the low 16 bits of nth are kept, so it must lie between 1 and 65535.
void put_entry(std::vector<uint8_t>* out, pc::FaultOp op, pc::FaultError error, unsigned nth) {
    const unsigned kind = op == pc::FaultOp::any ? 9 : unsigned(op);
    out->insert(out->end(),
                {uint8_t(kind | unsigned(error) << 4), uint8_t(nth), uint8_t(nth >> 8)});
}

}  // namespace

Input take_fault_plan(const uint8_t* data, size_t size) {
    Input in{pc::FaultPlan{}, data, size};
    // An input shorter than the prefix is used up whole and leaves size 0. With 4 bytes, the first
    // three form an entry, the fourth is dropped and the target gets nothing.
    const size_t taken = size < fault_prefix_size ? size : fault_prefix_size;
    in.data = data + taken;
    in.size = size - taken;
    unsigned used = 0;
    for (size_t at = 0; at + fault_entry_size <= taken; at += fault_entry_size) {
        // used moves on only past a valid entry, so the plan has no gaps: if the first entry is
        // void and the second valid, the second lands in entry[0].
        used += fault_entry(data + at, &in.faults.entry[used]) ? 1 : 0;
    }
    return in;
}

std::vector<uint8_t> fault_prefix(pc::FaultOp op, pc::FaultError error, unsigned nth) {
    std::vector<uint8_t> out;
    put_entry(&out, op, error, nth);
    // Zero bytes decode as no entry. They fill the prefix to its full length, so that the seed's
    // own bytes behind it are not taken for a second entry.
    out.insert(out.end(), fault_entry_size, 0);
    return out;
}

std::vector<uint8_t> fault_prefix(pc::FaultOp op, pc::FaultError error, unsigned nth,
                                  pc::FaultOp op2, pc::FaultError error2, unsigned nth2) {
    std::vector<uint8_t> out;
    put_entry(&out, op, error, nth);
    put_entry(&out, op2, error2, nth2);
    return out;
}

std::vector<uint8_t> no_fault_prefix() {
    return std::vector<uint8_t>(fault_prefix_size, 0);
}

namespace {

std::string folded(std::string text) {
    for (char& c : text) {
        // tolower is undefined for negative values, which a plain char above 127 may have; hence
        // the cast.
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

std::string last_part(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool delete_failed(const std::string& path) {
    for (unsigned i = 0; i < pc::faults_fired(); ++i) {
        const pc::FaultFired& f = pc::fault_fired(i);
        // Both paths are normalised as text, without touching the disk, so a/./b equals a/b. A
        // relative and an absolute path to the same file do not match.
        if (f.op == pc::FaultOp::remove && std::filesystem::path(f.path).lexically_normal() ==
                                               std::filesystem::path(path).lexically_normal()) {
            return true;
        }
    }
    return false;
}

bool fault_fired_on(std::initializer_list<pc::FaultOp> ops, const char* name) {
    for (unsigned i = 0; i < pc::faults_fired(); ++i) {
        const pc::FaultFired& f = pc::fault_fired(i);
        if (std::find(ops.begin(), ops.end(), f.op) == ops.end()) {
            continue;
        }
        if (name == nullptr || folded(last_part(f.path)) == folded(name)) {
            return true;
        }
    }
    return false;
}

bool any_fault_fired() {
    return pc::faults_fired() > 0;
}

void stop_faults() {
    pc::machine().faults.plan = pc::FaultPlan{};
}

std::vector<std::string> left_behind(const std::string& dir, const std::vector<std::string>& keep) {
    std::vector<std::string> left;
    std::error_code ec;
    // With the error_code, a directory that cannot be opened gives an empty loop, and so an empty
    // result, instead of an exception.
    for (const std::filesystem::directory_entry& e : std::filesystem::directory_iterator(dir, ec)) {
        const std::string name = e.path().filename().string();
        if (std::find(keep.begin(), keep.end(), name) != keep.end() ||
            delete_failed(e.path().string())) {
            continue;
        }
        left.push_back(name);
    }
    return left;
}

void empty_directory(const std::string& dir) {
    std::error_code ec;
    for (const std::filesystem::directory_entry& e : std::filesystem::directory_iterator(dir, ec)) {
        std::error_code ignored;
        std::filesystem::remove_all(e.path(), ignored);
    }
}

int open_dos_files() {
    int open = 0;
    // Counting starts at the first file handle, so the handles below it are not reported as left
    // open. A negative fd marks a free handle.
    for (unsigned h = pc::dos_first_file_handle; h < pc::dos_handle_count; ++h) {
        open += pc::machine().files.fd[h] >= 0 ? 1 : 0;
    }
    return open;
}

void check(bool condition, const char* what) {
    if (!condition) {
        // The message goes to stderr, which OutputCapture does not redirect. abort skips the
        // destructors of statics, so the scratch directory stays on disk after a failure.
        std::fprintf(stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }
}

uint32_t input_hash(const uint8_t* data, size_t size) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < size; ++i) {
        // The product wraps modulo 2^32 by design. An empty input returns the start value
        // 2166136261.
        h = (h ^ data[i]) * 16777619u;
    }
    return h;
}

// The parts are views into data, which must outlive them. With separator "|" and max_parts 2,
// "a|b|c" gives "a" and "b|c". There is at least one part, even for an empty input or a max_parts
// of 0.
std::vector<std::string_view> split_input(const uint8_t* data, size_t size,
                                          std::string_view separator, size_t max_parts) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> parts;
    // Adding 1 on the left leaves room for the rest pushed at the end; max_parts - 1 would wrap
    // round for 0.
    while (parts.size() + 1 < max_parts) {
        const size_t at = rest.find(separator);
        if (at == std::string_view::npos) {
            break;
        }
        parts.push_back(rest.substr(0, at));
        rest.remove_prefix(at + separator.size());
    }
    parts.push_back(rest);
    return parts;
}

}  // namespace fuzz
