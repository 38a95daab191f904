// The hot-key setup program: one screen with the title, the instructions, the
// explanations and the menu; after the dialogue the screen is cleared and one
// line says which hot key is set.
#include "hotkey/hotkey.h"

#include <unistd.h>

#include "hotkey/hotkey_config.h"
#include "hotkey/hotkey_config_state.h"
#include "hotkey/hotkey_menu.h"
#include "hotkey/hotkey_menu_state.h"
#include "screen/display.h"
#include "screen/format.h"
#include "screen/platform.h"
#include "screen/window.h"

namespace {

constexpr int screen_columns = 80;

constexpr char title[] = "SCREEN CAPTURE - Hot Key Setup for TORVIK.EXE";
constexpr uint8_t title_attr = 0x20;
constexpr uint8_t text_attr = 0x0A; // light green on black
constexpr uint8_t screen_attr = 0x07;
constexpr uint8_t failure_attr = 0x0C; // light red on black

constexpr const char* instruction_lines[] = {
    "Use up and down arrows to select hot key.",
    "Press Carriage return to select,",
    "Esc to cancel",
};
constexpr int instruction_row = 5;
constexpr int instruction_col = 38;

constexpr const char* explanation_lines[] = {
    "Use this program to set the hot key for the Screen Capture utility.",
    "  ",
    "The HotKey config file is written to the current directory",
    "... or to the environment directory specified by PIKT",
    "    (ie SET PIKT=C:\\directory\\\")",
    " ",
    "You must re-run Capture to load the new HotKey.",
};
constexpr int explanation_row = 13;
constexpr int explanation_col = 10;

constexpr int menu_top = 4;
constexpr int menu_left = 5;
constexpr int menu_width = 28;
constexpr int result_row = 23;

int text_length(const char* s) {
    int n = 0;
    while (s[n] != 0) {
        ++n;
    }
    return n;
}

void put_line(const char* text, int row, int col, uint8_t attribute) {
    put_text(text, row, col, text_length(text), attribute);
}

void clear_screen() {
    window_rect whole;
    window_set(&whole, 0, 0, 25, screen_columns);
    window_clear(&whole, screen_attr);
}

void draw_screen() {
    // The clear comes first because it covers all 25 rows and would wipe whatever had been drawn
    // before it.
    clear_screen();
    window_rect top;
    window_set(&top, 0, 0, 1, screen_columns);
    window_clear(&top, title_attr);
    // Centred by halving what the text leaves free: the title has 45 characters, so it starts at
    // column (80 - 45) / 2 = 17.
    put_line(title, 0, (screen_columns - text_length(title)) / 2, title_attr);
    int row = instruction_row;
    for (const char* line : instruction_lines) {
        put_line(line, row++, instruction_col, text_attr);
    }
    row = explanation_row;
    for (const char* line : explanation_lines) {
        put_line(line, row++, explanation_col, text_attr);
    }
}

void show_result(int index) {
    // The failure is looked at first: after a failed write the chosen index is not what the file
    // holds, so it must not be announced as set.
    if (hotkey_state.write_failed) {
        put_line("Cannot write to HOTKEY.CNF.  Hotkey is not changed.", result_row, 0,
                 failure_attr);
        return;
    }
    // One full row of 80 characters and the terminator.
    char line[screen_columns + 1];
    format_string_n(line, sizeof line, "Capture Screen Hotkey set to: %s",
                    menu_objects.menu.items[index]->text);
    put_line(line, result_row, 0, screen_attr);
}

} // namespace

void put_text_bios(const char* text, int row, int col, int length, uint8_t attribute) {
    if (length == 0) {
        return;
    }
    // Text is cut at the right edge, not wrapped: 20 characters at column 70 become 10. A col of
    // 80 or more leaves 0 or less, which the next test catches before the length reaches
    // write_text_bios.
    if (col + length > screen_columns) {
        length = screen_columns - col;
    }
    if (length <= 0) {
        return;
    }
    write_text_bios(text, row, col, length, attribute);
}

void hotkey_reset() {
    hotkey_state_reset();
    menu_reset();
}

int hotkey_main(int argc, char** argv) {
    // The resets come before anything is drawn, so write_failed starts at 0 and show_result
    // reports on this run alone. The writer is set before draw_screen, the first code here to put
    // text.
    hotkey_reset();
    display_reset();
    set_text_writer(put_text_bios);

    uint16_t shape = 0;
    uint16_t position = 0;
    // Saved before cursor_shape changes it; the same two values go back through restore_cursor
    // once the dialogue is over.
    save_cursor(&shape, &position);
    cursor_shape(1, 13, 12);
    draw_screen();

    // config_dir returns 0 for a directory that is too long. That becomes a null dir and not the
    // empty string it leaves behind, because read_config takes an empty string as the current
    // directory and null as no path at all.
    const char* dir =
        config_dir(hotkey_state.dir, argc, argv, environ) ? hotkey_state.dir : nullptr;
    hotkey_menu* menu = &menu_objects.menu;
    menu_layout(menu, menu_top, menu_left, menu_width);
    const int index = menu_run(menu, dir);

    // The result is drawn after this clear, or it would be wiped along with the menu.
    clear_screen();
    restore_cursor(shape, position);
    show_result(index);
    console_print("\n");
    return 0;
}
