/*
 * Holds the header, state and colour stores and gives them their start values, at program start
 * and again on a reset. Both paths share capture_state_defaults and start_colours, so a changed
 * default applies to both. Resetting the colour map alone leaves the palette and DAC as they are.
 */
#include "capture/capture_state.h"

#include <cstring>

namespace {

CaptureState default_state() {
    CaptureState state;
    capture_state_defaults(&state);
    return state;
}

CaptureColours start_colours() {
    // The empty braces zero the palette and DAC; the loop then fills the map.
    CaptureColours colours{};
    for (int i = 0; i < colour_map_size; ++i) {
        colours.colour_map[i] = uint8_t(i);
    }
    return colours;
}

}  // namespace

// The stores hold their start values from program start, so a capture
// without a state record is read with the defaults.
CaptureHeader capture_header{};
CaptureState capture_state = default_state();
CaptureColours capture_colours = start_colours();

void capture_state_defaults(CaptureState* state) {
    // Clears all 180 bytes first, so fields not set below are 0 whatever the state held before.
    std::memset(state, 0, sizeof *state);
    state->reserved_0 = 1;
    state->reserved_4 = 1;
    state->reserved_5 = 1;
    state->page_height = 1100;
    state->page_width = 800;
    state->reserved_22 = 1;
    state->page_height_dots = 1540;
    state->page_width_dots = 960;
    state->scaled_height = 1540;
    state->scaled_width = 960;
    state->view_width = 720;
    state->view_height = 348;
    state->view_columns = 80;
    state->view_rows = 25;
    state->width = 720;
    state->height = 348;
    state->kind = capture_kind_graphics;
    state->reserved_68 = 8;
    state->reserved_69 = 15;
    state->bits_per_pixel = 1;
    state->columns = 80;
    state->rows = 25;
    std::memset(state->reserved_76, 0xFF, sizeof state->reserved_76);
    state->reserved_93 = 1;
    state->format_t = 100;
}

void colour_map_identity() {
    // The index ends at 255, so each entry fits its byte.
    for (int i = 0; i < colour_map_size; ++i) {
        capture_colours.colour_map[i] = uint8_t(i);
    }
}

void capture_stores_reset() {
    std::memset(&capture_header, 0, sizeof capture_header);
    capture_state_defaults(&capture_state);
    capture_colours = start_colours();
}
