/*
 * Builds the whole PNG in memory and only then opens the file, so a rejected image leaves an
 * existing file untouched. The pixel rows, each led by a filter byte, are wrapped in a zlib
 * stream, which becomes the one IDAT chunk between IHDR and IEND. The CRC of each chunk and the
 * checksum of the zlib stream are computed here as well.
 */
#include "png.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

uint32_t crc_table[256];

void make_crc_table() {
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        crc_table[n] = c;
    }
}

uint32_t crc(const uint8_t* data, size_t length) {
    // Entry 0 is zero even in a built table, so entry 1 tells whether the table has been filled.
    if (crc_table[1] == 0) make_crc_table();
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i)
        c = crc_table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void put32(std::vector<uint8_t>* out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out->push_back(uint8_t(v >> shift));
}

// A chunk: length, type, data, and the CRC of type and data.
void chunk(std::vector<uint8_t>* out, const char* type, const std::vector<uint8_t>& data) {
    put32(out, uint32_t(data.size()));
    // Marks where the type begins, because the CRC must leave out the length just written.
    size_t from = out->size();
    out->insert(out->end(), type, type + 4);
    out->insert(out->end(), data.begin(), data.end());
    put32(out, crc(out->data() + from, out->size() - from));
}

// A zlib stream of stored deflate blocks (at most 65535 bytes each).
std::vector<uint8_t> zlib_stored(const std::vector<uint8_t>& raw) {
    std::vector<uint8_t> z{0x78, 0x01};
    size_t at = 0;
    do {
        // With 70000 bytes the blocks hold 65535 and 4465, and only the second gets the final
        // flag. The length and its complement go low byte first, unlike the big-endian numbers of
        // put32.
        size_t n = std::min<size_t>(raw.size() - at, 65535);
        bool last = at + n == raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(uint8_t(n));
        z.push_back(uint8_t(n >> 8));
        z.push_back(uint8_t(~n));
        z.push_back(uint8_t(~n >> 8));
        z.insert(z.end(), raw.begin() + std::ptrdiff_t(at), raw.begin() + std::ptrdiff_t(at + n));
        at += n;
    } while (at < raw.size());
    // The Adler-32 sum of the uncompressed bytes, which has to close a zlib stream.
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    put32(&z, (b << 16) | a);
    return z;
}

void fail(png_imagep image, const char* why) {
    std::snprintf(image->message, sizeof image->message, "%s", why);
    image->warning_or_error = 2;
}

}  // namespace

int png_image_write_to_file(png_imagep image, const char* file, int, const void* buffer,
                            png_int_32 row_stride, const void*) {
    if (image->version != PNG_IMAGE_VERSION || image->format != PNG_FORMAT_RGB ||
        image->width == 0 || image->height == 0) {
        fail(image, "png_image_write_to_file: only 8-bit RGB images are written");
        return 0;
    }
    const size_t row = size_t(image->width) * 3;
    // A stride above width * 3 skips the padding at the end of each source row.
    const size_t stride = row_stride != 0 ? size_t(row_stride < 0 ? -row_stride : row_stride) : row;
    std::vector<uint8_t> raw;
    raw.reserve((row + 1) * image->height);
    const uint8_t* pixels = static_cast<const uint8_t*>(buffer);
    for (png_uint_32 y = 0; y < image->height; ++y) {
        raw.push_back(0);  // filter: none
        raw.insert(raw.end(), pixels + y * stride, pixels + y * stride + row);
    }

    std::vector<uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    put32(&header, image->width);
    put32(&header, image->height);
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter, no interlace
    chunk(&out, "IHDR", header);
    chunk(&out, "IDAT", zlib_stored(raw));
    chunk(&out, "IEND", {});

    FILE* f = std::fopen(file, "wb");
    if (f == nullptr) {
        fail(image, std::strerror(errno));
        return 0;
    }
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // fclose stands first in the test so that the file is closed even after a short write, and a
    // failed final flush counts as an error too.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        fail(image, "write error");
        return 0;
    }
    return 1;
}

void png_image_free(png_imagep) {}
