// A capture file through nxview on every adapter: capture_open and
// read_leading_records, the choice of the screen, and the text or graphics
// restore; a capture the display cannot show is offered for conversion and
// Return starts it: the plain copy, the settings copy and the parameter
// file, the format program (fuzz_format_standin, as "qvb.exe"), its result
// viewed and every file deleted. A capture stored with the capture opening
// is also read scrambled, as a writer of scrambled captures stores it.
//
// The input's first bytes are its fault plan (fuzz_support.h); the settings
// record file is whole, short or missing, and the viewer is given the quiet
// flag or a screen code, chosen by the input's bytes; one input in four is
// also viewed inside a larger file, through the read window (-O, -L).
//
// Inputs whose first record head is not that of a capture are left out.
// Every run must end by itself with status 0, 4 for a screen type the
// viewer cannot set, or 1 with the quiet flag after a format program that
// failed (which leaves the run's files behind); a run with status 0 leaves no file open; no run
// changes the capture or leaves a file in the intermediate directory but one whose delete failed. A
// conversion hands over the whole plain capture (or the capture as it is stored, when no copy could
// be made) and a whole settings record or none; a parameter file that could not be made whole is
// reported on the console and starts no format program.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "pc/machine.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t settings_record_bytes = 272;

std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The program directory: the stand-in as "qvb.exe" and the settings record
// file in one of three forms.
std::string program_dir(uint32_t hash) {
    const std::string dir = fuzz::scratch_path("program");
    static bool made = false;
    if (!made) {
        fs::create_directories(dir);
        const fs::path standin =
            fs::read_symlink("/proc/self/exe").parent_path() / "fuzz_format_standin";
        std::error_code ignored;
        fs::create_symlink(standin, dir + "/qvb.exe", ignored);
        made = true;
    }
    std::string record(settings_record_bytes * 2, '\0');
    for (size_t i = 0; i < record.size(); ++i) {
        record[i] = char(i * 31 + 7);
    }
    switch (hash % 5) {
    case 0: fs::remove(dir + "/piktshot.&"); break;
    case 1: fuzz::write_file(dir + "/piktshot.&", record.substr(0, 100)); break;
    default: fuzz::write_file(dir + "/piktshot.&", record); break;
    }
    for (const char* name : {"ran", "handed", "settings"}) {
        fs::remove(dir + "/" + name);
    }
    return dir;
}

