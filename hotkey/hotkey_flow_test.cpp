// The whole run in process: the screen while the menu waits, the hidden and
// restored cursor, and the final line with its attribute.
#include "hotkey/hotkey.h"

#include "hotkey/hotkey_config.h"
#include "hotkey/hotkey_test_support.h"

namespace {

using namespace hotkey_test;
using Bytes = std::vector<uint8_t>;

// Calls hotkey_main in the test's own process, so a test can script host.keys beforehand and
// inspect cells, cursor and files afterwards.
class Flow : public HotkeyFixture {
protected:
    int run(const std::string& dir_arg) {
        // argv needs pointers to writable characters, so both words are local strings that outlive
        // the call.
        std::string program = "HOTKEY.EXE";
        std::string arg = dir_arg;
        char* argv[] = {program.data(), arg.data(), nullptr};
        return hotkey_main(2, argv);
    }
    // Row 23 holds text from column 0 in attribute, and the rest of the
    // screen is blank in 0x07.
    void expect_only_final_line(const std::string& text, uint8_t attribute) {
        EXPECT_EQ(row_text(23, 0, int(text.size())), text);
        for (int row = 0; row < 25; ++row) {
            for (int col = 0; col < 80; ++col) {
                // Cells of row 23 past the end of the text must be blank too, so a remnant of the
                // menu there fails the test.
                const bool in_line = row == 23 && col < int(text.size());
                if (in_line) {
                    EXPECT_EQ(attr_at(row, col), attribute) << col;
                } else {
                    EXPECT_EQ(cell(row, col), 0x0720) << row << "," << col;
                }
            }
        }
    }
};

TEST_F(Flow, the_screen_waits_with_the_cursor_hidden_and_ends_in_the_result_line) {
    uint16_t start_shape, start_position;
    save_cursor(&start_shape, &start_position);
    // The comparison with start_shape at the end proves a restore only if the cursor does not
    // begin as 0x3000.
    ASSERT_NE(start_shape, 0x3000);
    std::vector<uint16_t> shapes;
    std::string title;
    std::vector<uint8_t> title_attrs;
    // Runs at each wait for a key, while the menu is still up; by the time run returns, only the
    // final line is left.
    host.on_wait = [&] {
        uint16_t shape, position;
        save_cursor(&shape, &position);
        shapes.push_back(shape);
        if (host.waits == 1) {
            title = row_text(0, 17, 45);
            for (int col = 0; col < 80; ++col) title_attrs.push_back(attr_at(0, col));
        }
    };
    // From " SHIFT CTRL ALT" up past the first item, " Quit" and the
    // separator to " CTRL ALT".
    host.keys = {key_up_down, key_up_down, key_up_down, key_up_down, key_return_down};
    // The third byte is the item index: 1 preselects " SHIFT CTRL ALT", and four steps up pass 0,
    // 6 and 5 to reach 4, the byte expected in the file afterwards.
    put_file("HotKey.cnf", {0x90, 0x19, 0x01});
    EXPECT_EQ(run("-i" + dos("")), 0);
    EXPECT_EQ(title, "SCREEN CAPTURE - Hot Key Setup for TORVIK.EXE");
    EXPECT_EQ(title_attrs, std::vector<uint8_t>(80, 0x20));
    // Five keys make five waits, the one for Return included.
    EXPECT_EQ(shapes, std::vector<uint16_t>(5, 0x3000));
    EXPECT_EQ(file_bytes("HotKey.cnf"), (Bytes{0x90, 0x19, 0x04}));
    expect_only_final_line("Capture Screen Hotkey set to:  CTRL ALT", 0x07);
    uint16_t shape, position;
    save_cursor(&shape, &position);
    EXPECT_EQ(shape, start_shape);
    EXPECT_EQ(host.console_text, "\r\n");
}

TEST_F(Flow, a_failed_write_ends_in_the_light_red_line_and_exit_code_0) {
    // A regular file stands where the directory should be, so HotKey.cnf cannot be created under
    // it.
    put_file("plain", {1});
    host.keys = {key_return_down};
    EXPECT_EQ(run("-i" + dos("plain")), 0);
    expect_only_final_line("Cannot write to HOTKEY.CNF.  Hotkey is not changed.", 0x0C);
}

TEST_F(Flow, a_directory_too_long_to_hold_is_never_written_and_the_failure_is_shown) {
    // The last name alone has config_dir_size characters, so the whole path cannot fit.
    const std::string long_dir = dos(std::string(config_dir_size, 'd'));
    host.keys = {key_down_down, key_return_down};
    EXPECT_EQ(run("-i" + long_dir), 0);
    expect_only_final_line("Cannot write to HOTKEY.CNF.  Hotkey is not changed.", 0x0C);
    EXPECT_TRUE(entries().empty());
    EXPECT_FALSE(fs::exists("HotKey.cnf"));   // nor in the current directory
}

TEST_F(Flow, esc_reports_the_preselected_combination_and_writes_nothing) {
    put_file("HotKey.cnf", {0x90, 0x19, 0x03});
    // Down moves the bar from item 3 to item 4 before Esc, so reporting the bar instead of the
    // stored choice would give " CTRL ALT".
    host.keys = {key_down_down, key_esc_down};
    EXPECT_EQ(run("-i" + dos("")), 0);
    expect_only_final_line("Capture Screen Hotkey set to:  SHIFT ALT", 0x07);
    EXPECT_EQ(file_bytes("HotKey.cnf"), (Bytes{0x90, 0x19, 0x03}));
}

}  // namespace
