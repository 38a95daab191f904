// Console output, hotkey's BIOS cursor and character services, and starting
// and ending programs.
#include <string>
#include <vector>

#include "pc/machine.h"
#include "screen/platform.h"

void console_putc(char ch) { pc::dos_putc(uint8_t(ch)); }

// The cursor services work on the active page, which the mode query reports.
void save_cursor(uint16_t* shape, uint16_t* position) {
    const uint8_t page = active_page();
    pc::bios_get_cursor(page, shape, position);
}

void restore_cursor(uint16_t shape, uint16_t position) {
    const uint8_t page = active_page();
    pc::bios_set_cursor_shape(shape);
    pc::bios_set_cursor_position(page, uint8_t(position >> 8), uint8_t(position & 0xFF));
}

// Start line 0x30 lies past every character cell, which switches the cursor
// off.
void cursor_shape(int hidden, int start, int end) {
    if (hidden != 0) {
        pc::bios_set_cursor_shape(0x3000);
        return;
    }
    pc::bios_set_cursor_shape(uint16_t(((start & 0x1F) << 8) | (end & 0x1F)));
}

// One character at a time through the BIOS: the cursor is moved to each cell
// and the character written there, so it is left on the last one.
void write_text_bios(const char* text, int row, int col, int length, uint8_t attribute) {
    if (text == nullptr) {
        return;
    }
    for (int i = 0; i < length; ++i) {
        pc::bios_set_cursor_position(0, uint8_t(row), uint8_t(col + i));
        pc::bios_write_char_attr(0, uint8_t(text[i]), attribute, 1);
    }
}

int spawn_program(const char* path, const char* const* args) {
    if (path == nullptr) {
        return -1;
    }
    std::vector<std::string> list;
    for (const char* const* arg = args; arg != nullptr && *arg != nullptr; ++arg) {
        list.emplace_back(*arg);
    }
    return pc::dos_exec(path, list);
}

void end_program(int code) { pc::program_exit(code); }
