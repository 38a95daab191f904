/*
 * Checks the message line on row 24: messages that wait for a key and are then erased, and a
 * status line that stays until the next one replaces it. Since a message is gone when its call
 * returns, the tests copy the screen from the host's wait callback and check the erased row
 * afterwards. Dots laid down beforehand show exactly which cells were touched; in graphics the
 * black background does that job.
 */
#include <string>

#include <gtest/gtest.h>

#include "pc/machine.h"
#include "screen/message.h"
#include "screen/platform.h"
#include "screen/window_test_support.h"

namespace {

using namespace window_test;

class MessageLine : public ::testing::Test {
protected:
    void SetUp() override {
        reset_all(pc::Adapter::vga, &host);
        // Dots in attribute 0x07 differ from both message text and erased cells, so a write one
        // column too long shows up.
        fill_text(cell_of('.', 0x07));
    }
    // Detaches the host before the fixture that owns it is destroyed.
    void TearDown() override { pc::set_host(nullptr); }
    WaitHost host;
};

TEST_F(MessageLine, message_wait_shows_both_texts_until_a_key_then_erases_exactly_their_length) {
    std::string shown;
    uint16_t attribute = 0;
    uint16_t after = 0;
    // Called from inside message_wait, after the text is drawn and before it is erased, which is
    // the only moment the message can be seen.
    host.on_wait = [&] {
        shown = row_text(24, 0, 20);
        attribute = uint16_t(cell(24, 0) >> 8);
        // Column 20 is the first one past the text: 14 characters, the joining blank and 5 more
        // fill columns 0 to 19.
        after = cell(24, 20);
    };
    message_wait("could not open", "x.scr");
    EXPECT_EQ(host.waits, 1);
    EXPECT_EQ(shown, "could not open x.scr");
    EXPECT_EQ(attribute, 0x20);
    EXPECT_EQ(after, cell_of('.', 0x07));
    for (int col = 0; col < 20; ++col) {
        // Erasing does not bring the dots back; it writes blanks in attribute 0x70.
        EXPECT_EQ(cell(24, col), cell_of(' ', 0x70)) << col;
    }
    EXPECT_EQ(cell(24, 20), cell_of('.', 0x07));
    EXPECT_EQ(cell(23, 0), cell_of('.', 0x07));
}

TEST_F(MessageLine, message_wait_leaves_its_words_standing_as_the_notice_once_the_key_is_read) {
    bool standing_during_the_wait = true;
    // The notice is handed over only after read_key returns, so none may stand during the wait.
    // The flag starts true so that a wait that never happens fails the test.
    host.on_wait = [&] { standing_during_the_wait = pc::standing_notice() != nullptr; };
    message_wait("could not open ", "no such.scr");
    EXPECT_FALSE(standing_during_the_wait);
    ASSERT_NE(pc::standing_notice(), nullptr);
    // The blank the first text ends in and the joining blank are one.
    EXPECT_STREQ(pc::standing_notice(), "could not open no such.scr");
    // Reading the next key takes the notice down, so it stands only until the user types again.
    read_key();
    EXPECT_EQ(pc::standing_notice(), nullptr);
}

TEST_F(MessageLine, a_status_line_is_no_notice) {
    status_line("Press F1 for Help.", "");
    EXPECT_EQ(pc::standing_notice(), nullptr);
}

TEST_F(MessageLine, message_wait_in_graphics_draws_the_text_with_the_font_and_erases_it) {
    use_vga_graphics();
    pc::Frame during;
    host.on_wait = [&] { during = render(); };
    message_wait("could not open", "x.scr");
    EXPECT_TRUE(cells_show(during, 24, 0, "could not open x.scr", black, green));
    EXPECT_TRUE(cell_is(during, 24, 20, black));
    const pc::Frame frame = render();
    // The erase attribute 0x70 has a grey background, so the erased cells turn grey while column
    // 20 keeps the black of the screen.
    for (int col = 0; col < 20; ++col) {
        EXPECT_TRUE(cell_is(frame, 24, col, grey)) << col;
    }
    EXPECT_TRUE(cell_is(frame, 24, 20, black));
}

// On a 200-line screen row 24 lies below the screen: the message goes on the
// last row of cells that fits, row 15, and is erased there.
TEST_F(MessageLine, message_wait_on_a_200_line_screen_uses_its_last_row_of_cells) {
    constexpr Rgb white{0xFF, 0xFF, 0xFF};
    // 200 lines hold 200 / 12 = 16 whole rows of 12-pixel cells, numbered 0 to 15, so message_row
    // gives 15.
    use_cga2_graphics();
    pc::Frame during;
    host.on_wait = [&] { during = render(); };
    message_wait("could not open", "x.scr");
    EXPECT_EQ(host.waits, 1);
    // Two colours: the message attribute fills black and the glyphs invert it.
    EXPECT_TRUE(cells_show(during, 15, 0, "could not open x.scr", white, black));
    const pc::Frame after = render();
    for (int col = 0; col < 20; ++col) {
        // In two colours the erased cells come out white, which sets them apart from the untouched
        // black cell at column 20.
        EXPECT_TRUE(cell_is(after, 15, col, white)) << col;
    }
    EXPECT_TRUE(cell_is(after, 15, 20, black));
}

TEST_F(MessageLine, a_message_longer_than_79_characters_is_cut_there) {
    const std::string a(100, 'a');
    const std::string b(100, 'b');
    std::string shown;
    host.on_wait = [&] { shown = row_text(24, 0, 80); };
    message_wait(a.c_str(), b.c_str());
    // The cut falls inside the first text, so neither the joining blank nor any of b appears, and
    // column 79 keeps its dot.
    EXPECT_EQ(shown, std::string(79, 'a') + ".");
    EXPECT_EQ(cell(24, 78), cell_of(' ', 0x70));
    EXPECT_EQ(cell(24, 79), cell_of('.', 0x07));
}

TEST_F(MessageLine, message_wait_with_an_empty_second_text_ends_in_a_blank) {
    std::string shown;
    host.on_wait = [&] { shown = row_text(24, 0, 6); };
    message_wait("abcd", "");
    // The joining blank is written even before an empty text, so five columns are shown and later
    // erased.
    EXPECT_EQ(shown, "abcd .");
    EXPECT_EQ(cell(24, 4), cell_of(' ', 0x70));
    EXPECT_EQ(cell(24, 5), cell_of('.', 0x07));
}

TEST_F(MessageLine, message_wait_number_shows_the_number_in_decimal) {
    std::string shown;
    host.on_wait = [&] { shown = row_text(24, 0, 12); };
    message_wait_number("status", -5);
    EXPECT_EQ(shown, "status -5...");
}

TEST_F(MessageLine, status_line_first_blanks_exactly_the_length_of_the_previous_one) {
    status_line("abcd", "efgh");
    // 4 + 1 + 4 characters. The dot at column 9 below also relies on the status length being 0 at
    // the start, since a longer one left over would have been blanked first.
    EXPECT_EQ(status_length(), 9);
    EXPECT_EQ(row_text(24, 0, 10), "abcd efgh.");
    EXPECT_EQ(cell(24, 0) >> 8, 0x20);
    EXPECT_EQ(host.waits, 0);

    status_line("x", "y");
    EXPECT_EQ(status_length(), 3);
    EXPECT_EQ(row_text(24, 0, 3), "x y");
    EXPECT_EQ(cell(24, 2), cell_of('y', 0x20));
    // The old line's nine columns are blanked before the new text covers columns 0 to 2, so
    // columns 3 to 8 remain as erased blanks.
    for (int col = 3; col < 9; ++col) {
        EXPECT_EQ(cell(24, col), cell_of(' ', 0x70)) << col;
    }
    EXPECT_EQ(cell(24, 9), cell_of('.', 0x07));
}

TEST_F(MessageLine, status_number_and_message_wait_leave_the_status_length_alone) {
    status_number("write file handle not open", -1);
    EXPECT_EQ(row_text(24, 0, 29), "write file handle not open -1");
    EXPECT_EQ(status_length(), 29);
    message_wait("ab", "cd");
    // The message has overwritten and erased the first five columns of the status line, yet the
    // length stays 29, so the next status line still blanks the rest of the old one.
    EXPECT_EQ(status_length(), 29);
}

TEST_F(MessageLine, a_status_line_wider_than_the_screen_is_cut_at_its_right_edge) {
    const std::string a(100, 'a');
    status_line(a.c_str(), "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbb");
    // The length counts the composed text, cut at 119, and not the 80 columns that fit. Blanking
    // 119 characters later is cut at the right edge in the same way, so the whole row is cleared.
    EXPECT_EQ(status_length(), 119);
    EXPECT_EQ(row_text(24, 0, 80), std::string(80, 'a'));
    EXPECT_EQ(cell(23, 79), cell_of('.', 0x07));
    status_line("c", "d");
    EXPECT_EQ(row_text(24, 0, 3), "c d");
    EXPECT_EQ(cell(24, 79), cell_of(' ', 0x70));
}

TEST_F(MessageLine, status_line_in_graphics_blanks_the_previous_one_in_grey) {
    use_vga_graphics();
    status_line("abcd", "efgh");
    status_line("x", "y");
    const pc::Frame frame = render();
    EXPECT_TRUE(cells_show(frame, 24, 0, "x y", black, green));
    // The first line took nine cells and the second three; the six between show the grey of the
    // erase attribute, and column 9 was never drawn on.
    for (int col = 3; col < 9; ++col) {
        EXPECT_TRUE(cell_is(frame, 24, col, grey)) << col;
    }
    EXPECT_TRUE(cell_is(frame, 24, 9, black));
}

}  // namespace
