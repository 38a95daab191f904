/*
 * Turns one capture into a grey picture in a single forward pass. Opening the capture and reading
 * its leading records leaves the screen's description and colours in the reader's shared
 * capture_state and capture_colours. From these a table of 256 colours is built, and the text or
 * the graphics renderer then takes the screen rows from the still open capture, in file order, and
 * looks up the luminance of each value. The order is fixed: the table needs the leading records,
 * and the rows can be read only before the capture is closed.
 */
#include "tools/qvb_render.h"

#include <algorithm>
#include <cstring>

#include "capture/capture_reader.h"
#include "capture/capture_state.h"
#include "font/font8x12.h"
#include "screen/platform.h"

namespace {

// These limits are checked before the picture is sized from the capture's own numbers. A text cell
// takes two bytes, character and attribute, hence the halving for the columns.
constexpr int graphics_height_max = 4800;
constexpr int text_rows_max = 100;
constexpr int text_columns_max = text_row_bytes_max / 2;

// The palette an EGA or VGA BIOS loads for a 16-colour mode, used when a
// capture brought no palette record.
constexpr uint8_t default_palette[16] = {0,    1,    2,    3,    4,    5,    0x14, 7,
                                         0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

constexpr pc::Rgb black{0, 0, 0};
constexpr pc::Rgb white{255, 255, 255};

// Decides whether a colour table counts as present: one that holds nothing but zeros is taken as
// absent, and the default colours stand in for it.
bool any_set(const uint8_t* bytes, int n) {
    for (int i = 0; i < n; ++i) {
        if (bytes[i] != 0) {
            return true;
        }
    }
    return false;
}

// Entries are three bytes each, so index 2 starts at byte 6. The mask keeps any index inside the
// 256 entries.
pc::Rgb dac_colour(const uint8_t* dac, int index) {
    const uint8_t* rgb = dac + 3 * (index & 0xFF);
    return pc::Rgb{pc::dac_to_8(rgb[0]), pc::dac_to_8(rgb[1]), pc::dac_to_8(rgb[2])};
}

// Holds a reference, so the colours must outlive it; the two flags are worked out once for the
// whole table.
struct ColourSource {
    const CaptureColours& colours;
    bool dac_used; // the capture came from a VGA: colours are in its DAC
    bool palette_used;
};

// A pixel value of a 16-colour screen: palette register, then the DAC on a
// VGA, or the register's colour as an EGA (or a CGA-type monitor on a
// 200-line screen) shows it.
pc::Rgb sixteen_colour(const ColourSource& c, int value, bool two_hundred_lines) {
    // Values above 15 repeat the first sixteen. Without a palette record value 6 gives 0x14, which
    // on a VGA means DAC entry 20, not 6.
    const uint8_t pv = c.palette_used ? c.colours.palette[value & 15] : default_palette[value & 15];
    if (c.dac_used) {
        return dac_colour(c.colours.dac, pv);
    }
    return two_hundred_lines ? pc::cga_monitor_colour(pv) : pc::ega_colour(pv);
}

pc::Rgb cga_colour(const ColourSource& c, int value, int bits_per_pixel) {
    if (c.dac_used) {
        // Without a palette record the value itself is the DAC index.
        return dac_colour(c.colours.dac, c.palette_used ? c.colours.palette[value & 15] : value);
    }
    if (bits_per_pixel == 1) {
        return (value & 1) != 0 ? white : black;
    }
    // The CGA BIOS's 320 x 200 colours: background black, then light cyan,
    // light magenta and white.
    static constexpr uint8_t rgbi[4] = {0, 11, 13, 15};
    return pc::rgbi_colour(rgbi[value & 3]);
}

// The cell colours of a monochrome text attribute: (foreground, background).
void mono_cell(uint8_t attribute, float* fg, float* bg, bool* underline) {
    const float normal = 170.0f, bright = 255.0f;
    *underline = false;
    // The mask leaves out bit 3 (bright) and bit 7 (blink), so 0x70, 0x78, 0xF0 and 0xF8 all come
    // out as black on normal. Every other attribute has a black background; 0x09, for example, is
    // bright and underlined.
    if ((attribute & 0x77) == 0x70) {
        *fg = 0.0f;
        *bg = normal;
        return;
    }
    *bg = 0.0f;
    *fg = (attribute & 0x77) == 0 ? 0.0f : ((attribute & 0x08) != 0 ? bright : normal);
    *underline = (attribute & 0x07) == 1;
}

// Used only after the reader has refused a capture, to tell a file that cannot be opened from one
// that is no capture. The handle is closed at once, as only the answer matters.
bool file_opens(const std::string& dos_path) {
    const int handle = file_open(dos_path.c_str(), 0);
    if (handle < 0) {
        return false;
    }
    file_close(handle);
    return true;
}

bool open_capture(const std::string& dos_path, std::string* error) {
    if (!capture_open(dos_path.c_str())) {
        *error = file_opens(dos_path)
                     ? "not a capture file (it does not start with a header record): " + dos_path
                     : "cannot open the capture: " + dos_path;
        return false;
    }
    read_leading_records();
    return true;
}

std::string size_text(const CaptureState& s) {
    return std::to_string(s.width) + " x " + std::to_string(s.height) + ", " +
           std::to_string(int(s.bits_per_pixel)) + " bits per pixel, adapter group " +
           std::to_string(int(s.adapter_group));
}

// Each line of the screen is read as one row per bit plane, lowest bit first, and the planes are
// joined into pixel values. On failure the picture may be partly filled, so only the return value
// tells whether it can be used.
bool render_graphics(const pc::Rgb table[256], GreyPicture* picture, std::string* error) {
    const CaptureState& s = capture_state;
    const int bits = s.bits_per_pixel;
    // The width must fit the fixed row buffer, and at most 8 planes fit the one byte a pixel value
    // has.
    if (s.width < 1 || s.width > capture_row_pixels_max || s.height < 1 ||
        s.height > graphics_height_max || (bits != 1 && bits != 2 && bits != 4 && bits != 8)) {
        *error =
            "the capture describes no graphics screen this program can draw (" + size_text(s) + ")";
        return false;
    }
    // Luminance is worked out once per value, not once per pixel.
    float grey[256];
    for (int i = 0; i < 256; ++i) {
        grey[i] = colour_luminance(table[i]);
    }
    picture->width = s.width;
    picture->height = s.height;
    picture->grey.assign(size_t(s.width) * size_t(s.height), 0.0f);
    std::vector<uint8_t> values(size_t(s.width));
    uint8_t row[capture_row_bytes_max + 1];
    for (int y = 0; y < s.height; ++y) {
        // The planes are ORed in, so bits of the line above would otherwise remain.
        std::fill(values.begin(), values.end(), 0);
        for (int plane = 0; plane < bits; ++plane) {
            // Bytes the reader does not fill count as 0 instead of repeating the plane before.
            std::memset(row, 0, sizeof row);
            // The message counts plane rows from 1: with 4 bits, line y = 2 and plane 1 make row
            // 10.
            if (read_open_capture_row(row, s.width, 0) == 0) {
                *error = "the capture ends early or holds a bad record: plane row " +
                         std::to_string(y * bits + plane + 1) + " of " +
                         std::to_string(s.height * bits) + " could not be read";
                return false;
            }
            for (int x = 0; x < s.width; ++x) {
                // The leftmost dot is the top bit: x = 10 is bit 5 of byte 1. A dot set in planes
                // 0 and 2 gets the value 5.
                values[size_t(x)] |= uint8_t(((row[x >> 3] >> (7 - (x & 7))) & 1) << plane);
            }
        }
        float* out = picture->grey.data() + size_t(y) * size_t(s.width);
        for (int x = 0; x < s.width; ++x) {
            out[x] = grey[values[size_t(x)]];
        }
    }
    return true;
}

void draw_cell(GreyPicture* picture, int column, int row, uint8_t ch, float fg, float bg,
               bool underline) {
    const uint8_t* glyph = font_glyph(ch);
    for (int r = 0; r < font_cell_height; ++r) {
        // The underline replaces the glyph's bottom row across the full cell width.
        const uint8_t bits = underline && r == font_cell_height - 1 ? 0xFF : glyph[r];
        float* out = picture->grey.data() +
                     size_t(row * font_cell_height + r) * size_t(picture->width) +
                     size_t(column * font_cell_width);
        for (int b = 0; b < font_cell_width; ++b) {
            out[b] = ((bits >> (7 - b)) & 1) != 0 ? fg : bg;
        }
    }
}

bool render_text(const pc::Rgb table[256], GreyPicture* picture, std::string* error) {
    const CaptureState& s = capture_state;
    if (s.columns < 1 || s.columns > text_columns_max || s.rows < 1 || s.rows > text_rows_max) {
        *error = "the capture describes no text screen this program can draw (" +
                 std::to_string(s.columns) + " columns, " + std::to_string(s.rows) + " rows)";
        return false;
    }
    const bool mono = s.adapter_group == group_mono_text;
    picture->width = s.columns * font_cell_width;
    picture->height = s.rows * font_cell_height;
    picture->grey.assign(size_t(picture->width) * size_t(picture->height), 0.0f);
    uint8_t cells[text_row_bytes_max];
    for (int row = 0; row < s.rows; ++row) {
        // The result counts cells, not bytes; a row of none is taken as a failed read.
        const int n = read_text_row(cells);
        if (n == 0) {
            *error = "the capture ends early or holds a bad record: text row " +
                     std::to_string(row + 1) + " of " + std::to_string(s.rows) +
                     " could not be read";
            return false;
        }
        for (int column = 0; column < s.columns; ++column) {
            // Cells a short row does not hold are blank.
            const uint8_t ch = column < n ? cells[2 * column] : ' ';
            // 0x07 is normal on black in the monochrome and the colour reading alike.
            const uint8_t attribute = column < n ? cells[2 * column + 1] : 0x07;
            float fg = 0.0f, bg = 0.0f;
            bool underline = false;
            if (mono) {
                // Monochrome cells get their greys straight from the attribute and do not use the
                // table.
                mono_cell(attribute, &fg, &bg, &underline);
            } else {
                // Bit 7 blinks on a real screen; the picture shows the
                // character steady on its background.
                fg = colour_luminance(table[attribute & 0x0F]);
                // Three bits only: 0x1E and 0x9E both give colour 14 on colour 1.
                bg = colour_luminance(table[(attribute >> 4) & 0x07]);
            }
            draw_cell(picture, column, row, ch, fg, bg, underline);
        }
    }
    return true;
}

} // namespace

// Fills all 256 entries whatever the depth, so a lookup by any byte value is defined.
void capture_colour_table(const CaptureState& state, const CaptureColours& colours,
                          pc::Rgb table[256]) {
    const ColourSource c{colours, any_set(colours.dac, dac_size),
                         any_set(colours.palette, palette_size)};
    uint8_t default_256[256][3];
    pc::default_dac_256(default_256);
    for (int i = 0; i < 256; ++i) {
        switch (state.adapter_group) {
        case group_256:
            table[i] = c.dac_used ? dac_colour(colours.dac, i)
                                  : pc::Rgb{pc::dac_to_8(default_256[i][0]),
                                            pc::dac_to_8(default_256[i][1]),
                                            pc::dac_to_8(default_256[i][2])};
            break;
        case group_hercules:
            table[i] = (i & 1) != 0 ? white : black;
            break;
        case group_cga:
            table[i] = cga_colour(c, i, state.bits_per_pixel);
            break;
        case group_colour_text:
            table[i] = sixteen_colour(c, i, false);
            break;
        default:
            // Without a DAC, the height decides which monitor's colours the palette values stand
            // for.
            table[i] = sixteen_colour(c, i, state.height <= 200);
            break;
        }
    }
}

// The weights add up to 1, so white comes to 255 and full green to about 150.
float colour_luminance(pc::Rgb colour) {
    return 0.299f * float(colour.r) + 0.587f * float(colour.g) + 0.114f * float(colour.b);
}

bool render_capture(const std::string& dos_path, GreyPicture* picture, std::string* error) {
    if (!open_capture(dos_path, error)) {
        return false;
    }
    pc::Rgb table[256];
    capture_colour_table(capture_state, capture_colours, table);
    bool ok = false;
    // The kind is tested first, as the adapter group restricts graphics captures only.
    if (capture_state.kind == capture_kind_text) {
        ok = render_text(table, picture, error);
    } else if (capture_state.kind == capture_kind_graphics) {
        const uint8_t group = capture_state.adapter_group;
        if (group == group_ega_vga_16 || group == group_hercules || group == group_256 ||
            group == group_cga) {
            ok = render_graphics(table, picture, error);
        } else {
            *error = "the capture's adapter group names no graphics screen (" +
                     size_text(capture_state) + ")";
        }
    } else {
        *error = "the capture is neither a text nor a graphics screen (kind " +
                 std::to_string(capture_state.kind) + ")";
    }
    // The renderers return early on a bad row without closing, so success and failure both have to
    // pass here.
    capture_close();
    return ok;
}
