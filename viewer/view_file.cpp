#include "viewer/view_file.h"

#include "capture/capture_reader.h"
#include "capture/capture_restore.h"
#include "capture/capture_state.h"
#include "conversion/conversion.h"
#include "fileaccess/slot.h"
#include "pageviewer/page_access.h"
#include "screen/box.h"
#include "screen/display.h"
#include "screen/format.h"
#include "screen/message.h"
#include "screen/platform.h"
#include "viewer/display_select.h"
#include "viewer/view_frame.h"

const char* const mapped_lines[4] = {
    "The screen image attributes must be mapped before viewing",
    " ",
    "               Press any key to continue.",
    "",
};

const char* const conversion_lines[5] = {
    "This screen image must be converted before viewing",
    " ",
    "        Press Return to start conversion,",
    "        Any other key to ignore",
    "",
};

namespace {

// Text rows go into text memory and plane rows through the drawing slots, so
// each needs its own kind of screen. A capture whose kind does not match the
// screen its adapter group chose (a graphics capture claiming a text screen
// has no drawing slots to draw with) cannot be restored.
bool restore_on_screen() {
    if (capture_state.kind == capture_kind_text) {
        return display.display_class == display_text && restore_text_screen();
    }
    return display.display_class == display_graphics && display.fill_rect != nullptr &&
           display.xor_bitmap != nullptr && restore_graphics_screen();
}

// Shows the capture open in the capture slot, or offers what cannot be shown.
void view_capture(const char* name) {
    read_leading_records();
    if (choose_capture_screen()) {
        restore_capture();
        capture_close();
        read_key();
        return;
    }
    if (capture_state.kind == capture_kind_text) {
        // Whatever the key, the cells are copied as they are onto the text
        // screen already set; their attributes are not translated.
        show_box_wait(mapped_lines);
        restore_capture();
        capture_close();
        read_key();
        return;
    }
    capture_close();
    if (show_box_wait(conversion_lines) == key_return) {
        convert_capture(name, detect_adapter(), view_single_image);
    }
}

} // namespace

void restore_capture() {
    if (!restore_on_screen()) {
        console_print("error reading image file\n");
    }
}

void view_file(const char* name) {
    font_setup();
    if (capture_open(name)) {
        view_capture(name);
        return;
    }
    const int slot = slot_open(name, 0);
    if (slot < 0) {
        message_wait("could not open ", name);
        return;
    }
    if (!is_dcx_file(slot)) {
        slot_close(slot);
        view_single_image(name);
        return;
    }
    view_pages(slot);
    slot_close(slot);
}
