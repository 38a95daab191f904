// Video BIOS services, the BIOS data area readers, direct memory and port
// access, and the text cell writers.
#include "pc/machine.h"
#include "screen/platform.h"

namespace {

constexpr int text_rows = 25;
constexpr int text_columns = 80;

// The segment the cell writers address; the display selection sets it
// when a text screen is chosen.
struct TextScreen {
    uint16_t segment;
};
TextScreen text_screen{0xB800};

uint16_t cell_offset(int row, int col) { return uint16_t((row * text_columns + col) * 2); }

}  // namespace

void platform_reset() { text_screen.segment = 0xB800; }

// ---- Video BIOS ----------------------------------------------------------

void set_video_mode(uint8_t mode) { pc::bios_set_mode(mode); }

uint8_t get_video_mode() { return pc::bios_get_mode(); }

int vga_present() { return pc::bios_display_combination() ? 1 : 0; }

void set_palette_register(uint8_t index, uint8_t value) {
    pc::bios_set_palette_register(index, value);
}

void set_dac_block(const uint8_t* table, unsigned count) {
    pc::bios_set_dac_block(0, count, table);
}

uint8_t active_page() { return peek_byte(0x40, 0x62); }

uint16_t crtc_port() { return uint16_t(peek_byte(0x40, 0x63) | (peek_byte(0x40, 0x64) << 8)); }

// Stored as offset then segment, so the little-endian 32-bit value reads as
// segment:offset.
uint32_t ega_save_table() {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | peek_byte(0x40, uint16_t(0xA8 + i));
    }
    return value;
}

// ---- Direct access -------------------------------------------------------

uint8_t peek_byte(uint16_t segment, uint16_t offset) {
    return pc::mem_read(pc::linear(segment, offset));
}

void poke_byte(uint16_t segment, uint16_t offset, uint8_t value) {
    pc::mem_write(pc::linear(segment, offset), value);
}

namespace {

// A run whose offsets stay within the segment is one run of the bus; one
// that wraps round the segment's end is taken a byte at a time.
bool run_within_segment(uint16_t offset, uint16_t stride, unsigned count) {
    return count == 0 || uint32_t(offset) + uint64_t(count - 1) * stride <= 0xFFFF;
}

}  // namespace

void poke_bytes(uint16_t segment, uint16_t offset, uint16_t stride, uint8_t value, unsigned count) {
    if (run_within_segment(offset, stride, count)) {
        pc::mem_write_run(pc::linear(segment, offset), stride, value, count);
        return;
    }
    for (unsigned i = 0; i < count; ++i, offset = uint16_t(offset + stride))
        poke_byte(segment, offset, value);
}

void repoke_bytes(uint16_t segment, uint16_t offset, uint16_t stride, unsigned count) {
    if (run_within_segment(offset, stride, count)) {
        pc::mem_rewrite_run(pc::linear(segment, offset), stride, count);
        return;
    }
    for (unsigned i = 0; i < count; ++i, offset = uint16_t(offset + stride))
        poke_byte(segment, offset, peek_byte(segment, offset));
}

void out_word_repoke_bytes(uint16_t port, const uint16_t* words, uint16_t segment, uint16_t offset,
                           uint16_t stride, unsigned count) {
    if (run_within_segment(offset, stride, count)) {
        pc::port_rewrite_run(port, words, pc::linear(segment, offset), stride, count);
        return;
    }
    for (unsigned i = 0; i < count; ++i, offset = uint16_t(offset + stride)) {
        out_word(port, words[i]);
        poke_byte(segment, offset, peek_byte(segment, offset));
    }
}

uint8_t in_byte(uint16_t port) { return pc::port_in(port); }

void out_byte(uint16_t port, uint8_t value) { pc::port_out(port, value); }

void out_word(uint16_t port, uint16_t value) { pc::port_out16(port, value); }

// ---- Text cells ----------------------------------------------------------

void set_text_segment(uint16_t segment) { text_screen.segment = segment; }

uint16_t text_segment() { return text_screen.segment; }

// The rectangle is clipped to the bottom and right edges of the 80 x 25
// screen. A rectangle that starts off the screen, or has no rows or columns,
// copies nothing: otherwise cells would land outside the text page.
int write_cells(const uint8_t* buffer, int row, int rows, int col, int cols) {
    if (buffer == nullptr || row < 0 || row >= text_rows || col < 0 || col >= text_columns ||
        rows <= 0 || cols <= 0) {
        return 0;
    }
    if (row + rows > text_rows) {
        rows = text_rows - row;
    }
    if (col + cols > text_columns) {
        cols = text_columns - col;
    }
    const uint16_t segment = text_screen.segment;
    int copied = 0;
    for (int r = 0; r < rows; ++r) {
        uint16_t offset = cell_offset(row + r, col);
        for (int c = 0; c < cols; ++c) {
            poke_byte(segment, offset++, *buffer++);
            poke_byte(segment, offset++, *buffer++);
        }
        copied += cols;
    }
    return copied;
}

// Callers clip to the row before calling; text running past column 79
// continues on the next row as in video memory. Cells past the last one of
// the screen are not written, so nothing lands outside the text page.
void write_text(const char* text, int row, int col, int length, uint8_t attribute) {
    if (text == nullptr || row < 0 || col < 0 || length <= 0) {
        return;
    }
    int cell = row * text_columns + col;
    const int end = text_rows * text_columns;
    const uint16_t segment = text_screen.segment;
    for (int i = 0; i < length && cell < end; ++i, ++cell) {
        const uint16_t offset = uint16_t(cell * 2);
        poke_byte(segment, offset, uint8_t(text[i]));
        poke_byte(segment, uint16_t(offset + 1), attribute);
    }
}
