// The single-image viewer in this process on a plain screen (plain_screen.h):
// the work file opened as a virtual file (from the memory block, or from
// disk when the machine has no memory for it), its header read, and the
// view painted after each key of the input, every painting compared pixel
// by pixel with the view worked out from the stored image alone
// (view_model::expected_view, with the viewer's key rules of
// view_model::Rules). No emulated adapter is painted, so an input costs
// only the viewer's own work.
//
// Input: the fault plan (fuzz_support.h), then
//   byte 0      bits 0-2 the screen (plain_screen_size), bits 3-4 the memory
//               (0 none, else the whole 512 KB), bits 5-7 how keys are typed
//               ahead: 0 not at all, else one every 2^n polls
//   byte 1      n, the number of keys (at most 24)
//   n bytes     the keys, each an index into fuzz::key_names; the top bit types it
//               ahead (queued with the key before it)
//   the rest    the work file
// Checks: the viewer ends by itself; no DOS file is left open and the file
// is unchanged; a file that cannot be opened or whose header is bad gets its
// message; while no fault fired and no key was typed ahead, each view is the
// expected one.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fileaccess/vfile.h"
#include "fileaccess/vfile_table_state.h"
#include "fuzz/fast_target_keys.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/plain_screen.h"
#include "hosts/keyscript.h"
#include "pageviewer/single_image_viewer.h"
#include "pageviewer/view_geometry.h"
#include "pageviewer/view_geometry_state.h"
#include "pageviewer/view_model_test_support.h"
#include "screen/message.h"

