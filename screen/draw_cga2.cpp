// CGA 640 x 200 in two colours: one bit per pixel, even rows in the bank at
// 0xB800 and odd rows in the bank at 0xBA00, width / 8 bytes per row.
#include "screen/draw.h"
#include "screen/draw_clip.h"
#include "screen/platform.h"

using namespace draw_detail;

namespace {

constexpr int cga_banks = 2;

int row_bytes() { return cga2_layout.width / 8; }

int row_limit() { return banked_row_limit(cga2_layout.height, cga_banks, row_bytes()); }

}  // namespace

// Background bit 4 set: all pixels on; otherwise all off.
void cga2_fill_rect(int16_t y, int16_t rows, int16_t x, int16_t width, int16_t attribute) {
    const uint8_t pattern = (attribute & 0x10) ? 0xFF : 0x00;
    RowRange range;
    int first = 0, count = 0;
    if (!clip_rows(y, rows, row_limit(), &range) ||
        !clip_columns(x, width, row_bytes() * 8, &first, &count)) {
        return;
    }
    const ByteRun run = byte_run(first, count);
    BankCursor cursor(cga2_layout.bank_table, cga_banks, row_bytes(), range.first);
    for (int r = 0; r < range.count; ++r, cursor.next_row()) {
        const uint16_t segment = cursor.segment();
        const int offset = cursor.offset;
        for_each_run_byte(run, [&](int column, uint8_t mask) {
            const uint16_t at = uint16_t(offset + column);
            const uint8_t old = peek_byte(segment, at);
            poke_byte(segment, at, uint8_t((old & ~mask) | (pattern & mask)));
        });
    }
}

// Set bits invert their pixels. Each screen byte is the current source byte
// with the previous one of the row in front of it, shifted right by x AND 7;
// exactly bytes_per_row screen bytes are written per row, so source bits
// shifted past the last of them are not drawn.
void cga2_xor_bitmap(const uint8_t* source, int16_t y, int16_t rows, int16_t x,
                     int16_t bytes_per_row, int16_t attribute) {
    (void)attribute;   // one plane: the pixel is inverted whatever the colour
    RowRange range;
    if (source == nullptr || bytes_per_row <= 0 || !clip_rows(y, rows, row_limit(), &range)) {
        return;
    }
    const int shift = x & 7;
    const int start = x >> 3;
    const int limit = row_bytes();
    const uint8_t* row = source + range.skipped * bytes_per_row;
    BankCursor cursor(cga2_layout.bank_table, cga_banks, limit, range.first);
    for (int r = 0; r < range.count; ++r, cursor.next_row(), row += bytes_per_row) {
        const uint16_t segment = cursor.segment();
        unsigned previous = 0;
        for (int j = 0; j < bytes_per_row; ++j) {
            const unsigned current = row[j];
            const uint8_t shifted = uint8_t(((previous << 8) | current) >> shift);
            previous = current;
            const int c = start + j;
            if (shifted != 0 && c >= 0 && c < limit) {
                const uint16_t at = uint16_t(cursor.offset + c);
                poke_byte(segment, at, uint8_t(peek_byte(segment, at) ^ shifted));
            }
        }
    }
}
