// The menu of the hot-key setup: a double frame around seven one-row items
// (the five combinations, a separator and " Quit"), one of them highlighted
// while the program waits for a key.
#pragma once

#include <cstdint>

#include "screen/window.h"

enum : int {
    menu_item_count = 7,
    menu_separator = 5, // index of the separator line
    menu_quit = 6,      // index of " Quit"
};

// Unselected items: dark grey on light grey.
constexpr uint8_t menu_item_attr = 0x78;
// The menu frame: light green on light grey.
constexpr uint8_t menu_frame_attr = 0x7A;

struct menu_item {
    window_rect bar;         // cleared in the item's colour when it is drawn
    window_rect text_area;   // where the text is written
    window_rect second_area; // for a second text; width 0, so none is drawn
    const char* text;
    const char* second_text;
};

struct hotkey_menu {
    const uint8_t* item_attribute; // attribute of unselected items
    const char* frame_chars;
    window_rect frame; // height 9
    uint8_t count;
    uint8_t selection;
    menu_item* items[menu_item_count];
};

// The one menu and its items.
struct MenuObjects {
    hotkey_menu menu;
    menu_item items[menu_item_count];
};

// Sets the menu to its start state: seven items with their texts, the frame
// height 9, selection 0, every rectangle but the frame's height empty.
void menu_reset();

// Foreground and background swapped, blink and intensity kept.
uint8_t reverse_attr(uint8_t attribute);

// When the rectangle has a height and a width: clears it in the attribute and
// writes as much of text as fits its width at its top-left cell.
void text_in_window(const window_rect* rect, const char* text, uint8_t attribute);

// Places the frame around the items: item i on row top + i from column left,
// width columns wide; the frame one row and column outside them.
void menu_layout(hotkey_menu* menu, int top, int left, int width);
// Draws the frame and every item plainly.
void draw_menu(const hotkey_menu* menu);
// Writes the item's text (and a second text, when its area has a width).
void draw_item(const menu_item* item, uint8_t attribute);
// Shows the item highlighted, reads one key, shows it plainly again and
// returns the key.
uint16_t select_item(const menu_item* item, uint8_t attribute);
// The first item whose text begins with the key's character (a to z taken as
// upper case), else current.
int find_item(const hotkey_menu* menu, uint16_t key, int current);
// The dialogue: preselects the stored choice read from dir (see read_config),
// moves the selection with the keys, and on Return on a combination writes
// it. Returns the index to report: the one chosen, or after Esc and after
// Return on the separator or " Quit" the one preselected.
int menu_run(hotkey_menu* menu, const char* dir);
