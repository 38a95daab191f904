// The web build has no libpng. The screenshots (hosts/screenshot.cpp) use
// only this much of libpng's simplified writing interface: an 8-bit RGB image
// written to a file. This header declares that much, and png_write.cpp writes
// such a PNG itself, its image data in stored (uncompressed) deflate blocks,
// so the page saves the very file --screenshot writes.
#pragma once

#include <cstdint>

typedef int32_t png_int_32;
typedef uint32_t png_uint_32;

#define PNG_IMAGE_VERSION 1
#define PNG_FORMAT_RGB 2

struct png_image {
    void* opaque;
    png_uint_32 version;
    png_uint_32 width;
    png_uint_32 height;
    png_uint_32 format;
    png_uint_32 flags;
    png_uint_32 colormap_entries;
    png_uint_32 warning_or_error;
    char message[64];
};
typedef png_image* png_imagep;

// Writes the image (rows of width * 3 bytes; row_stride 0 means exactly
// that) to the file. Returns 1, or 0 with the reason in image->message.
int png_image_write_to_file(png_imagep image, const char* file, int convert_to_8bit,
                            const void* buffer, png_int_32 row_stride, const void* colormap);

void png_image_free(png_imagep image);
