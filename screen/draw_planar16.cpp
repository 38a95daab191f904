// EGA/VGA 16-colour planar modes: four planes at one segment, width / 8
// bytes per row, written through the sequencer and the graphics controller.
//
// GC 0 set/reset:        . . . . c c c c   colour written to each plane
// GC 1 enable set/reset: . . . . e e e e   planes taking the set/reset colour
// GC 3 data rotate:      . . . f f r r r   f = function: 0 replace, 3 XOR
// GC 5 mode:             . . . . . . w w   w = write mode 0..2
// GC 8 bit mask:         m m m m m m m m   bits the write may change
#include <algorithm>

#include "screen/draw.h"
#include "screen/draw_clip.h"
#include "screen/platform.h"

using namespace draw_detail;

namespace {

constexpr uint16_t sequencer_port = 0x3C4;
constexpr uint16_t graphics_port = 0x3CE;
// The bytes drawn in one call at most.
constexpr int run_words_max = 128;

void graphics_register(uint8_t index, uint8_t value) {
    out_word(graphics_port, uint16_t((value << 8) | index));
}

// Back to write mode 0, replace, set/reset disabled and every bit writable,
// which the rest of the system and the BIOS expect between calls.
void restore_graphics_controller() {
    graphics_register(0, 0xFF);
    graphics_register(8, 0xFF);
    graphics_register(5, 0);
    graphics_register(3, 0);
    graphics_register(1, 0);
}

// Each read loads the four latches; the write then stores the set/reset
// colour (through the function) where the bit mask allows and the latched
// bytes elsewhere. count bytes from offset on, stride apart, in one call.
void latch_writes(uint16_t segment, int offset, int stride, int count) {
    repoke_bytes(segment, uint16_t(offset), uint16_t(stride), unsigned(count));
}

// The XOR's drawing: each byte drawn programs its bit mask (the screen
// byte of the shifted source), then the latch read and the write; a byte
// whose mask would be 0 is left alone. Bytes that follow each other on the
// screen go to the bus in one call, words holding their bit masks (the
// counts and places are kept in locals, so that the loops keep them in
// registers).
void xor_run(uint16_t segment, const uint16_t* words, int offset, int step, int count) {
    out_word_repoke_bytes(graphics_port, words, segment, uint16_t(offset), uint16_t(step),
                          unsigned(count));
}

uint16_t mask_word(uint8_t mask) {
    return uint16_t((mask << 8) | 8);
}

// A bitmap one byte wide: its rows' bytes lie one below the other, so a run
// goes on down the screen.
void xor_column(const uint8_t* source, int rows, uint16_t segment, int offset, int stride,
                int shift) {
    uint16_t words[run_words_max];
    int count = 0, run_offset = 0;
    for (int r = 0; r < rows; ++r, offset += stride) {
        const uint8_t mask = uint8_t(source[r] >> shift);
        if (mask == 0) {
            if (count > 0) xor_run(segment, words, run_offset, stride, count);
            count = 0;
            continue;
        }
        if (count == 0) run_offset = offset;
        words[count++] = mask_word(mask);
        if (count == run_words_max) {
            xor_run(segment, words, run_offset, stride, count);
            count = 0;
        }
    }
    if (count > 0) xor_run(segment, words, run_offset, stride, count);
}

// Wider bitmaps, row by row: exactly bytes_per_row screen bytes a row from
// the byte of pixel x (offset: of the first row), those off the screen left
// out; each is the source byte with the one before it in front, shifted.
void xor_rows(const uint8_t* source, int rows, int bytes_per_row, uint16_t segment, int offset,
              int stride, int start, int shift) {
    const int first = start < 0 ? -start : 0;
    const int last = std::min(bytes_per_row, stride - start);
    if (first >= last) return;
    uint16_t words[run_words_max];
    for (int r = 0; r < rows; ++r, offset += stride, source += bytes_per_row) {
        int count = 0, run_offset = 0;
        unsigned previous = first > 0 ? source[first - 1] : 0;
        for (int j = first; j < last; ++j) {
            const unsigned current = source[j];
            const uint8_t mask = uint8_t(((previous << 8) | current) >> shift);
            previous = current;
            if (mask == 0) {
                if (count > 0) xor_run(segment, words, run_offset, 1, count);
                count = 0;
                continue;
            }
            if (count == 0) run_offset = offset + j;
            words[count++] = mask_word(mask);
            if (count == run_words_max) {
                xor_run(segment, words, run_offset, 1, count);
                count = 0;
            }
        }
        // The next row's bytes are not beside these.
        if (count > 0) xor_run(segment, words, run_offset, 1, count);
    }
}

int row_bytes() { return planar16_layout.width / 8; }

int row_limit() {
    return window_row_limit(planar16_layout.height, planar16_layout.segment, row_bytes());
}

}  // namespace

