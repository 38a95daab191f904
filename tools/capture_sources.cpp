/*
 * Turns outside material into what a capture needs: palette tables for an indexed image, or
 * character and attribute pairs for a text screen. For an image, a screen type can be picked from
 * its size and highest colour index, and the colours are then built against that screen's state.
 * Plain text can first be converted from UTF-8 to code page 437 and then laid out in cells.
 * Functions that can refuse their input put a message in *error and return false or 0; they keep
 * no state between calls.
 */
#include "tools/capture_sources.h"

#include <cstdio>
#include <cstring>

#include "hosts/cp437.h"
#include "tools/capture_writer.h"

// Both checks come before the first write to *colours, so a refused image leaves it untouched.
bool graphics_colours_from_image(const IndexedImage& image, const CaptureState& state,
                                 CaptureColours* colours, std::string* error) {
    if (image.width != state.width || image.height != state.height) {
        *error = "the image is " + std::to_string(image.width) + " x " +
                 std::to_string(image.height) + " pixels but the screen is " +
                 std::to_string(state.width) + " x " + std::to_string(state.height);
        return false;
    }
    // With 4 bits per pixel the limit is 16, so index 15 passes and 16 is refused; with 8 bits
    // every byte value passes.
    int colours_max = 1 << state.bits_per_pixel;
    for (uint8_t index : image.pixels) {
        if (index >= colours_max) {
            *error = "the image uses colour " + std::to_string(index) + ", which " +
                     std::to_string(state.bits_per_pixel) + " bits per pixel cannot hold";
            return false;
        }
    }
    // DAC entries beyond the end of a short image palette stay zero, which is black.
    std::memset(colours, 0, sizeof *colours);
    for (int i = 0; i < colour_map_size; ++i) {
        colours->colour_map[i] = uint8_t(i);
    }
    for (int i = 0; i < palette_size; ++i) {
        colours->palette[i] = uint8_t(i);
    }
    // Counts whole red, green, blue triples; leftover bytes are ignored, and so are entries past
    // the 256th.
    size_t entries = image.palette.size() / 3;
    for (size_t i = 0; i < entries && i < 256; ++i) {
        for (size_t c = 0; c < 3; ++c) {
            // Dropping two bits maps 0-255 onto 0-63: 255 becomes 63 and 128 becomes 32.
            colours->dac[3 * i + c] = uint8_t(image.palette[3 * i + c] >> 2);
        }
    }
    return true;
}

bool text_cells_from_dump(const std::vector<uint8_t>& dump, std::vector<uint8_t>* cells,
                          std::string* error) {
    if (dump.size() != size_t(text_dump_size)) {
        *error = "a text dump must be exactly 4000 bytes (80 x 25 cells), this one has " +
                 std::to_string(dump.size());
        return false;
    }
    *cells = dump;
    return true;
}

void text_cells_from_plain(const std::vector<uint8_t>& text, uint8_t attribute,
                           std::vector<uint8_t>* cells) {
    // Every cell is made a blank in the attribute first, so short lines and missing rows need no
    // padding later.
    cells->assign(size_t(text_dump_size), 0);
    for (size_t i = 0; i < cells->size(); i += 2) {
        (*cells)[i] = ' ';
        (*cells)[i + 1] = attribute;
    }
    int row = 0;
    int col = 0;
    for (uint8_t ch : text) {
        if (row >= 25) {
            break;
        }
        if (ch == '\n') {
            ++row;
            col = 0;
            continue;
        }
        // Skipping CR makes CR LF act like LF; a CR on its own does not return to column 0.
        if (ch == '\r') {
            continue;
        }
        // The column keeps counting past 80, so the rest of a long line is dropped until the next
        // LF instead of wrapping. Row 2, column 5 is cell 165, whose character sits at byte 330.
        if (col < 80) {
            (*cells)[size_t(row * 80 + col) * 2] = ch;
        }
        ++col;
    }
}

namespace {

constexpr int first_graphics_type = 3;
constexpr int last_screen_type = 13;

// Expects a type already known to exist, since every number above 11 falls through to the last
// name.
const char* adapter_of(int screen_type) {
    if (screen_type <= 2) return "text";
    if (screen_type <= 4) return "Hercules";
    if (screen_type <= 9) return "EGA";
    if (screen_type <= 11) return "VGA";
    return "CGA";
}

}  // namespace

std::string screen_type_name(int screen_type) {
    CaptureState state;
    capture_state_defaults(&state);
    if (!capture_state_for_screen_type(screen_type, &state)) return "no screen";
    if (screen_type <= 2) return screen_type == 1 ? "monochrome text" : "colour text";
    std::string name = std::string(adapter_of(screen_type)) + " " + std::to_string(state.width) +
                       " x " + std::to_string(state.height) + ", " +
                       std::to_string(1 << state.bits_per_pixel) + " colours";
    // Types 3 and 4 would otherwise get the same name.
    if (screen_type == 4) name += ", page 1";
    return name;
}

