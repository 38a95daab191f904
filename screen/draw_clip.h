// Helpers the drawing routines share: which rows of a rectangle lie on the
// screen, how far the layout's memory reaches, and the masked byte run of a
// fill.
#pragma once

#include <algorithm>
#include <cstdint>

namespace draw_detail {

// The rows of a rectangle that are drawn: every routine draws the first row
// and goes on while the remaining count is positive, so rows of 0 or less
// draw one row. Rows above 0 or from limit on are left out; skipped counts
// the rows left out at the top, so a bitmap's source can step past them.
struct RowRange {
    int first;
    int skipped;
    int count;
};

inline bool clip_rows(int y, int rows, int limit, RowRange* range) {
    int count = rows > 0 ? rows : 1;
    int skipped = 0;
    if (y < 0) {
        skipped = -y;
        count -= skipped;
        y = 0;
    }
    if (y + count > limit) {
        count = limit - y;
    }
    if (count <= 0) {
        return false;
    }
    *range = RowRange{y, skipped, count};
    return true;
}

// Rows that fit in interleaved banks of 0x2000 bytes each: a taller layout
// record would address past the bank into the next one.
inline int banked_row_limit(int height, int bank_count, int row_bytes) {
    if (row_bytes <= 0) {
        return 0;
    }
    return std::min(height, bank_count * (0x2000 / row_bytes));
}

// Rows that fit in the 64 KB graphics window at 0xA000 from the layout's
// segment on: a page base or size that reaches past 0xAFFFF would otherwise
// write into the monochrome and text memory above it.
inline int window_row_limit(int height, uint16_t segment, int row_bytes) {
    if (row_bytes <= 0 || segment < 0xA000 || segment >= 0xB000) {
        return 0;
    }
    const int window_bytes = 0x10000 - (segment - 0xA000) * 16;
    return std::min(height, window_bytes / row_bytes);
}

// The bytes a fill changes in one row, found once per call. The run covers
// bits first_bit .. first_bit + bits - 1 of the row (bits per pixel already
// applied): the first byte under left_mask, middle whole bytes after it, and
// the byte after those under right_mask (0: unchanged). A run inside one
// byte has middle = -1 and its mask in left_mask.
struct ByteRun {
    int first_byte;
    uint8_t left_mask;
    int middle;
    uint8_t right_mask;
};

inline ByteRun byte_run(int first_bit, int bits) {
    const int b = first_bit & 7;
    const int end = b + bits;
    const uint8_t left = uint8_t(0xFF >> b);
    const uint8_t right = uint8_t(~(0xFF >> (end & 7)));
    const int n = end >> 3;
    if (n == 0) {
        return ByteRun{first_bit >> 3, uint8_t(left & right), -1, 0};
    }
    return ByteRun{first_bit >> 3, left, n - 1, right};
}

// Calls change(byte_in_row, mask) for each byte of the run, left to right.
template <class Change>
inline void for_each_run_byte(const ByteRun& run, Change&& change) {
    int column = run.first_byte;
    change(column++, run.left_mask);
    if (run.middle < 0) {
        return;
    }
    for (int i = 0; i < run.middle; ++i) {
        change(column++, uint8_t(0xFF));
    }
    if (run.right_mask != 0) {
        change(column, run.right_mask);
    }
}

// The pixel columns x .. x + width - 1 clipped to 0 .. screen_width - 1.
// False when nothing is left (a width of 0 or less changes nothing).
inline bool clip_columns(int x, int width, int screen_width, int* first, int* count) {
    const int from = std::max(x, 0);
    const int to = std::min(x + width, screen_width);
    if (width <= 0 || to <= from) {
        return false;
    }
    *first = from;
    *count = to - from;
    return true;
}

// Moving down one row in a layout of interleaved banks: the next bank, and
// one row of bytes further on after the last bank.
struct BankCursor {
    const uint16_t* banks;
    int bank_count;
    int row_bytes;
    int bank;
    int offset;

    BankCursor(const uint16_t* table, int count, int bytes, int y)
        : banks(table), bank_count(count), row_bytes(bytes), bank(y % count),
          offset((y / count) * bytes) {}
    uint16_t segment() const { return banks[bank]; }
    void next_row() {
        if (++bank == bank_count) {
            bank = 0;
            offset += row_bytes;
        }
    }
};

}  // namespace draw_detail
