/*
 * Packs a page of one value per pixel into 1-bit rows and puts the work file header in front. The
 * page encoder checks the size first, then has the rows packed and passes them to the raw builder,
 * which writes what it is given without checks of its own.
 */
#include "tools/work_writer.h"

#include <algorithm>
#include <cstring>

std::vector<uint8_t> work_rows(const BitPage& page) {
    const int bytes = (page.width + 7) / 8;
    std::vector<uint8_t> rows(size_t(bytes) * size_t(page.height), 0);
    for (int y = 0; y < page.height; ++y) {
        for (int x = 0; x < page.width; ++x) {
            if (page.ink[size_t(y) * size_t(page.width) + size_t(x)]) {
                // The leftmost pixel is the highest bit: x = 9 falls in byte 1 as 0x80 >> 1 =
                // 0x40.
                rows[size_t(y) * size_t(bytes) + size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
            }
        }
    }
    return rows;
}

std::vector<uint8_t> work_file_bytes(const char* tag, int16_t bytes_per_row, int16_t row_count,
                                     uint8_t last_byte, const std::vector<uint8_t>& rows) {
    std::vector<uint8_t> out(work_file_header_size + rows.size(), 0);
    // A tag longer than 8 bytes is cut, and a shorter one is followed by zeros from the fill
    // above.
    std::memcpy(out.data(), tag, std::min<size_t>(std::strlen(tag), 8));
    out[8] = uint8_t(uint16_t(bytes_per_row) & 0xFF);
    out[9] = uint8_t(uint16_t(bytes_per_row) >> 8);
    out[10] = uint8_t(uint16_t(row_count) & 0xFF);
    out[11] = uint8_t(uint16_t(row_count) >> 8);
    out[12] = last_byte;
    std::copy(rows.begin(), rows.end(), out.begin() + work_file_header_size);
    return out;
}

bool encode_work_file(const BitPage& page, std::vector<uint8_t>* out, std::string* error) {
    if (page.width < 1 || page.height < 1) {
        *error = "the image has no pixels";
        return false;
    }
    // Width is judged in bytes: 2400 pixels need 300 and fit, 2401 need 301. This and the height
    // check keep the int16_t casts below in range.
    if ((page.width + 7) / 8 > work_file_row_bytes_max) {
        *error = "the image is " + std::to_string(page.width) +
                 " pixels wide; a work file holds at most 2400";
        return false;
    }
    if (page.height > work_file_rows_max) {
        *error = "the image has " + std::to_string(page.height) +
                 " rows; a work file holds at most 32767";
        return false;
    }
    *out = work_file_bytes("workfile", int16_t((page.width + 7) / 8), int16_t(page.height), 1,
                           work_rows(page));
    return true;
}
