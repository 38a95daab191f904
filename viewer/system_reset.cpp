/*
 * Returns the screen, file access, capture, page viewer and settings to their starting state by
 * calling the reset of each in turn.
 */
#include "viewer/system_reset.h"

#include "capture/capture_reader.h"
#include "capture/capture_state.h"
#include "fileaccess/scramble.h"
#include "fileaccess/slot.h"
#include "fileaccess/vfile.h"
#include "fileaccess/wfile.h"
#include "pageviewer/multi_page_viewer.h"
#include "pageviewer/page_access.h"
#include "pageviewer/strip.h"
#include "pageviewer/view_draw.h"
#include "pageviewer/view_geometry.h"
#include "pageviewer/work_file.h"
#include "screen/screen_reset.h"
#include "viewer/settings.h"

// The configuration goes to the screen reset alone. A module that gains state of its own needs its
// reset called here too, or that state outlasts the reset.
void system_reset(const pc::MachineConfig& config) {
    screen_reset(config);
    slots_reset();
    scramble_reset();
    wfile_reset();
    vfile_reset();
    capture_reader_reset();
    capture_stores_reset();
    page_decoder_reset();
    view_geometry_reset();
    strip_reset();
    column_strip_reset();
    view_draw_reset();
    work_files_reset();
    multi_page_reset();
    // After the slots: the settings hand their window to slot 0.
    settings_reset();
}
