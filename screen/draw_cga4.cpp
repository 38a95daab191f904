// CGA 320 x 200 in four colours: two bits per pixel, even rows in the bank at
// 0xB800 and odd rows in the bank at 0xBA00, width / 4 bytes per row.
#include "screen/draw.h"
#include "screen/draw_clip.h"
#include "screen/platform.h"

using namespace draw_detail;

namespace {

constexpr int cga_banks = 2;

// Every set bit of a byte widened to the pair 11, every clear bit to 00,
// leftmost bit in the top pair.
struct WidenTable {
    uint16_t pairs[256];
    constexpr WidenTable() : pairs() {
        for (int byte = 0; byte < 256; ++byte) {
            uint16_t wide = 0;
            for (int bit = 0; bit < 8; ++bit) {
                if (byte & (1 << bit)) {
                    wide = uint16_t(wide | (3 << (2 * bit)));
                }
            }
            pairs[byte] = wide;
        }
    }
};
constexpr WidenTable widen;

int row_bytes() { return cga4_layout.width / 4; }

int row_limit() { return banked_row_limit(cga4_layout.height, cga_banks, row_bytes()); }

}  // namespace

// Fills with the low two bits of the background colour in every pixel.
void cga4_fill_rect(int16_t y, int16_t rows, int16_t x, int16_t width, int16_t attribute) {
    const uint8_t pattern =
        uint8_t(((attribute & 0x20) ? 0xAA : 0) | ((attribute & 0x10) ? 0x55 : 0));
    RowRange range;
    int first = 0, count = 0;
    if (!clip_rows(y, rows, row_limit(), &range) ||
        !clip_columns(x, width, row_bytes() * 4, &first, &count)) {
        return;
    }
    const ByteRun run = byte_run(2 * first, 2 * count);
    BankCursor cursor(cga4_layout.bank_table, cga_banks, row_bytes(), range.first);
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

// The source row is shifted right by x AND 3 pixels, each shifted byte is
// widened to 16 bits (the XOR value for a set bit, 00 for a clear one) and
// XORed into two screen bytes: 2 x bytes_per_row bytes per row. Source bits
// shifted past the last of them are not drawn.
void cga4_xor_bitmap(const uint8_t* source, int16_t y, int16_t rows, int16_t x,
                     int16_t bytes_per_row, int16_t attribute) {
    const int xor_value = (attribute & 3) ^ ((attribute >> 4) & 3);
    const uint16_t colour = uint16_t(0x5555 * xor_value);
    RowRange range;
    if (source == nullptr || bytes_per_row <= 0 || !clip_rows(y, rows, row_limit(), &range)) {
        return;
    }
    const int shift = x & 3;
    const int start = x >> 2;   // floor, so a negative x still lands bits on their pixels
    const int limit = row_bytes();
    const uint8_t* row = source + range.skipped * bytes_per_row;
    BankCursor cursor(cga4_layout.bank_table, cga_banks, limit, range.first);
    for (int r = 0; r < range.count; ++r, cursor.next_row(), row += bytes_per_row) {
        const uint16_t segment = cursor.segment();
        unsigned previous = 0;
        for (int j = 0; j < bytes_per_row; ++j) {
            const unsigned current = row[j];
            const uint8_t shifted = uint8_t(((previous << 8) | current) >> shift);
            previous = current;
            const uint16_t wide = uint16_t(widen.pairs[shifted] & colour);
            const int column = start + 2 * j;
            const uint8_t parts[2] = {uint8_t(wide >> 8), uint8_t(wide)};
            for (int k = 0; k < 2; ++k) {
                const int c = column + k;
                if (parts[k] != 0 && c >= 0 && c < limit) {
                    const uint16_t at = uint16_t(cursor.offset + c);
                    poke_byte(segment, at, uint8_t(peek_byte(segment, at) ^ parts[k]));
                }
            }
        }
    }
}
