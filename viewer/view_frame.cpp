/*
 * Both functions hand their viewer as a lambda to one template, which passes the viewer's result
 * back to the caller.
 */
#include "viewer/view_frame.h"

#include "pageviewer/multi_page_viewer.h"
#include "pageviewer/single_image_viewer.h"
#include "screen/platform.h"
#include "viewer/display_select.h"

namespace {

template <typename Viewer>
int in_viewer_screen(Viewer run_viewer) {
    // Read before select_viewer_screen, since afterwards the caller's mode could no longer be
    // told.
    const int mode = get_video_mode();
    select_viewer_screen();
    const int result = run_viewer();
    select_text_screen(0);
    set_video_mode(mode);
    return result;
}

}  // namespace

int view_single_image(const char* name) {
    return in_viewer_screen([name] { return single_image_viewer(name, 1, 1); });
}

int view_pages(int slot) {
    return in_viewer_screen([slot] { return multi_page_viewer(slot); });
}