void planar16_fill_rect(int16_t y, int16_t rows, int16_t x, int16_t width, int16_t attribute) {
    const uint8_t colour = uint8_t((attribute >> 4) & 0x0F);
    RowRange range;
    int first = 0, count = 0;
    if (!clip_rows(y, rows, row_limit(), &range) ||
        !clip_columns(x, width, row_bytes() * 8, &first, &count)) {
        return;
    }
    const uint16_t segment = planar16_layout.segment;
    const int stride = row_bytes();
    const ByteRun run = byte_run(first, count);

    out_word(sequencer_port, 0x0F02);   // map mask: all four planes
    graphics_register(0, colour);
    graphics_register(5, 0);
    graphics_register(3, 0);
    graphics_register(1, 0x0F);
    // The bit mask is programmed only when it changes, so the whole bytes
    // in the middle of a run cost no port writes.
    int bit_mask = -1;
    auto change = [&](int offset, uint8_t mask, int count) {
        if (mask != bit_mask) {
            graphics_register(8, mask);
            bit_mask = mask;
        }
        // A byte filled whole takes the set/reset colour in every bit,
        // whatever the latches hold, so it needs no latch read; the whole
        // bytes of a row are stored in one repeated store.
        if (mask == 0xFF) {
            poke_bytes(segment, uint16_t(offset), 1, 0, unsigned(count));
        } else {
            latch_writes(segment, offset, 1, count);
        }
    };
    int offset = range.first * stride;
    for (int r = 0; r < range.count; ++r, offset += stride) {
        // The bytes of the run left to right: the first (with the whole
        // bytes after it when it is whole itself), the whole bytes, the last.
        const int first_byte = offset + run.first_byte;
        const int whole = run.middle < 0 ? 0 : run.middle;
        if (run.left_mask == 0xFF) {
            change(first_byte, 0xFF, 1 + whole);
        } else {
            change(first_byte, run.left_mask, 1);
            if (whole > 0) change(first_byte + 1, 0xFF, whole);
        }
        if (run.middle >= 0 && run.right_mask != 0) {
            change(first_byte + 1 + whole, run.right_mask, 1);
        }
    }
    restore_graphics_controller();
}

// Set bits XOR their pixels with foreground XOR background, so a glyph
// drawn over a cell filled with the same attribute comes out in the
// foreground colour. Each screen byte is the current source byte with the
// previous one of the row in front of it, shifted right by x AND 7, and
// serves as the bit mask; exactly bytes_per_row screen bytes are drawn per
// row, so source bits shifted past the last of them are not drawn. A byte
// whose mask is 0 would be written back as it was, and is left alone. The
// map mask is left as the fill set it.
void planar16_xor_bitmap(const uint8_t* source, int16_t y, int16_t rows, int16_t x,
                         int16_t bytes_per_row, int16_t attribute) {
    const uint8_t xor_value = uint8_t((attribute & 0x0F) ^ ((attribute >> 4) & 0x0F));
    RowRange range;
    if (source == nullptr || bytes_per_row <= 0 || !clip_rows(y, rows, row_limit(), &range)) {
        return;
    }
    const uint16_t segment = planar16_layout.segment;
    const int stride = row_bytes();
    const int shift = x & 7;
    const int start = x >> 3;

    graphics_register(0, xor_value);
    graphics_register(5, 0);
    graphics_register(3, 0x18);   // XOR with the latches
    graphics_register(1, 0x0F);
    const uint8_t* row = source + range.skipped * bytes_per_row;
    const int offset = range.first * stride + start;
    if (bytes_per_row == 1) {
        if (start >= 0 && start < stride)
            xor_column(row, range.count, segment, offset, stride, shift);
    } else {
        xor_rows(row, range.count, bytes_per_row, segment, offset, stride, start, shift);
    }
    restore_graphics_controller();
}
