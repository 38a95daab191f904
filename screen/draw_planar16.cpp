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
    // Each byte drawn programs its bit mask, then the latch read and the
    // write. Bytes that follow each other on the screen are drawn in one
    // call: along a row, or down the screen for a bitmap one byte wide (a
    // column of a turned view, a scroll bar).
    const int step = bytes_per_row == 1 ? stride : 1;
    uint16_t words[run_words_max];
    int run_offset = 0, run_count = 0;
    auto draw_run = [&] {
        if (run_count == 0) return;
        out_word_repoke_bytes(graphics_port, words, segment, uint16_t(run_offset), uint16_t(step),
                              unsigned(run_count));
        run_count = 0;
    };
    // The source bytes whose screen bytes lie on the row; the byte before
    // the first of them still shifts its bits in.
    const int first = start < 0 ? -start : 0;
    const int last = std::min<int>(bytes_per_row, stride - start);
    int offset = range.first * stride + start;
    for (int r = 0; r < range.count; ++r, offset += stride, row += bytes_per_row) {
        unsigned previous = first > 0 && first < last ? row[first - 1] : 0;
        for (int j = first; j < last; ++j) {
            const unsigned current = row[j];
            const uint8_t shifted = uint8_t(((previous << 8) | current) >> shift);
            previous = current;
            // A bit mask of 0 keeps every pixel of the byte as it is.
            if (shifted == 0) {
                draw_run();
                continue;
            }
            if (run_count == 0) run_offset = offset + j;
            words[run_count++] = uint16_t((shifted << 8) | 8);
            if (run_count == run_words_max) draw_run();
        }
        // A row's bytes and the next row's are not side by side on the
        // screen, except down a bitmap one byte wide.
        if (step == 1) draw_run();
    }
    draw_run();
    restore_graphics_controller();
}
