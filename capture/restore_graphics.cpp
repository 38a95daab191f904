// Graphics restore: blocks of plane rows from the capture into the scratch
// row buffer, each block drawn as a strip of whole screen rows through the
// display state's drawing slots, so one procedure serves every memory layout.
#include "capture/capture_reader.h"
#include "capture/capture_reader_state.h"
#include "capture/capture_restore.h"
#include "capture/capture_state.h"
#include "screen/display.h"
#include "screen/message.h"
#include "screen/scratch.h"

#include <cstring>

namespace {

// fill_rect takes its colour from the background half: colour 0.
constexpr int16_t clear_attribute = 7;
// Plane p is XORed in with attribute 1 << p, its colour bit; an attribute
// byte has room for 8 planes.
constexpr int planes_max = 8;

int bytes_for_row(int width) {
    return (width + 7) / 8;
}

// Clears rows screen rows from y to colour 0, then XORs in each row's plane
// rows, which lie in the buffer row by row, plane 0 first.
void draw_strip(const uint8_t* buffer, int y, int rows, int width, int bytes_per_row, int planes) {
    display.fill_rect(int16_t(y), int16_t(rows), 0, int16_t(width), clear_attribute);
    const uint8_t* plane_row = buffer;
    for (int i = 0; i < rows; ++i) {
        for (int p = 0; p < planes; ++p) {
            display.xor_bitmap(plane_row, int16_t(y + i), 1, 0, int16_t(bytes_per_row),
                               int16_t(1 << p));
            plane_row += bytes_per_row;
        }
    }
}

} // namespace

int restore_block_records(int width, int bits_per_pixel) {
    const int bytes_per_row = bytes_for_row(width);
    if (bytes_per_row < 1 || bits_per_pixel < 1) {
        return 0;
    }
    int records = scratch_row_size / bytes_per_row;
    records &= ~7;
    records = records / bits_per_pixel * bits_per_pixel;
    if (records < bits_per_pixel) {
        records = bits_per_pixel;
    }
    return records;
}

bool restore_graphics_screen() {
    const int width = capture_state.width;
    const int height = capture_state.height;
    const int planes = capture_state.bits_per_pixel;
    // A capture without pixels or planes has no block size; one with more
    // planes than an attribute has bits cannot be drawn plane by plane.
    if (width < 1 || planes < 1 || planes > planes_max) {
        return false;
    }
    const int bytes_per_row = bytes_for_row(width);
    const int records = restore_block_records(width, planes);
    if (bytes_per_row * records > scratch_row_size) {
        message_wait("it's too big", "");
        return false;
    }
    if (display.fill_rect == nullptr || display.xor_bitmap == nullptr) {
        return false;
    }

    RowBlock block{0, 0, 0, scratch_row};
    int y = 0;
    while (y < height) {
        // The last block asks only for the rows the capture still has, so
        // records past its height are never drawn below it.
        int wanted = (height - y) * planes;
        if (wanted > records) {
            wanted = records;
        }
        // A row record narrower than the capture fills only part of its row,
        // and a width that is no multiple of 8 is delivered by ORing bits:
        // either way the rest must be 0, not what the last block left.
        std::memset(scratch_row, 0, size_t(bytes_per_row * wanted));
        read_capture_rows(&block, width, wanted);
        // The planes of an incomplete last screen row are dropped.
        const int rows = block.row_count / planes;
        if (rows > 0) {
            draw_strip(scratch_row, y, rows, width, bytes_per_row, planes);
        }
        y += rows;
        // A short block means the rows ran out before the capture's height:
        // what follows a bad or reserved record is not read as more rows,
        // as its planes would no longer line up with the screen rows.
        if (block.row_count < wanted) {
            return false;
        }
    }
    return true;
}
