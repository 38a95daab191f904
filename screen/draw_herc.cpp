// Hercules 720 x 348 graphics: one bit per pixel, four interleaved banks of
// 0x2000 bytes on the shown page, 90 bytes per row.
#include "screen/draw.h"
#include "screen/draw_clip.h"
#include "screen/platform.h"

using namespace draw_detail;

namespace {

constexpr int herc_banks = 4;
constexpr int herc_row_bytes = 90;   // fixed, whatever the layout's width says

constexpr uint16_t mode_port = 0x3B8;
constexpr uint16_t config_port = 0x3BF;
constexpr uint16_t crtc_index_port = 0x3B4;
constexpr uint16_t crtc_data_port = 0x3B5;
constexpr uint8_t mode_graphics = 0x02;
constexpr uint8_t mode_page1 = 0x80;
constexpr uint8_t mode_video_on = 0x08;
constexpr uint8_t config_graphics_and_page1 = 0x03;
constexpr uint16_t page_words = 0x4000;   // one 32 KB page

int row_limit() { return banked_row_limit(herc_layout.height, herc_banks, herc_row_bytes); }

}  // namespace

const uint8_t herc_graphics_crtc[12] = {0x35, 0x2D, 0x2E, 0x07, 0x5B, 0x02,
                                        0x57, 0x57, 0x02, 0x03, 0x00, 0x00};

// Pixels are set for black on white, whatever the blink and intensity bits,
// and cleared for every other attribute.
void herc_fill_rect(int16_t y, int16_t rows, int16_t x, int16_t width, int16_t attribute) {
    const bool set = (attribute & 0x77) == 0x70;
    RowRange range;
    int first = 0, count = 0;
    if (!clip_rows(y, rows, row_limit(), &range) ||
        !clip_columns(x, width, herc_row_bytes * 8, &first, &count)) {
        return;
    }
    const ByteRun run = byte_run(first, count);
    BankCursor cursor(herc_layout.bank_table, herc_banks, herc_row_bytes, range.first);
    for (int r = 0; r < range.count; ++r, cursor.next_row()) {
        const uint16_t segment = cursor.segment();
        const int offset = cursor.offset;
        for_each_run_byte(run, [&](int column, uint8_t mask) {
            const uint16_t at = uint16_t(offset + column);
            const uint8_t old = peek_byte(segment, at);
            poke_byte(segment, at, set ? uint8_t(old | mask) : uint8_t(old & ~mask));
        });
    }
}

// Set bits invert their pixels. Each source byte is shifted right by x AND 7
// into 16 bits, the bits falling off its right end going to the top of the
// second byte, and XORed into two consecutive screen bytes: a row touches
// bytes_per_row + 1 bytes. Nothing is drawn when the attribute's high byte
// equals its low byte (attribute 0 draws nothing).
void herc_xor_bitmap(const uint8_t* source, int16_t y, int16_t rows, int16_t x,
                     int16_t bytes_per_row, int16_t attribute) {
    const uint16_t word = uint16_t(attribute);
    RowRange range;
    if ((word >> 8) == (word & 0xFF) || source == nullptr || bytes_per_row <= 0 ||
        !clip_rows(y, rows, row_limit(), &range)) {
        return;
    }
    const int shift = x & 7;
    const int start = x >> 3;
    const uint8_t* row = source + range.skipped * bytes_per_row;
    BankCursor cursor(herc_layout.bank_table, herc_banks, herc_row_bytes, range.first);
    for (int r = 0; r < range.count; ++r, cursor.next_row(), row += bytes_per_row) {
        const uint16_t segment = cursor.segment();
        for (int j = 0; j < bytes_per_row; ++j) {
            const uint16_t rotated = uint16_t((row[j] << 8) >> shift);
            const uint8_t parts[2] = {uint8_t(rotated >> 8), uint8_t(rotated)};
            for (int k = 0; k < 2; ++k) {
                // The byte past the row's end would be the first of the row
                // four rows down; it is left alone.
                const int c = start + j + k;
                if (parts[k] != 0 && c >= 0 && c < herc_row_bytes) {
                    const uint16_t at = uint16_t(cursor.offset + c);
                    poke_byte(segment, at, uint8_t(peek_byte(segment, at) ^ parts[k]));
                }
            }
        }
    }
}

void herc_load_crtc(uint8_t mode_byte, const uint8_t* table, uint16_t segment,
                    uint16_t fill_word, uint16_t count) {
    out_byte(mode_port, mode_byte);   // display off while programming
    for (uint8_t i = 0; i < 12; ++i) {
        out_byte(crtc_index_port, i);
        out_byte(crtc_data_port, table[i]);
    }
    // One page is 32 KB; a larger count would run past the card's memory.
    if (count > page_words) {
        count = page_words;
    }
    for (uint16_t i = 0; i < count; ++i) {
        poke_byte(segment, uint16_t(2 * i), uint8_t(fill_word & 0xFF));
        poke_byte(segment, uint16_t(2 * i + 1), uint8_t(fill_word >> 8));
    }
    out_byte(mode_port, uint8_t(mode_byte + mode_video_on));
}

void herc_graphics_on(int page) {
    set_video_mode(6);
    out_byte(config_port, config_graphics_and_page1);
    if (page == 1) {
        herc_load_crtc(mode_graphics | mode_page1, herc_graphics_crtc, 0xB800, 0, page_words);
    } else {
        herc_load_crtc(mode_graphics, herc_graphics_crtc, 0xB000, 0, page_words);
    }
}
