// The format program's readers: its parameter line, a settings record and
// the capture it converts, then the steps from the rendered capture to the
// view file, as qvb runs them.
//
// Input: the fault plan (fuzz_support.h), then three parts joined by
// fuzz::part_separator, each optional:
//   1. the text of the parameter file;
//   2. a settings record;
//   3. the capture.
// The parameter line's paths are only parsed: the capture is always read
// from, and the view file written to, the scratch directory, so no input
// names a file of its own.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "pc/host.h"
#include "tools/qvb_output.h"
#include "tools/qvb_params.h"
#include "tools/qvb_picture.h"
#include "tools/qvb_render.h"
#include "tools/qvb_settings.h"

namespace {

// The most pixels a picture may have for the steps after rendering: they
// work on every pixel in floating point, so a capture or view that claims
// the largest sizes would only make the run slow, not reach other code.
constexpr long long pixels_limit = 1 << 20;

bool parameter_line(std::string_view text, QvbOptions* options) {
    std::string error;
    // Whether a path names a file decides between splits of an ambiguous
    // line; a fixed rule on the name lets the input reach both answers.
    const QvbExists exists = [](const std::string& path) { return path.size() % 3 == 0; };
    const bool ok = parse_parameter_line(std::string(text), exists, options, &error);
    fuzz::check(ok || !error.empty(), "a refused parameter line without a message");
    if (ok) {
        fuzz::check(qvb_width_for_code(options->width_code) >= 0 &&
                        qvb_height_for_code(options->height_code) >= 0,
                    "a parameter line with a screen code that names nothing was taken");
    }
    return ok;
}

QvbSettings settings_record(std::string_view bytes) {
    QvbSettings settings;
    std::string error;
    if (!decode_settings_record(std::vector<uint8_t>(bytes.begin(), bytes.end()), &settings,
                                &error)) {
        fuzz::check(!error.empty(), "a refused settings record without a message");
        return QvbSettings();
    }
    return settings;
}

// The reader reports a damaged record on the message line and waits for a
// key; the format program answers every wait with Esc, and so does this.
struct EscHost : pc::Host {
    void wait_for_key() override { pc::key_push(pc::Key{27, 0x01, 0}); }
    void console(char) override {}
};

void convert(std::string_view capture, const QvbOptions& options, const QvbSettings& settings,
             const pc::FaultPlan& faults) {
    const std::string path = fuzz::scratch_path("capture.scr");
    fuzz::write_file(path, capture);
    fuzz::fuzz_reset_all(pc::Adapter::vga, 512, faults);
    static EscHost host;
    pc::set_host(&host);
    GreyPicture picture;
    std::string error;
    if (!render_capture(path, &picture, &error)) {
        fuzz::check(!error.empty(), "a capture refused without a message");
        return;
    }
    fuzz::check(picture.width > 0 && picture.height > 0 &&
                    picture.grey.size() == size_t(picture.width) * size_t(picture.height),
                "a rendered picture whose size does not match its pixels");
    if ((long long)picture.width * picture.height > pixels_limit) {
        return;
    }
    const ViewSize size = view_size(picture.width, picture.height, options);
    fuzz::check(size.width >= 1 && size.width <= view_width_max && size.height >= 1 &&
                    size.height <= view_height_max,
                "a view size outside what a work file holds");
    // Made for the viewer's screen on each adapter, a view fits its first view.
    for (const char* adapter : {"vga", "ega", "cga", "hercules"}) {
        ViewerScreen screen{};
        fuzz::check(viewer_screen_for_adapter(adapter, &screen), "an adapter without a screen");
        const ViewSize on_screen = view_size_on_screen(screen, options);
        fuzz::check(on_screen.width >= 1 && on_screen.width <= screen.view_width() &&
                        on_screen.height >= 1 && on_screen.height <= screen.view_height(),
                    "a view for the viewer's screen larger than its first view");
    }
    if ((long long)size.width * size.height > pixels_limit) {
        return;
    }
    const bool exchanged = options.turns % 2 == 1;
    picture = resample(picture, exchanged ? size.height : size.width,
                       exchanged ? size.width : size.height);
    picture = turn(picture, options.turns);
    adjust_tone(&picture, options, settings);
    const BitImage image = dither(picture, settings);
    fuzz::check(image.width == size.width && image.height == size.height,
                "the view is not of the size worked out for it");
    const std::string dir = fuzz::scratch_path("view");
    std::filesystem::create_directories(dir);
    const bool written = write_view_file(dir + "/", image, &error);
    fuzz::check(written || (fuzz::any_fault_fired() && !error.empty()),
                "the view file could not be written");
    // A view file is whole or not there, and its temporary never stays.
    const std::vector<std::string> left = fuzz::left_behind(dir, {});
    fuzz::check(left.size() == (written ? 1u : 0u) && (!written || left[0] == "view.dat"),
                "the view file's temporary was left behind");
    fuzz::empty_directory(dir);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* raw, size_t raw_size) {
    const fuzz::Input in = fuzz::take_fault_plan(raw, raw_size);
    const std::vector<std::string_view> parts =
        fuzz::split_input(in.data, in.size, fuzz::part_separator, 3);
    QvbOptions options;
    if (!parameter_line(parts[0], &options)) {
        options = QvbOptions();
        options.view = true;
    }
    const QvbSettings settings = parts.size() > 1 ? settings_record(parts[1]) : QvbSettings();
    if (parts.size() > 2) {
        convert(parts[2], options, settings, in.faults);
    }
    return 0;
}
