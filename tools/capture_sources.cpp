#include "tools/capture_sources.h"

#include <cstring>

bool graphics_colours_from_image(const IndexedImage& image, const CaptureState& state,
                                 CaptureColours* colours, std::string* error) {
    if (image.width != state.width || image.height != state.height) {
        *error = "the image is " + std::to_string(image.width) + " x " +
                 std::to_string(image.height) + " pixels but the screen is " +
                 std::to_string(state.width) + " x " + std::to_string(state.height);
        return false;
    }
    int colours_max = 1 << state.bits_per_pixel;
    for (uint8_t index : image.pixels) {
        if (index >= colours_max) {
            *error = "the image uses colour " + std::to_string(index) + ", which " +
                     std::to_string(state.bits_per_pixel) + " bits per pixel cannot hold";
            return false;
        }
    }
    std::memset(colours, 0, sizeof *colours);
    for (int i = 0; i < colour_map_size; ++i) {
        colours->colour_map[i] = uint8_t(i);
    }
    for (int i = 0; i < palette_size; ++i) {
        colours->palette[i] = uint8_t(i);
    }
    size_t entries = image.palette.size() / 3;
    for (size_t i = 0; i < entries && i < 256; ++i) {
        for (size_t c = 0; c < 3; ++c) {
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
        if (ch == '\r') {
            continue;
        }
        if (col < 80) {
            (*cells)[size_t(row * 80 + col) * 2] = ch;
        }
        ++col;
    }
}
