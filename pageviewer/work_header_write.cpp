/*
 * Builds the header from single bytes, so neither the host's byte order nor struct padding shapes
 * it.
 */
#include "pageviewer/work_header_write.h"

#include "pageviewer/work_header.h"

int write_work_header(int file, int16_t bytes_per_row, int16_t row_count, uint8_t last_byte,
                      work_write_routine write) {
    const uint8_t rows[2] = {uint8_t(bytes_per_row), uint8_t(uint16_t(bytes_per_row) >> 8)};
    const uint8_t count[2] = {uint8_t(row_count), uint8_t(uint16_t(row_count) >> 8)};
    int whole = write(file, work_tag, work_tag_length) == work_tag_length;
    // &= does not short-circuit, so the later writes are still made after a short one.
    whole &= write(file, rows, 2) == 2;
    whole &= write(file, count, 2) == 2;
    whole &= write(file, &last_byte, 1) == 1;
    return whole;
}
