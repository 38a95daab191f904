/*
 * Resets the machine before the layers that sit on it; the null writer makes put_text use
 * put_text_display again.
 */
#include "screen/screen_reset.h"

#include "screen/display.h"
#include "screen/draw_layouts.h"
#include "screen/message.h"
#include "screen/platform.h"
#include "screen/window.h"

void screen_reset(const pc::MachineConfig& config) {
    pc::machine_reset(config);
    platform_reset();
    display_reset();
    draw_layouts_reset();
    set_text_writer(nullptr);
    message_reset();
}