namespace {

constexpr size_t keys_limit = 24;
// The views are compared only where working them out stays cheap.
constexpr long long compared_pixels_limit = 1 << 16;
constexpr long long compared_view_limit = 20000;

struct Run {
    fuzz::PlainHost host;
    const view_model::Image* image = nullptr;
    std::map<int, std::unique_ptr<view_model::Oriented>> oriented;
    std::vector<view_model::Expected> states;  // the view at each wait, or none
    std::vector<bool> compare;                 // whether the wait shows states[i]
    int view_width = 0;
    int view_height = 0;
    bool compared_any = false;
};

void at_wait(void* context) {
    Run& run = *static_cast<Run*>(context);
    const std::string line = fuzz::plain_text_row(message_row());
    if (!line.empty()) {
        run.host.messages.push_back(line);
    }
    const size_t wait = size_t(run.host.waits - 1);
    if (run.image == nullptr || wait >= run.compare.size() || !run.compare[wait] ||
        fuzz::any_fault_fired()) {
        return;
    }
    const view_model::Expected& e = run.states[wait];
    std::unique_ptr<view_model::Oriented>& o = run.oriented[e.orientation];
    if (!o) {
        o = std::make_unique<view_model::Oriented>(*run.image, e.orientation);
    }
    const std::vector<uint8_t> want = view_model::expected_view(
        *o, e.orientation, e.factor, e.row, e.column, run.view_width, run.view_height);
    const std::vector<uint8_t> got = fuzz::plain_view(run.view_width, run.view_height);
    if (got != want && std::getenv("NX_FUZZ_VERBOSE") != nullptr) {
        long wrong = 0;
        int first_x = -1, first_y = -1, last_y = -1;
        for (int y = 0; y < run.view_height; ++y) {
            for (int x = 0; x < run.view_width; ++x) {
                const size_t at = size_t(y) * size_t(run.view_width) + size_t(x);
                if (got[at] != want[at]) {
                    if (wrong++ == 0) {
                        first_x = x;
                        first_y = y;
                    }
                    last_y = y;
                }
            }
        }
        std::fprintf(stderr,
                     "wait %zu: orientation %d factor %d row %d column %d, view %dx%d: %ld pixels "
                     "differ, first (%d,%d), last row %d\n",
                     wait, e.orientation, e.factor, e.row, e.column, run.view_width,
                     run.view_height, wrong, first_x, first_y, last_y);
    }
    fuzz::check(got == want, "a view painted otherwise than its stored pixels show");
    run.compared_any = true;
}

struct Header {
    bool valid = false;
    int bytes_per_row = 0;
    int rows = 0;
};

// What read_work_header accepts.
Header work_header(const uint8_t* data, size_t size) {
    Header h;
    if (size < 13 || std::memcmp(data, "workfile", 8) != 0) {
        return h;
    }
    h.bytes_per_row = int16_t(data[8] | data[9] << 8);
    h.rows = int16_t(data[10] | data[11] << 8);
    // As read_work_header, which also refuses a negative row count.
    h.valid = h.bytes_per_row >= 1 && h.bytes_per_row <= 300 && h.rows >= 0 && data[12] <= 8;
    return h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* raw, size_t raw_size) {
    const fuzz::Input in = fuzz::take_fault_plan(raw, raw_size);
    if (in.size < 2) {
        return 0;
    }
    const uint8_t control = in.data[0];
    const size_t key_count = in.data[1] % (keys_limit + 1);
    if (in.size < 2 + key_count) {
        return 0;
    }
    const uint8_t* key_bytes = in.data + 2;
    const uint8_t* file = key_bytes + key_count;
    const size_t file_size = in.size - 2 - key_count;

    Run run;
    std::string script;
    std::vector<std::string> names;
    bool typed_ahead = (control >> 5) != 0;
    for (size_t i = 0; i < key_count; ++i) {
        const std::string name = fuzz::key_names[(key_bytes[i] & 0x7F) % fuzz::key_name_count];
        const bool ahead = (key_bytes[i] & 0x80) != 0 && i > 0;
        typed_ahead = typed_ahead || ahead;
        script += (i > 0 ? "," : "") + std::string(ahead ? "!" : "") + name;
        names.push_back(fuzz::key_meaning(name));
    }
    pc::KeyScript keys;
    std::string error;
    fuzz::check(pc::parse_key_script(script, &keys, &error), "a key script of known keys refused");
    for (size_t i = 0; i < keys.size(); ++i) {
        run.host.keys.push_back(fuzz::keypad_digit_with_shift(keys[i].key));
        run.host.ahead.push_back(keys[i].ahead);
    }
    if ((control >> 5) != 0) {
        run.host.poll_key_after = 1L << (control >> 5);
    }
    run.host.on_wait = at_wait;
    run.host.context = &run;

    const std::string path = fuzz::scratch_path("image.dat");
    fuzz::write_file(path, file, file_size);
    const fuzz::PlainScreenSize screen = fuzz::plain_screen_size(control & 7);
    const unsigned memory_kb = ((control >> 3) & 3) == 0 ? 0 : 512;
    fuzz::plain_screen_install(screen, memory_kb, in.faults);
    pc::set_host(&run.host);

    // The views to compare: the first painting, then one after each key (a
    // key after F1 answers the help box and is not the viewer's; the wait
    // in the box shows the box, not the view).
    const Header header = work_header(file, file_size);
    view_model::Image image;
    const long long stored_bytes = (long long)header.bytes_per_row * header.rows;
    const bool whole =
        header.valid && header.rows >= 0 && 13 + stored_bytes <= (long long)file_size;
    if (whole && !typed_ahead && stored_bytes * 8 <= compared_pixels_limit) {
        image.bytes_per_row = header.bytes_per_row;
        image.rows = header.rows;
        image.data.assign(file + 13, file + 13 + stored_bytes);
        run.image = &image;
        run.view_width = screen.width - view_right_margin;
        run.view_height = screen.height - view_bottom_margin;
        view_model::Rules rules{image.width(), image.rows, run.view_width, run.view_height, {}};
        rules.clamp();
        run.states.push_back(rules.e);
        run.compare.push_back(run.view_width > 0 && run.view_height > 0 &&
                              (long long)run.view_width * run.view_height <= compared_view_limit);
        for (size_t i = 0; i < names.size(); ++i) {
            if (names[i] == "Esc") {
                break;
            }
            if (names[i] == "F1") {
                run.states.push_back(rules.e);
                run.compare.push_back(false);
                // The next key answers the box, whatever it is; the view is
                // then painted again as it was.
                if (++i < names.size()) {
                    run.states.push_back(rules.e);
                    run.compare.push_back(run.compare.front());
                }
                continue;
            }
            rules.key(names[i]);
            run.states.push_back(rules.e);
            run.compare.push_back(run.compare.front());
        }
    }

    single_image_viewer(path.c_str(), 1, 1);
    pc::set_host(nullptr);

    if (std::getenv("NX_FUZZ_VERBOSE") != nullptr) {
        std::fprintf(stderr, "  %d waits, views compared: %s, messages:", run.host.waits,
                     run.compared_any ? "yes" : "no");
        for (const std::string& m : run.host.messages)
            std::fprintf(stderr, " [%s]", m.c_str());
        std::fprintf(stderr, "\n");
    }
    fuzz::check(fuzz::open_dos_files() == 0, "the viewer left a file open");
    fuzz::check(vfile_table.block == 0, "the viewer kept its memory block");
    fuzz::check(fuzz::file_holds(path, file, file_size), "the viewer changed the work file");
    // The first message, as much of it as the screen's width shows.
    const std::string first = run.host.messages.empty() ? "" : run.host.messages.front();
    const size_t columns = size_t(screen.width / 8);
    const auto shows = [&](const std::string& message) {
        std::string shown = message.substr(0, std::min(message.size(), columns));
        while (!shown.empty() && shown.back() == ' ') {
            shown.pop_back();
        }
        return first.rfind(shown, 0) == 0;
    };
    // A file that is there opens, unless a fault failed its open (or the
    // seeks and the first read of the open); one that opens is refused only
    // for its header (or a fault in reading it).
    if (shows("could not open file: " + path)) {
        fuzz::check(fuzz::fault_fired_on({pc::FaultOp::open, pc::FaultOp::seek, pc::FaultOp::read},
                                         "image.dat"),
                    "a work file that is there could not be opened");
    } else if (fuzz::fault_fired_on({pc::FaultOp::open}, "image.dat")) {
        fuzz::check(false, "a work file that could not be opened without its message");
    } else if (!header.valid) {
        fuzz::check(shows("image too large, or unrecognizable"),
                    "a bad header without its message");
    } else if (!fuzz::any_fault_fired()) {
        fuzz::check(!shows("image too large"), "a good work file refused");
    }
    return 0;
}
