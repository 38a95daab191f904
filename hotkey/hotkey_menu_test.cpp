// The menu: layout, drawing, highlighting and the dialogue's keys.
#include "hotkey/hotkey_config_state.h"
#include "hotkey/hotkey_menu.h"

#include "hotkey/hotkey_config.h"
#include "hotkey/hotkey_menu_state.h"
#include "hotkey/hotkey_test_support.h"

namespace {

using namespace hotkey_test;
using Bytes = std::vector<uint8_t>;

// Each byte holds blink in bit 7, background in bits 4 to 6, intensity in bit 3 and foreground in
// bits 0 to 2. For 0x1E the background 1 and foreground 6 change places while intensity stays,
// giving 0x69; 0x8F shows the blink bit staying as well.
TEST(ReverseAttr, swaps_foreground_and_background_and_keeps_blink_and_intensity) {
    struct Case {
        uint8_t in, out;
    } cases[] = {{0x78, 0x0F}, {0x07, 0x70}, {0x1E, 0x69}, {0x8F, 0xF8}, {0x00, 0x00}};
    for (const Case& c : cases) {
        EXPECT_EQ(reverse_attr(c.in), c.out) << int(c.in);
    }
}

class Menu : public HotkeyFixture {
protected:
    // The base set-up goes first because it resets the machine and the hot-key state. This layout
    // then fixes the coordinates the tests use: items on rows 4 to 10 and columns 5 to 32, the
    // frame on rows 3 to 11 and columns 4 to 33.
    void SetUp() override {
        HotkeyFixture::SetUp();
        menu_layout(&menu_objects.menu, 4, 5, 28);
    }
    // Ends in a backslash, since at() puts a separator even before an empty name.
    std::string dos_dir() const { return dos(""); }
    // A reference to the one global menu, so a change such as count = 0 reaches the object itself
    // and not a copy.
    hotkey_menu& menu = menu_objects.menu;
};

TEST_F(Menu, layout_puts_the_frame_around_seven_items_of_one_row) {
    EXPECT_EQ(menu.frame.row, 3);
    EXPECT_EQ(menu.frame.col, 4);
    EXPECT_EQ(menu.frame.height, 9);
    EXPECT_EQ(menu.frame.width, 30);
    ASSERT_EQ(menu.count, 7);
    for (int i = 0; i < 7; ++i) {
        const menu_item& item = *menu.items[i];
        for (const window_rect* r : {&item.bar, &item.text_area, &item.second_area}) {
            EXPECT_EQ(r->row, 4 + i);
            EXPECT_EQ(r->col, 5);
            EXPECT_EQ(r->height, 1);
        }
        // The second area has a height but no width, and that zero width is what keeps a second
        // text from being drawn.
        EXPECT_EQ(item.bar.width, 28);
        EXPECT_EQ(item.text_area.width, 28);
        EXPECT_EQ(item.second_area.width, 0);
    }
}

TEST_F(Menu, draw_menu_frames_the_items_and_cuts_the_separator_at_the_bar) {
    draw_menu(&menu);
    // A cell holds the attribute in its high byte and the character in its low byte, so 0x7AC9 is
    // the top left double corner in the frame's colour. The right edge is column 4 + 30 - 1 = 33
    // and the bottom is row 3 + 9 - 1 = 11.
    EXPECT_EQ(cell(3, 4), 0x7AC9);
    EXPECT_EQ(cell(3, 33), 0x7ABB);
    EXPECT_EQ(cell(11, 4), 0x7AC8);
    EXPECT_EQ(cell(11, 33), 0x7ABC);
    EXPECT_EQ(cell(7, 4), 0x7ABA);
    EXPECT_EQ(cell(7, 33), 0x7ABA);
    EXPECT_EQ(row_text(4, 5, 28), " R-SHIFT L-SHIFT            ");
    EXPECT_EQ(row_text(10, 5, 28), " Quit                       ");
    EXPECT_EQ(row_text(9, 5, 28), std::string(28, '\xC4'));
    EXPECT_EQ(cell(9, 33), 0x7ABA);   // the 31-character line stops at the bar
    // Covers the blanks behind the short texts too: the whole bar has to carry the item's colour,
    // not just the written characters.
    for (int row = 4; row <= 10; ++row) {
        for (int col = 5; col <= 32; ++col) EXPECT_EQ(attr_at(row, col), 0x78) << row << "," << col;
    }
}

TEST_F(Menu, text_in_window_writes_nothing_in_an_empty_rectangle_and_cuts_at_its_width) {
    window_rect r;
    // Arguments are row, column, height, width. First the width is 0, then the height; either
    // alone must leave the blank cell 0x0720 from the reset.
    window_set(&r, 2, 70, 1, 0);
    text_in_window(&r, "abc", 0x1F);
    EXPECT_EQ(cell(2, 70), 0x0720);
    window_set(&r, 2, 70, 0, 5);
    text_in_window(&r, "abc", 0x1F);
    EXPECT_EQ(cell(2, 70), 0x0720);
    window_set(&r, 2, 70, 1, 4);
    text_in_window(&r, "abcdefgh", 0x1F);
    EXPECT_EQ(row_text(2, 70, 5), "abcd ");
    EXPECT_EQ(attr_at(2, 73), 0x1F);
    // Column 74 is the first one past the width of 4 and keeps the screen's own attribute.
    EXPECT_EQ(attr_at(2, 74), 0x07);
}

TEST_F(Menu, put_text_bios_cuts_at_column_80_and_leaves_the_cursor_on_the_last_character) {
    // Ten characters from column 75 would end at column 84; the five that fit take columns 75 to
    // 79.
    put_text_bios("0123456789", 3, 75, 10, 0x1E);
    EXPECT_EQ(row_text(3, 75, 5), "01234");
    EXPECT_EQ(cell(4, 0), 0x0720);   // nothing wrapped onto the next row
    uint16_t shape, position;
    save_cursor(&shape, &position);
    EXPECT_EQ(position, (3 << 8) | 79);
    // A start past the last column and a count of 0 both write nothing, and the cursor stays where
    // the earlier call left it.
    put_text_bios("xy", 3, 80, 2, 0x1E);
    put_text_bios("xy", 5, 0, 0, 0x1E);
    EXPECT_EQ(cell(5, 0), 0x0720);
    save_cursor(&shape, &position);
    EXPECT_EQ(position, (3 << 8) | 79);
}

TEST_F(Menu, select_item_highlights_while_it_waits_and_draws_plainly_after) {
    std::vector<uint8_t> seen;
    // The host calls this before it pushes the key, so it sees the screen as it is while
    // select_item waits. Row 6 is item 2, at 4 + 2.
    host.on_wait = [&] {
        for (int col = 5; col <= 32; ++col) seen.push_back(attr_at(6, col));
    };
    host.keys = {key_char('x')};
    draw_menu(&menu);
    EXPECT_EQ(select_item(menu.items[2], 0x78), 'x');
    // The size matters as well as the colour: a second wait would add another 28 entries. 0x0F is
    // 0x78 with its colours swapped.
    EXPECT_EQ(seen, std::vector<uint8_t>(28, 0x0F));
    EXPECT_EQ(attr_at(6, 5), 0x78);
    EXPECT_EQ(attr_at(6, 32), 0x78);
}

// The current item is 3, so a result of 3 means no match. A space finds item 0 because its text
// begins with one, and for the same reason 'q' does not find " Quit". 0x120 must not be cut to its
// low byte, which would be a space.
TEST_F(Menu, find_item_moves_only_to_a_text_beginning_with_the_key) {
    struct Case {
        uint16_t key;
        int want;
    } cases[] = {
        {' ', 0}, {'q', 3}, {'Q', 3}, {'s', 3}, {0xC4, 5}, {0x120, 3}, {key_f1, 3}, {0, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(find_item(&menu, c.key, 3), c.want) << c.key;
    }
}

// Keys typed at the dialogue, from a stored choice, and what comes of them.
TEST_F(Menu, menu_run_moves_by_the_key_table_and_writes_only_a_combination_chosen_with_return) {
    const pc::Key home = key_scan(0x47), end = key_scan(0x4F), pgup = key_scan(0x49),
                  pgdn = key_scan(0x51), f1 = key_scan(0x3B);
    // The selection wraps at both ends and can rest on the separator. From a stored 1, three Ups
    // go 0, 6, 5; Return there reports 1 and leaves the file alone. Without a file the dialogue
    // starts at item 0.
    struct Case {
        const char* what;
        int stored;   // -1: no file
        std::vector<pc::Key> keys;
        int result;
        int written;   // -1: the file keeps what it had
    } cases[] = {
        {"Return on the preselected item", 2, {key_return_down}, 2, 2},
        {"Down four times", -1, {key_down_down, key_down_down, key_down_down, key_down_down,
                                 key_return_down}, 4, 4},
        {"Up from the first reaches Quit", -1, {key_up_down, key_return_down}, 0, -1},
        {"Return on the separator", 1, {key_up_down, key_up_down, key_up_down, key_return_down},
         1, -1},
        {"Down from Quit reaches the first", 3, {end, key_down_down, key_return_down}, 0, 0},
        {"PgDn then Up", 0, {pgdn, key_up_down, key_up_down, key_return_down}, 4, 4},
        {"Home", 4, {home, key_return_down}, 0, 0},
        {"PgUp then Down", 4, {pgup, key_down_down, key_return_down}, 1, 1},
        {"Esc keeps the preselected one", 3, {key_down_down, key_esc_down}, 3, -1},
        {"letters and F1 do nothing", 3, {key_char('q'), key_char('S'), f1, key_return_down}, 3,
         3},
        {"the space bar selects the first", 3, {key_char(' '), key_return_down}, 0, 0},
    };
    for (const Case& c : cases) {
        // The cases share one fixture, so each starts with an empty directory, a fresh state and a
        // new layout, and the host's key index goes back to 0.
        fs::remove_all(dir);
        fs::create_directory(dir);
        hotkey_reset();
        menu_layout(&menu, 4, 5, 28);
        if (c.stored >= 0) put_file("HotKey.cnf", {0x90, 0x19, uint8_t(c.stored)});
        host.keys = c.keys;
        host.next = 0;
        EXPECT_EQ(menu_run(&menu, dos_dir().c_str()), c.result) << c.what;
        // Proves that no listed key was left unread. The Esc keys the host types after the list do
        // not advance next.
        EXPECT_EQ(host.next, c.keys.size()) << c.what;
        EXPECT_EQ(hotkey_state.write_failed, 0) << c.what;
        // There are three outcomes: the new choice is in the file, the old file is unchanged, or
        // no file was created where there was none.
        if (c.written >= 0) {
            EXPECT_EQ(file_bytes("HotKey.cnf"), (Bytes{0x90, 0x19, uint8_t(c.written)})) << c.what;
        } else if (c.stored >= 0) {
            EXPECT_EQ(file_bytes("HotKey.cnf"), (Bytes{0x90, 0x19, uint8_t(c.stored)})) << c.what;
        } else {
            EXPECT_FALSE(fs::exists(at("HotKey.cnf"))) << c.what;
        }
    }
}

TEST_F(Menu, menu_run_on_a_menu_without_items_returns_the_stored_choice_without_waiting) {
    put_file("HotKey.cnf", {0x90, 0x19, 0x02});
    menu.count = 0;
    EXPECT_EQ(menu_run(&menu, dos_dir().c_str()), 2);
    // The result alone would not show this, because the host answers any wait with Esc, which also
    // returns the preselected choice.
    EXPECT_EQ(host.waits, 0);
}

}  // namespace
