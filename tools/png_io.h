// Reading and writing the PNG images the companion programs take: indexed
// colour for captures (the palette becomes the capture's colours), and any
// PNG as 8-bit grey for 1-bit pages.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct IndexedImage {
    int width = 0;
    int height = 0;
    int bit_depth = 0;                // of the PNG: 1, 2, 4 or 8
    std::vector<uint8_t> pixels;      // width × height palette indices, row by row
    std::vector<uint8_t> palette;     // 3 bytes (red, green, blue, 0 to 255) per entry
};

struct GreyImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;      // width × height grey values, 0 black to 255 white
};

// An indexed-colour PNG (colour type 3). Any other kind is refused with a
// message saying so.
bool read_indexed_png(const std::string& path, IndexedImage* image, std::string* error);

// Any PNG, turned into 8-bit grey (alpha dropped, colour weighted to grey).
bool read_grey_png(const std::string& path, GreyImage* image, std::string* error);

// Writes an indexed-colour PNG of the given bit depth (1, 2, 4 or 8); the
// tests make their fixtures with it.
bool write_indexed_png(const std::string& path, const IndexedImage& image, std::string* error);
