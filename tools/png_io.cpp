/*
 * Reads PNG images into one byte per pixel, either as palette indexes or as grey levels, and
 * writes indexed images back to PNG. Both readers share read_png, which opens the file, reads the
 * header, lets the caller's prepare step refuse the image or choose libpng's transformations, and
 * then decodes all rows. Errors that libpng raises while reading or writing go through on_error,
 * which stores the message and jumps back to the setjmp of the running function; that one destroys
 * the libpng structs, closes the file and returns false with the message.
 */
#include "tools/png_io.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace {

// libpng reports errors by longjmp; the message is kept for the caller.
struct PngErrors {
    char message[256] = "";
};

// libpng requires that an error handler does not return, so this one ends in the jump. The message
// is copied first, cut to 255 characters if longer, because the code behind setjmp builds the
// caller's error text from it.
void on_error(png_structp png, png_const_charp message) {
    auto* errors = static_cast<PngErrors*>(png_get_error_ptr(png));
    std::snprintf(errors->message, sizeof errors->message, "%s", message);
    png_longjmp(png, 1);
}

// Warnings are dropped and decoding goes on; with no handler given, libpng would print them to
// stderr.
void on_warning(png_structp, png_const_charp) {}

// Opens the file, checks the signature, and reads the info; on success the
// caller owns *png and *info (and f) and must destroy them.
FILE* open_png(const std::string& path, std::string* error) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        *error = "cannot open " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    uint8_t signature[8];
    // A file shorter than 8 bytes is refused here too. On success the file position stays behind
    // the signature, which read_png has to tell libpng.
    if (std::fread(signature, 1, 8, f) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
        std::fclose(f);
        *error = path + " is not a PNG image";
        return nullptr;
    }
    return f;
}

// Reads the PNG at path into one byte per pixel, row by row. Once the
// header is read, prepare either refuses the image (returns the message) or
// sets the transformations that give one byte per pixel (returns nullptr).
// libpng reports its errors by longjmp back here, so prepare must keep no
// object with a destructor of its own.
template <typename Prepare>
bool read_png(const std::string& path, int* width, int* height, std::vector<uint8_t>* pixels,
              std::string* error, Prepare prepare) {
    FILE* f = open_png(path, error);
    if (f == nullptr) {
        return false;
    }
    PngErrors errors;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &errors, on_error, on_warning);
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> row_pointers;
    // setjmp returns 0 when first passed; a later libpng error comes back here with a nonzero
    // value. Width, height and part of the pixels may already be set by then, so the caller must
    // not use them after false.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        *error = path + ": " + errors.message;
        return false;
    }
    png_init_io(png, f);
    // open_png has already consumed the 8 signature bytes; without this call libpng would look for
    // them again and fail.
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);
    // A refusal is appended straight to the path, so its text has to begin with a space.
    if (const char* refusal = prepare(png, info)) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        *error = path + refusal;
        return false;
    }
    // Applies the transformations chosen by prepare; only after it do decoded rows have the
    // one-byte-per-pixel layout that the row pointers below assume.
    png_read_update_info(png, info);
    *width = int(png_get_image_width(png, info));
    *height = int(png_get_image_height(png, info));
    pixels->assign(size_t(*width) * size_t(*height), 0);
    row_pointers.resize(size_t(*height));
    for (int y = 0; y < *height; ++y) {
        row_pointers[size_t(y)] = pixels->data() + size_t(y) * size_t(*width);
    }
    // Takes pointers to all rows at once because an interlaced image is filled in over several
    // passes.
    png_read_image(png, row_pointers.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return true;
}

}  // namespace

bool read_indexed_png(const std::string& path, IndexedImage* image, std::string* error) {
    return read_png(path, &image->width, &image->height, &image->pixels, error,
                    [image](png_structp png, png_infop info) -> const char* {
                        if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE) {
                            return " is not an indexed-colour PNG (colour type 3)";
                        }
                        image->bit_depth = png_get_bit_depth(png, info);
                        png_colorp colours = nullptr;
                        int count = 0;
                        // The colour array still belongs to libpng, so its entries are copied
                        // before read_png destroys the structs.
                        png_get_PLTE(png, info, &colours, &count);
                        image->palette.clear();
                        for (int i = 0; i < count; ++i) {
                            image->palette.push_back(colours[i].red);
                            image->palette.push_back(colours[i].green);
                            image->palette.push_back(colours[i].blue);
                        }
                        // One byte per index whatever the bit depth.
                        png_set_packing(png);
                        return nullptr;
                    });
}

bool read_grey_png(const std::string& path, GreyImage* image, std::string* error) {
    return read_png(path, &image->width, &image->height, &image->pixels, error,
                    [](png_structp png, png_infop info) -> const char* {
                        const int type = png_get_color_type(png, info);
                        if (type == PNG_COLOR_TYPE_PALETTE) {
                            png_set_palette_to_rgb(png);
                        }
                        if (type == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8) {
                            // Scales low depths to the full range, so that grey levels compare
                            // alike at any depth: a 4-bit 5 becomes 85, a 1-bit 1 becomes 255.
                            png_set_expand_gray_1_2_4_to_8(png);
                        }
                        png_set_strip_16(png);
                        png_set_strip_alpha(png);
                        if (type == PNG_COLOR_TYPE_PALETTE || (type & PNG_COLOR_MASK_COLOR) != 0) {
                            // The 1 converts coloured pixels without warning or error; the
                            // negative weights select libpng's defaults for red and green.
                            png_set_rgb_to_gray_fixed(png, 1, -1, -1);
                        }
                        return nullptr;
                    });
}

bool write_indexed_png(const std::string& path, const IndexedImage& image, std::string* error) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        *error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    PngErrors errors;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &errors, on_error, on_warning);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        *error = path + ": " + errors.message;
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), image.bit_depth,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // The palette holds three bytes per colour, so 48 bytes give 16 entries.
    std::vector<png_color> colours(image.palette.size() / 3);
    for (size_t i = 0; i < colours.size(); ++i) {
        colours[i] = {image.palette[3 * i], image.palette[3 * i + 1], image.palette[3 * i + 2]};
    }
    png_set_PLTE(png, info, colours.data(), int(colours.size()));
    png_write_info(png, info);
    // Packs the one-byte indexes to the image's bit depth, two to a byte at depth 4.
    png_set_packing(png);
    for (int y = 0; y < image.height; ++y) {
        png_write_row(png, image.pixels.data() + size_t(y) * size_t(image.width));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes buffered data, so a full disk may show only here.
    bool ok = std::fclose(f) == 0;
    if (!ok) {
        *error = "cannot write " + path;
    }
    return ok;
}
