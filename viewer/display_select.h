// Display selection: which adapter is present, whether it can show a
// capture's screen, setting a screen type (BIOS mode plus the display state
// the drawing code reads), loading a capture's palette, and the built-in font
// for text on graphics screens.
#pragma once

#include <cstdint>

#include "screen/screen_types.h"

// The viewer's exit status when it meets a screen type it cannot set. 0 is an
// ordinary run, 1 a failed quiet conversion, 2 a bad host option.
constexpr int exit_unknown_screen_type = 4;

// Screen code (of the -S option, 0 to 5) to adapter code.
extern const uint8_t adapter_table[6];

// The adapter in force: from the current screen code, or probed when that
// code leaves it open.
int detect_adapter();
// 1 when the adapter in force can show a capture of the screen type.
int can_show(int screen_type);
struct CaptureState;
// The screen type for a capture state: from its adapter group, height, width
// and bits per pixel; 0 when none fits.
int capture_screen_type(const CaptureState& state);
// Chooses the screen type for the open capture, and when the adapter can show
// it sets the type and loads the capture's palette: 1. Else 0, the screen
// untouched.
int choose_capture_screen();
// Sets the BIOS mode of the type and fills the display state. A type without
// a screen shows "j_set_screen: did not understand screen type", waits for a
// key and ends the viewer with exit_unknown_screen_type.
void j_set_screen(int screen_type);
// Type 0: the text screen of this adapter (1 on a monochrome adapter, else
// 2); any other type is set unchanged. Returns the type set.
int select_text_screen(int screen_type);
// Sets the adapter's graphics screen for the page viewers; the current screen
// code takes the adapter found. Returns the adapter code.
int select_viewer_screen();

// The EGA colour (0 to 63) nearest to a 6-bit (DAC scale) red, green, blue
// triple; the start colour wins when it matches exactly or ties, and among
// other equally near colours the lowest-numbered one.
uint8_t nearest_ega_colour(int start_colour, int red, int blue, int green);

// Puts the built-in font's geometry and glyph table into the display state.
void font_setup();