int screen_type_for_image(const IndexedImage& image, std::string* error) {
    int highest = 0;
    for (uint8_t index : image.pixels) {
        if (index > highest) highest = index;
    }
    int chosen = 0;
    int chosen_bits = 0;
    bool size_fits = false;
    std::string sizes;
    for (int type = first_graphics_type; type <= last_screen_type; ++type) {
        CaptureState state;
        capture_state_defaults(&state);
        capture_state_for_screen_type(type, &state);
        const std::string size = std::to_string(state.width) + " x " + std::to_string(state.height);
        if (sizes.find(size) == std::string::npos) sizes += (sizes.empty() ? "" : ", ") + size;
        if (state.width != image.width || state.height != image.height) continue;
        // Noted before the colour check, so the message can tell a wrong size from an image with
        // too many colours.
        size_fits = true;
        if (highest >= (1 << state.bits_per_pixel)) continue;
        // The strict comparison leaves a tie with the lower type number, so a two-colour 720 x 348
        // image gets 3, not 4. Starting from 0 lets the first fitting type in whatever its depth.
        if (chosen == 0 || state.bits_per_pixel < chosen_bits) {
            chosen = type;
            chosen_bits = state.bits_per_pixel;
        }
    }
    if (chosen == 0) {
        const std::string image_size =
            std::to_string(image.width) + " x " + std::to_string(image.height);
        *error = size_fits ? "no screen of " + image_size + " pixels holds colour " +
                                 std::to_string(highest) + " of the image"
                           : "no screen type is " + image_size + " pixels (they are " + sizes +
                                 "); give --group with --width and --height";
    }
    return chosen;
}

namespace {

// The next character of valid UTF-8 at text[*at]; false when the bytes there
// are not one (cut, overlong, a surrogate, beyond U+10FFFF).
bool next_utf8(const std::vector<uint8_t>& text, size_t* at, char32_t* c) {
    // The caller must ensure that *at is inside the text. *at and *c change only on success.
    const uint8_t first = text[*at];
    int more = 0;
    char32_t value = 0;
    char32_t least = 0;
    if (first < 0x80) {
        *c = first;
        ++*at;
        return true;
    } else if ((first & 0xE0) == 0xC0) {
        // The lead byte supplies the top bits and each following byte six more: 0xC3 0xA9 starts
        // as 3 and becomes 0xE9. least is the smallest value that needs this length, which exposes
        // overlong forms.
        more = 1;
        value = first & 0x1F;
        least = 0x80;
    } else if ((first & 0xF0) == 0xE0) {
        more = 2;
        value = first & 0x0F;
        least = 0x800;
    } else if ((first & 0xF8) == 0xF0) {
        more = 3;
        value = first & 0x07;
        least = 0x10000;
    } else {
        return false;
    }
    // The last following byte is at *at + more, so that index must still lie inside the text.
    if (*at + size_t(more) >= text.size()) return false;
    for (int i = 1; i <= more; ++i) {
        const uint8_t b = text[*at + size_t(i)];
        if ((b & 0xC0) != 0x80) return false;
        value = (value << 6) | (b & 0x3F);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
    *at += size_t(more) + 1;
    *c = value;
    return true;
}

bool valid_utf8(const std::vector<uint8_t>& text) {
    size_t at = 0;
    char32_t c = 0;
    while (at < text.size()) {
        if (!next_utf8(text, &at, &c)) return false;
    }
    return true;
}

// The code page 437 byte whose glyph is c; false when there is none. Bytes
// below 0x80 stand for themselves, as they do in a code page 437 file.
bool cp437_byte(char32_t c, uint8_t* byte) {
    // Must come before the glyph search so that CR and LF stay line ends instead of being looked
    // up as pictures.
    if (c < 0x80) {
        *byte = uint8_t(c);
        return true;
    }
    // The glyphs of the bytes that are not ASCII characters: the control
    // bytes, 0x7F and the upper half.
    for (int b = 0x01; b < 0x100; ++b) {
        if ((b < 0x20 || b >= 0x7F) && pc::cp437_to_unicode(uint8_t(b)) == c) {
            *byte = uint8_t(b);
            return true;
        }
    }
    return false;
}

}  // namespace

bool cp437_from_utf8(const std::vector<uint8_t>& text, std::vector<uint8_t>* cp437, bool* was_utf8,
                     std::string* error) {
    *was_utf8 = valid_utf8(text);
    // One malformed sequence anywhere makes the whole text pass through unchanged; an empty text
    // counts as valid UTF-8.
    if (!*was_utf8) {
        *cp437 = text;
        return true;
    }
    cp437->clear();
    size_t at = 0;
    if (text.size() >= 3 && text[0] == 0xEF && text[1] == 0xBB && text[2] == 0xBF) at = 3;
    int line = 1;
    int column = 1;
    while (at < text.size()) {
        char32_t c = 0;
        // The result needs no check: the whole text was validated above, and skipping the
        // three-byte mark lands on a character boundary.
        next_utf8(text, &at, &c);
        uint8_t byte = 0;
        if (!cp437_byte(c, &byte)) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", unsigned(c));
            *error = "line " + std::to_string(line) + ", column " + std::to_string(column) +
                     ": the character " + code + " has no code page 437 glyph";
            return false;
        }
        cp437->push_back(byte);
        // Columns count characters, not bytes, and CR takes none, so the third character of a line
        // is reported as column 3 however many bytes precede it.
        if (c == '\n') {
            ++line;
            column = 1;
        } else if (c != '\r') {
            ++column;
        }
    }
    return true;
}
