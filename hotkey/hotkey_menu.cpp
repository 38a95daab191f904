/*
 * Builds, places and draws a vertical menu of key combinations and runs it until Return or Esc.
 * menu_reset fills the shared menu_objects, menu_layout then gives the windows their positions,
 * and menu_run needs both done first. menu_run takes the starting item from the config file, lets
 * select_item highlight one item per key read, and writes the file only when a combination is
 * chosen.
 */
#include "hotkey/hotkey_menu.h"

#include "hotkey/hotkey_config.h"
#include "hotkey/hotkey_config_state.h"
#include "hotkey/hotkey_menu_state.h"
#include "screen/platform.h"

MenuObjects menu_objects;

namespace {

// A horizontal line longer than the bar, which cuts it at its width.
constexpr char separator_line[] = "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
                                  "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
                                  "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4";
// The 1 taken off is the terminating zero. Text is cut to its window but never stretched, so a bar
// wider than 31 would end in blanks.
static_assert(sizeof separator_line - 1 == 31);

// The menu keeps a pointer to this value, so it must be an object that lives as long as the menu.
constexpr uint8_t item_attribute = menu_item_attr;
// Seven item rows plus the top and bottom border.
constexpr int menu_frame_height = 9;

int text_length(const char* s) {
    int n = 0;
    while (s[n] != 0) {
        ++n;
    }
    return n;
}

} // namespace

void menu_reset() {
    hotkey_menu& menu = menu_objects.menu;
    menu.item_attribute = &item_attribute;
    menu.frame_chars = double_frame;
    // Only the heights are final here; menu_layout reads them back and supplies position and
    // width.
    window_set(&menu.frame, 0, 0, menu_frame_height, 0);
    menu.count = menu_item_count;
    menu.selection = 0;
    for (int i = 0; i < menu_item_count; ++i) {
        menu_item& item = menu_objects.items[i];
        window_set(&item.bar, 0, 0, 1, 0);
        window_set(&item.text_area, 0, 0, 1, 0);
        window_set(&item.second_area, 0, 0, 1, 0);
        item.second_text = nullptr;
        menu.items[i] = &item;
    }
    // The item index is also the byte stored in the config file, so reordering the combinations
    // changes what existing files mean.
    for (int i = 0; i < combination_count; ++i) {
        menu_objects.items[i].text = combinations[i].menu_text;
    }
    menu_objects.items[menu_separator].text = separator_line;
    menu_objects.items[menu_quit].text = " Quit";
}

// Swaps the two three-bit colours and leaves bits 3 and 7 in place: 0x78 becomes 0x0F, not 0x87.
uint8_t reverse_attr(uint8_t attribute) {
    return uint8_t(((attribute & 7) << 4) | ((attribute >> 4) & 7) | (attribute & 0x88));
}

void text_in_window(const window_rect* rect, const char* text, uint8_t attribute) {
    if (rect->height == 0 || rect->width == 0) {
        return;
    }
    // Clearing first blanks the rest of the row when the text is shorter than the window, and the
    // whole window when text is null.
    window_clear(rect, attribute);
    if (text == nullptr) {
        return;
    }
    int length = text_length(text);
    if (length > rect->width) {
        length = rect->width;
    }
    put_text(text, rect->row, rect->col, length, attribute);
}

// top and left are those of the first item, and the frame lies one cell outside: 4, 5 and width 28
// give a frame at row 3, column 4, 30 wide.
void menu_layout(hotkey_menu* menu, int top, int left, int width) {
    window_set(&menu->frame, top - 1, left - 1, menu->frame.height, width + 2);
    for (int i = 0; i < menu->count; ++i) {
        menu_item* item = menu->items[i];
        window_set(&item->bar, top + i, left, item->bar.height, width);
        window_set(&item->text_area, top + i, left, item->text_area.height, width);
        window_set(&item->second_area, top + i, left, item->second_area.height, 0);
    }
}

void draw_menu(const hotkey_menu* menu) {
    if (menu->count == 0) {
        return;
    }
    draw_frame(&menu->frame, menu_frame_attr, menu->frame_chars);
    for (int i = 0; i < menu->count; ++i) {
        draw_item(menu->items[i], *menu->item_attribute);
    }
}

void draw_item(const menu_item* item, uint8_t attribute) {
    text_in_window(&item->text_area, item->text, attribute);
    if (item->second_area.width != 0) {
        text_in_window(&item->second_area, item->second_text, attribute);
    }
}

// Handles exactly one key: the item is highlighted only while read_key waits, and is drawn plain
// again before the caller moves on.
uint16_t select_item(const menu_item* item, uint8_t attribute) {
    const uint8_t highlighted = reverse_attr(attribute);
    window_clear(&item->bar, highlighted);
    draw_item(item, highlighted);
    const uint16_t key = read_key();
    window_clear(&item->bar, attribute);
    draw_item(item, attribute);
    return key;
}

// Returns the first item whose text begins with the key, or current if there is none. The
// combinations and " Quit" begin with a blank, so Space finds item 0 and letters leave the bar
// where it is.
int find_item(const hotkey_menu* menu, uint16_t key, int current) {
    if (key >= 'a' && key <= 'z') {
        key = uint16_t(key - 'a' + 'A');
    }
    for (int i = 0; i < menu->count; ++i) {
        // The whole key code is compared, so a key that gives no character
        // (0x100 and up) matches no text.
        if (uint8_t(menu->items[i]->text[0]) == key) {
            return i;
        }
    }
    return current;
}

// Returns the chosen combination after Return on one, otherwise the index read at the start,
// wherever the bar stood.
int menu_run(hotkey_menu* menu, const char* dir) {
    const int current = read_config(dir, hotkey_state.path);
    // A menu without items has nothing to select (and the selection
    // arithmetic below would divide by zero).
    if (menu->count == 0) {
        return current;
    }
    menu->selection = uint8_t(current);
    draw_menu(menu);
    int sel = menu->selection;
    const int last = menu->count - 1;
    int done = 0;
    while (done == 0) {
        const uint16_t key = select_item(menu->items[sel], *menu->item_attribute);
        switch (key) {
        case key_pgdn:
        case key_end:
            sel = last;
            break;
        case key_pgup:
        case key_home:
            sel = 0;
            break;
        case key_up:
            --sel;
            break;
        case key_down:
            ++sel;
            break;
        case key_esc:
            done = -1;
            break;
        case key_return:
            done = 1;
            break;
        default:
            sel = find_item(menu, key, sel);
            break;
        }
        // Must come before the remainder, which stays negative for a negative sel in C++. With
        // seven items, Up from 0 gives -1 and then 6, while Down from 6 gives 7 and then 0.
        if (sel < 0) {
            sel = last;
        }
        sel %= menu->count;
    }
    menu->selection = uint8_t(sel);
    // The separator and " Quit" lie past the combinations, so Return on either writes nothing.
    if (done == 1 && sel < combination_count) {
        write_config(sel, hotkey_state.path);
        return sel;
    }
    return current;
}
