// The viewer's run: options, the text screen, the run's own directory for
// its intermediate files, the one file, and the video mode of the start set
// again.
#include "viewer/nxview.h"

#include "screen/platform.h"
#include "viewer/display_select.h"
#include "viewer/run_directory.h"
#include "viewer/settings.h"
#include "viewer/view_file.h"

int nxview_main(int argc, char** argv) {
    settings_reset();
    scan_options(argc, argv);
    const uint8_t start_mode = get_video_mode();
    select_text_screen(0);
    if (use_run_directory() == 1) {
        view_file(argc > 1 ? argv[1] : "");
    }
    set_video_mode(start_mode);
    return 0;
}
