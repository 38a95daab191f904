// The capture reader on small hand-made record streams: recognising a
// capture, the leading records and their stores, plane rows through the row
// history, and text rows.
#include "capture/capture_reader_state.h"
#include "capture/capture_test_support.h"

#include <cstring>

namespace capture_test {
namespace {

using ReaderTest = CaptureTest;

// A packed-row record whose data are the given bytes, stored literally (none
// of them is 0xF7).
Bytes& literal_row(Bytes& b, int pixels, std::initializer_list<int> row) {
    // The body length counts the pixels and checksum words besides the data, and read_capture_row
    // takes those 4 bytes off again: one data byte gives a length of 5. A wrong length would shift
    // every record after it.
    b.head(record_packed_row, 4 + int(row.size())).word(pixels).word(0);
    return b.bytes(row);
}

// The head alone decides: type 0 with length 82 passes even with no body behind it, while a wrong
// type, a wrong length or a file shorter than a head is refused.
TEST_F(ReaderTest, only_a_first_head_of_type_0_and_length_82_makes_a_capture) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool capture;
    };
    const Case cases[] = {
        {"empty file", {}, false},
        {"three bytes", {0x00, 0x00, 0x52}, false},
        {"type 0, length 80", Bytes().head(0, 80).fill(80, 0).b, false},
        {"type 1, length 82", Bytes().head(1, 82).fill(82, 0).b, false},
        {"head alone", Bytes().head(0, 82).b, true},
        {"header record", Bytes().header().b, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(capture_open(write_file("t.scr", c.bytes).c_str()), c.capture);
        if (c.capture) {
            int32_t position = 0;
            // Origin 1 with a distance of 0 moves nothing and hands back the current position.
            slot_seek(capture_reader.slot, 1, &position);
            EXPECT_EQ(position, 0);   // the slot stands at the first byte
        } else {
            EXPECT_EQ(capture_reader.slot, -1);
        }
        // Runs after a refused open too, when the reader's slot is already -1.
        capture_close();
        // No slot stays open: the next open gets slot 0 again.
        int slot = slot_open(write_file("other", {1}).c_str(), 0);
        EXPECT_EQ(slot, 0);
        slot_close(slot);
    }
    // A file that cannot be opened must end like a refused one, with false and slot -1.
    EXPECT_FALSE(capture_open((dir_ / "missing.scr").c_str()));
    EXPECT_EQ(capture_reader.slot, -1);
}

TEST_F(ReaderTest, capture_state_holds_its_defaults_before_a_capture_is_read) {
    EXPECT_EQ(capture_state.reserved_0, 1);
    EXPECT_EQ(capture_state.page_height, 1100);
    EXPECT_EQ(capture_state.page_width_dots, 960);
    EXPECT_EQ(capture_state.view_width, 720);
    EXPECT_EQ(capture_state.width, 720);
    EXPECT_EQ(capture_state.height, 348);
    EXPECT_EQ(capture_state.kind, capture_kind_graphics);
    EXPECT_EQ(capture_state.reserved_69, 15);
    EXPECT_EQ(capture_state.bits_per_pixel, 1);
    EXPECT_EQ(capture_state.rows, 25);
    // Index 15 is the last of the 16 bytes, so the fill must reach the end of the array.
    EXPECT_EQ(capture_state.reserved_76[15], 0xFF);
    EXPECT_EQ(capture_state.reserved_93, 1);
    EXPECT_EQ(capture_state.adapter_group, 0);
    EXPECT_EQ(capture_state.format_t, 100);
    EXPECT_EQ(capture_state.text_flag, 0);
    EXPECT_EQ(capture_colours.colour_map[200], 200);
    EXPECT_EQ(capture_colours.palette[3], 0);
    EXPECT_EQ(capture_colours.dac[767], 0);
}

// Each leading record gets its own fill value, and the last entry of the palette and DAC is
// checked, so a body read short or into the wrong store shows up.
TEST_F(ReaderTest, leading_records_fill_their_stores_and_leave_the_slot_at_the_content) {
    Bytes b;
    b.header();
    // State record: width 320 at offset 62, height 200 at 64, bits 8 at 71,
    // adapter group 4 at 94; everything else 0.
    std::vector<uint8_t> state(180, 0);
    // Words are stored low byte first: 0x40, 0x01 is 0x0140, which is 320. The height of 200 fits
    // in its low byte, so the zero at offset 65 completes it.
    state[62] = 0x40, state[63] = 0x01;
    state[64] = 200;
    state[71] = 8;
    state[94] = 4;
    b.head(record_state, 180).append(state);
    // Colour map record of 4 bytes: entries 0 to 3 only.
    b.head(record_colour_map, 4).bytes({9, 8, 7, 6});
    b.head(record_palette, 16).fill(16, 0x3F);
    b.head(record_dac, 768).fill(768, 0x15);
    // Offset of the first content record's head: 86 + 184 + 8 + 20 + 772 = 1070 bytes of leading
    // records, heads included.
    const size_t content = b.b.size();
    literal_row(b, 8, {0x81});

    open_capture(b.b);
    EXPECT_EQ(capture_header.mark, capture_header_mark);
    EXPECT_STREQ(capture_header.description, "SCR-DUMP");
    EXPECT_EQ(capture_state.width, 320);
    EXPECT_EQ(capture_state.height, 200);
    EXPECT_EQ(capture_state.bits_per_pixel, 8);
    EXPECT_EQ(capture_state.adapter_group, 4);
    EXPECT_EQ(capture_state.page_height, 0);   // the whole record replaced the defaults
    EXPECT_EQ(capture_colours.colour_map[0], 9);
    EXPECT_EQ(capture_colours.colour_map[3], 6);
    // Entries past the 4-byte record keep the identity, because a short colour map overwrites just
    // the entries it holds.
    EXPECT_EQ(capture_colours.colour_map[4], 4);
    EXPECT_EQ(capture_colours.colour_map[255], 255);
    EXPECT_EQ(capture_colours.palette[15], 0x3F);
    EXPECT_EQ(capture_colours.dac[767], 0x15);
    int32_t position = 0;
    slot_seek(capture_reader.slot, 1, &position);
    // The head that ended the leading records must be unread again, since read_capture_row starts
    // by reading a head from the slot.
    EXPECT_EQ(position, int32_t(content));
}

TEST_F(ReaderTest, a_state_record_resets_the_colour_map_and_missing_stores_stay_as_they_were) {
    // Marks two stores that no record in this stream fills; the marks must survive the opening and
    // the reading of the leading records.
    capture_colours.palette[0] = 0x22;
    capture_colours.dac[0] = 0x33;
    Bytes b;
    b.header();
    b.head(record_colour_map, 2).bytes({5, 5});
    b.head(record_state, 180).fill(180, 0);   // after the colour map: resets it
    open_capture(b.b);
    EXPECT_EQ(capture_colours.colour_map[0], 0);
    EXPECT_EQ(capture_colours.colour_map[1], 1);
    EXPECT_EQ(capture_colours.palette[0], 0x22);
    EXPECT_EQ(capture_colours.dac[0], 0x33);
}

// With nothing left to read, read_capture_row gets fewer bytes than a head and returns 0 before it
// looks at a type, so no message is shown.
TEST_F(ReaderTest, a_capture_that_ends_after_its_leading_records_delivers_no_row) {
    open_capture(Bytes().header().head(record_palette, 16).fill(16, 1).b);
    uint8_t row[80] = {};
    EXPECT_EQ(read_capture_row(capture_reader.slot, row, 640, 0, &capture_reader.history), 0);
    EXPECT_TRUE(host_.messages.empty());
}

// Only packed rows enter the history and move its next index; repeat rows just read from it. The
// fifth packed row therefore replaces entry 0, and a later repeat of entry 0 delivers 5, not 1.
TEST_F(ReaderTest, repeat_rows_name_history_entries_that_wrap_from_3_to_0) {
    Bytes b;
    b.header();
    literal_row(b, 16, {0x01, 0x01});   // entry 0
    literal_row(b, 16, {0x02, 0x02});   // entry 1
    literal_row(b, 16, {0x03, 0x03});   // entry 2
    // A repeat of the row two packed rows back: entry 1.
    b.head(record_repeat_row, 6).word(16).word(0).word(1);
    literal_row(b, 16, {0x04, 0x04});   // entry 3
    literal_row(b, 16, {0x05, 0x05});   // entry 0 again
    b.head(record_repeat_row, 6).word(16).word(0).word(0);
    b.head(record_repeat_row, 6).word(16).word(0).word(3);
    open_capture(b.b);

    const uint8_t expected[] = {1, 2, 3, 2, 4, 5, 5, 4};
    for (uint8_t value : expected) {
        uint8_t row[2] = {};
        ASSERT_EQ(read_capture_row(capture_reader.slot, row, 16, 0, &capture_reader.history), 16);
        EXPECT_EQ(row[0], value);
        EXPECT_EQ(row[1], value);
    }
    // Five packed rows leave next at 5 mod 4 = 1; counting the three repeats as well would give 0.
    // The length is in unpacked bytes, not pixels.
    EXPECT_EQ(capture_reader.history.next, 1);
    EXPECT_EQ(capture_reader.history.entries[0].length, 2);
}

// The result is the smaller of the pixels asked for and those in the record. The first record's
// third byte is still read from the file, otherwise the second record would not be found.
TEST_F(ReaderTest, a_row_delivers_the_pixels_asked_or_its_own_fewer_pixels) {
    Bytes b;
    b.header();
    literal_row(b, 24, {0xAA, 0xBB, 0xCC});   // more pixels than asked
    literal_row(b, 8, {0x11});                // fewer pixels than asked
    open_capture(b.b);

    uint8_t row[3] = {0, 0, 0x77};
    EXPECT_EQ(read_capture_row(capture_reader.slot, row, 16, 0, &capture_reader.history), 16);
    EXPECT_EQ(row[0], 0xAA);
    EXPECT_EQ(row[1], 0xBB);
    EXPECT_EQ(row[2], 0x77);
    EXPECT_EQ(read_capture_row(capture_reader.slot, row, 24, 0, &capture_reader.history), 8);
    EXPECT_EQ(row[0], 0x11);
    EXPECT_EQ(row[1], 0xBB);   // the rest keeps what it held
}

// An offset that is not 0 takes the bit-by-bit path, which ORs into the destination instead of
// copying over it, so bits already set there stay.
TEST_F(ReaderTest, pixels_from_an_offset_are_ored_in_from_bit_0) {
    Bytes b;
    b.header();
    literal_row(b, 24, {0x0F, 0xFC, 0x00});
    open_capture(b.b);
    // 10 pixels from pixel 4: 1111 1111 00 -> FF, then C0 ORed into 0x01.
    uint8_t row[2] = {0x00, 0x01};
    EXPECT_EQ(read_capture_row(capture_reader.slot, row, 10, 4, &capture_reader.history), 10);
    EXPECT_EQ(row[0], 0xFF);
    // The last byte takes 2 of the 10 pixels: the mask ~(0xFF >> 2) keeps 0xC0 and the other six
    // bits come from the buffer.
    EXPECT_EQ(row[1], 0xC1);
}

// The end-of-rows record makes read_capture_row return 0 without a message, which stops the loop
// at 2 of 4 rows; the row behind it must not reach the buffer.
TEST_F(ReaderTest, read_capture_rows_fills_a_block_until_the_reserved_record) {
    Bytes b;
    b.header();
    literal_row(b, 12, {0x12, 0x30});
    b.head(record_repeat_row, 6).word(12).word(0).word(0);
    b.head(record_end_of_rows, 0);
    literal_row(b, 12, {0x45, 0x60});
    open_capture(b.b);

    // Four rows of (12 + 7) / 8 = 2 bytes. It must start at zero because 12 pixels are not whole
    // bytes and are ORed in.
    uint8_t buffer[8] = {};
    RowBlock block{0, 0, 0, buffer};
    EXPECT_TRUE(read_capture_rows(&block, 12, 4));
    EXPECT_EQ(block.row_count, 2);
    EXPECT_EQ(block.pixels_per_row, 12);
    EXPECT_EQ(block.bytes_per_row, 2);
    const uint8_t expected[] = {0x12, 0x30, 0x12, 0x30, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(buffer, expected, sizeof expected), 0);
    EXPECT_TRUE(host_.messages.empty());
}

TEST_F(ReaderTest, an_unknown_content_record_is_reported_on_the_message_line) {
    open_capture(Bytes().header().head(7, 6).fill(6, 0).b);
    uint8_t row[80] = {};
    EXPECT_EQ(read_capture_row(capture_reader.slot, row, 640, 0, &capture_reader.history), 0);
    // Stops the test here when no message came, so the next line does not index an empty vector.
    ASSERT_EQ(host_.messages.size(), 1u);
    EXPECT_EQ(host_.messages[0], "could not understand record");
}

// A result of 0 stands for both a bad record and the end of the file; just the console text tells
// them apart.
TEST_F(ReaderTest, text_rows_deliver_their_cells_and_report_bad_records_on_the_console) {
    Bytes b;
    b.header();
    b.head(record_text_row, 4).bytes({'A', 0x07, 'B', 0x70});
    b.head(record_text_row, 3).bytes({'C', 0x07, 'D'});   // odd length: one cell
    b.head(5, 0);   // no text row
    open_capture(b.b);

    uint8_t cells[text_row_bytes_max] = {};
    EXPECT_EQ(read_text_row(cells), 2);
    EXPECT_EQ(cells[2], 'B');
    EXPECT_EQ(cells[3], 0x70);
    EXPECT_EQ(read_text_row(cells), 1);
    // The odd record's third byte was read although it makes no cell, so this call finds the next
    // head in step.
    EXPECT_EQ(read_text_row(cells), 0);
    EXPECT_EQ(host_.console_text, "not a valid text record\r\n");
    EXPECT_EQ(read_text_row(cells), 0);   // the end of the file, silently
    EXPECT_EQ(host_.console_text, "not a valid text record\r\n");
}

// A run is 0xF7, count, value. The value is never tested as an escape, so a literal 0xF7 is
// written as a run of 1, and a run of 0 uses up its three bytes and writes nothing.
TEST_F(ReaderTest, unpack_row_expands_runs_and_copies_other_bytes) {
    struct Case {
        const char* name;
        std::vector<uint8_t> packed;
        std::vector<uint8_t> row;
    };
    const Case cases[] = {
        {"literal bytes", {0x41, 0x42}, {0x41, 0x42}},
        {"a run", {0xF7, 3, 0x99, 0x01}, {0x99, 0x99, 0x99, 0x01}},
        {"a single escape byte", {0xF7, 1, 0xF7}, {0xF7}},
        {"an empty run", {0x10, 0xF7, 0, 0xF7, 0x20}, {0x10, 0x20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // unpack_row stops at capture_row_bytes_max, so a buffer of this size holds whatever it
        // writes.
        uint8_t row[capture_row_bytes_max] = {};
        int n = unpack_row(row, c.packed.data(), int(c.packed.size()));
        EXPECT_EQ(std::vector<uint8_t>(row, row + n), c.row);
    }
}

}  // namespace
}  // namespace capture_test
