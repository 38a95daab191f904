#include "pageviewer/viewer_help.h"

#include "screen/box.h"
#include "screen/display.h"

void show_viewer_help() {
    // The blank line before the function keys ends the list when made empty;
    // it is set back on other screens, as an earlier CGA run may have cut it.
    help_lines[help_line_cut] = display.screen_kind == kind_cga ? "" : " ";
    show_box_wait(help_lines);
}
