// The conversion entry: the view options for the adapter, the format
// program's run, and the viewing of its result.
#include "capture/capture_state.h"
#include "conversion/conversion.h"
#include "fileaccess/run_settings.h"
#include "screen/format.h"
#include "screen/platform.h"
#include "screen/screen_types.h"

namespace {

constexpr uint8_t group_256_colours = 4;

} // namespace

// A 256-colour capture is reduced to a view of 11 by 11 (11 by 7 on a CGA,
// whose 200 lines are set apart from the other screens); captures of every
// other group carry no view size, and the format program keeps their own.
void format_view_options(char (&buffer)[view_options_size], int adapter_group, int adapter) {
    int w = 0;
    int h = 0;
    if (adapter_group == group_256_colours) {
        w = 11;
        h = adapter == adapter_cga ? 7 : 11;
    }
    format_string_n(buffer, sizeof buffer, "-v -w%d -h%d -o0 -r0 -s1100 -f800", w, h);
}

int convert_capture(const char* capture_path, int adapter, ViewImage view_image) {
    char view_options[view_options_size];
    format_view_options(view_options, capture_state.adapter_group, adapter);
    if (run_format_program(capture_path, view_options) != 1) {
        return 0;
    }
    char result[conversion_path_size];
    format_string_n(result, sizeof result, "%s%s", run_settings().intermediate_directory,
                    "view.dat");
    view_image(result);
    file_delete(result);
    return 1;
}
