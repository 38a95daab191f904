// Placeholder until the glyph art is in: every glyph blank.
#include "screen/font8x12.h"

const uint8_t font8x12[256 * 12] = {};
