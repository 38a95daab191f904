#include "pageviewer/work_header.h"

#include <cstring>

const char work_tag[work_tag_length + 1] = "workfile";

int read_work_header(int file, int16_t* bytes_per_row, int16_t* row_count, int16_t* last_byte,
                     work_read_routine read) {
    uint8_t tag[work_tag_length] = {};
    uint8_t numbers[5] = {};
    const int tag_read = read(file, tag, work_tag_length);
    int got = read(file, numbers, 2);
    got += read(file, numbers + 2, 2);
    got += read(file, numbers + 4, 1);
    *bytes_per_row = int16_t(numbers[0] | numbers[1] << 8);
    *row_count = int16_t(numbers[2] | numbers[3] << 8);
    *last_byte = numbers[4];
    // A negative row count is refused as well: the viewer lays out and paints
    // the image by its rows, and a negative count would make it paint lines
    // above the view for tens of thousands of passes.
    return tag_read == work_tag_length && std::memcmp(tag, work_tag, work_tag_length) == 0 &&
           *bytes_per_row >= 1 && *bytes_per_row <= work_row_bytes_max && *row_count >= 0 &&
           *last_byte <= work_last_byte_max && got == 5;
}

int work_header_size() {
    return work_header_bytes;
}
