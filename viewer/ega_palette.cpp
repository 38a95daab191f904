// The EGA's 64 colours and the search for the one nearest to a DAC triple,
// used to approximate a VGA capture's colours on an EGA.
#include <array>

#include "viewer/display_select.h"

namespace {

// Colour i: red 42 for bit 2 plus 21 for bit 5, green 42 for bit 1 plus 21
// for bit 4, blue 42 for bit 0 plus 21 for bit 3.
constexpr std::array<std::array<uint8_t, 3>, 64> make_ega_colours() {
    std::array<std::array<uint8_t, 3>, 64> table{};
    for (int i = 0; i < 64; ++i) {
        table[i][0] = uint8_t(((i >> 2) & 1) * 42 + ((i >> 5) & 1) * 21);
        table[i][1] = uint8_t(((i >> 1) & 1) * 42 + ((i >> 4) & 1) * 21);
        table[i][2] = uint8_t((i & 1) * 42 + ((i >> 3) & 1) * 21);
    }
    return table;
}

constexpr auto ega_colours = make_ega_colours();

long colour_distance(int k, int red, int blue, int green) {
    const long dr = red - ega_colours[k][0];
    const long dg = green - ega_colours[k][1];
    const long db = blue - ega_colours[k][2];
    return dr * dr + db * db + dg * dg;
}

}  // namespace

// A start colour of 64 or more (a palette store value that is no EGA colour)
// has no entry in the table: the search then starts with no colour chosen,
// so the result is simply the lowest-numbered nearest EGA colour.
uint8_t nearest_ega_colour(int start_colour, int red, int blue, int green) {
    int best = -1;
    long d = 0;
    if (start_colour >= 0 && start_colour < 64) {
        best = start_colour;
        d = colour_distance(best, red, blue, green);
    }
    for (int k = 0; k < 64 && (best < 0 || d != 0); ++k) {
        const long dk = colour_distance(k, red, blue, green);
        if (best < 0 || dk < d) {
            best = k;
            d = dk;
        }
    }
    return uint8_t(best);
}