// data is the capture as the viewer sees it; the file holds it, or holds it
// inside a read window given by window (the -O and -L options).
void view(pc::Adapter adapter, const std::string& path, const uint8_t* data, size_t size,
          const pc::FaultPlan& faults, uint32_t hash,
          const std::vector<uint8_t>* file = nullptr,
          const std::vector<std::string>& window = {}) {
    const std::string program = program_dir(hash);
    const std::string run = fuzz::scratch_path("run");
    std::string output;
    fuzz::RunSettings settings;
    settings.faults = faults;
    // An option of the viewer's, chosen by the input's bytes: the quiet flag
    // or a screen code.
    static const char* const options[] = {"",    "",    "",    "-Q",  "-SC",
                                          "-SE", "-SV", "-SH", "-SZ", "-Sx"};
    const std::string option = options[(hash >> 8) % (sizeof options / sizeof options[0])];
    settings.more_args = {"-E" + program};
    settings.more_args.insert(settings.more_args.end(), window.begin(), window.end());
    if (!option.empty()) {
        settings.more_args.push_back(option);
    }
    settings.output = &output;
    const int status =
        fuzz::run_headless(fuzz::Program::nxview, adapter, {path}, "Return", settings);
    // Status 1 only with the quiet flag, for a format program that failed:
    // it then leaves the run's files behind, as the quiet flag asks.
    const bool quiet_failure = status == 1 && option == "-Q" && fs::exists(program + "/ran");
    fuzz::check(status == 0 || status == 4 || quiet_failure,
                "nxview ended with a status it never gives");
    fuzz::check(status != 0 || fuzz::open_dos_files() == 0, "nxview left a file open");
    fuzz::check(file != nullptr ? fuzz::file_holds(path, file->data(), file->size())
                                : fuzz::file_holds(path, data, size),
                "nxview changed the capture");
    const std::vector<std::string> left =
        quiet_failure ? fuzz::left_behind(run, {"nxview.tmp", "piktshot.b&w", "tempscr.scr"})
                      : fuzz::left_behind(run, {});
    fuzz::check(left.empty(), "nxview left a file in the intermediate directory");
    fuzz::empty_directory(run);

    const bool ran = fs::exists(program + "/ran");
    if (fuzz::fault_fired_on({pc::FaultOp::create, pc::FaultOp::write, pc::FaultOp::close},
                             "nxview.tmp")) {
        fuzz::check(!ran, "the format program was started on a parameter file not made whole");
        fuzz::check(output.find("could not create parameter file:") != std::string::npos,
                    "a parameter file not made whole was not reported");
    }
    if (!ran) {
        return;
    }
    const std::string line = read_text(program + "/ran");
    fuzz::check(line.size() >= 11 && line.compare(line.size() - 11, 11, "-t100 -b0\r\n") == 0,
                "a parameter line that does not end in -t100 -b0 and CR LF");
    if (fs::exists(program + "/handed")) {
        const std::vector<uint8_t> plain = fuzz::descrambled_if_recognised(data, size);
        const std::string handed = read_text(program + "/handed");
        // The plain copy, or the capture as it is stored when no copy could
        // be made (the format program reads a scrambled one as nxview does).
        fuzz::check(handed == std::string(plain.begin(), plain.end()) ||
                        handed == std::string(data, data + size),
                    "the format program was handed other bytes than the capture's");
    }
    if (fs::exists(program + "/settings")) {
        const std::string record = read_text(program + "/piktshot.&");
        fuzz::check(read_text(program + "/settings") == record.substr(0, settings_record_bytes),
                    "the settings copy is not the whole first record");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* raw, size_t raw_size) {
    const fuzz::Input in = fuzz::take_fault_plan(raw, raw_size);
    const uint8_t* data = in.data;
    const size_t size = in.size;
    // Files that are no capture go to the multi-page or single-image
    // viewer, which the dcx and work_file targets drive.
    if (!fuzz::opens_with(data, size, opening_capture, 4)) {
        return 0;
    }
    const uint32_t hash = fuzz::input_hash(raw, raw_size);
    const std::string path = fuzz::scratch_path("capture.scr");
    fuzz::write_file(path, data, size);
    for (pc::Adapter adapter :
         {pc::Adapter::vga, pc::Adapter::ega, pc::Adapter::cga, pc::Adapter::hercules}) {
        view(adapter, path, data, size, in.faults, hash);
    }
    if (fuzz::opens_with(data, size, opening_capture)) {
        const std::vector<uint8_t> stored = fuzz::scrambled(data, size);
        fuzz::write_file(path, stored.data(), stored.size());
        view(pc::Adapter::cga, path, stored.data(), stored.size(), in.faults, hash >> 3);
    }
    // One input in four is also read inside a larger file, through the read
    // window of -O and -L, on the CGA or the EGA: the window's bytes are
    // copied out plain for the format program.
    if ((hash >> 12) % 4 == 0) {
        const size_t before = 1 + (hash >> 14) % 300;
        std::vector<uint8_t> file(before, uint8_t(hash));
        file.insert(file.end(), data, data + size);
        file.insert(file.end(), 40, 0x5A);
        const std::string windowed = fuzz::scratch_path("windowed.dat");
        fuzz::write_file(windowed, file.data(), file.size());
        view((hash >> 16) % 2 == 0 ? pc::Adapter::cga : pc::Adapter::ega, windowed, data, size,
             in.faults, hash >> 5, &file,
             {"-O" + std::to_string(before), "-L" + std::to_string(size)});
    }
    return 0;
}
