// Truncated, oversized and corrupt records. Each fixture is a small record
// stream; reading it must end in the reader's own messages or in a silent end
// of rows, and never touch memory outside the buffers (the sanitizer build
// runs these with destination buffers sized to the row exactly).
#include "capture/capture_reader_state.h"
#include "capture/capture_test_support.h"

#include <cstring>

namespace capture_test {
namespace {

using HostileTest = CaptureTest;

// ---- Leading records -----------------------------------------------------------

// A leading record longer than its store keeps what fits and the records
// behind it are still read: each fixture ends in a palette record whose
// values show that the reader stayed in step.
TEST_F(HostileTest, leading_records_longer_than_their_store_are_cut_and_read_past) {
    for (const OversizedRecord& c : oversized_records) {
        SCOPED_TRACE(c.name);
        capture_stores_reset();
        Bytes b;
        b.header();
        b.head(c.type, c.length);            // the oversized record
        b.fill(size_t(c.store_size), 0x21);  //   what fits in its store
        b.fill(size_t(c.length - c.store_size), 0x5A);   // the surplus
        b.head(record_palette, 16).fill(16, 0x0C);
        b.head(record_end_of_rows, 0);
        open_capture(b.b);
        EXPECT_EQ(capture_colours.palette[0], 0x0C);
        EXPECT_EQ(capture_colours.palette[15], 0x0C);
        // No surplus byte reached a neighbouring store.
        EXPECT_NE(capture_colours.dac[0], 0x5A);
        EXPECT_NE(capture_colours.palette[0], 0x5A);
        if (c.type == record_colour_map) {
            EXPECT_EQ(capture_colours.colour_map[255], 0x21);
        }
        if (c.type == record_dac) {
            EXPECT_EQ(capture_colours.dac[767], 0x21);
        }
        uint8_t row[2];
        EXPECT_EQ(read_capture_row(capture_reader.slot, row, 16, 0, &capture_reader.history), 0);
        EXPECT_TRUE(host_.messages.empty());
        capture_close();
    }
}

TEST_F(HostileTest, a_leading_record_with_a_negative_length_is_left_to_the_content_reader) {
    Bytes b;
    b.header();
    b.head(record_dac, -2);   // DAC record, length 0xFFFE
    b.fill(16, 0x5A);
    open_capture(b.b);
    EXPECT_EQ(capture_colours.dac[0], 0);
    uint8_t row[2];
    EXPECT_EQ(read_capture_row(capture_reader.slot, row, 16, 0, &capture_reader.history), 0);
    ASSERT_EQ(host_.messages.size(), 1u);
    EXPECT_EQ(host_.messages[0], "could not understand record");
}

TEST_F(HostileTest, a_leading_record_cut_short_by_the_end_of_the_file_ends_the_leading_records) {
    Bytes b;
    b.header();
    b.head(record_state, 180).fill(20, 0x01);   // 20 of 180 body bytes
    open_capture(b.b);
    EXPECT_EQ(capture_state.reserved_0, 0x0101);
    EXPECT_EQ(capture_state.width, 720);   // beyond the 20 bytes: the defaults stay
    uint8_t row[2];
    EXPECT_EQ(read_capture_row(capture_reader.slot, row, 16, 0, &capture_reader.history), 0);
}

// ---- Graphics rows ---------------------------------------------------------------

struct RowCase {
    const char* name;
    std::vector<uint8_t> content;   // the records after the header record
    int pixels;                     // asked of each row
    int rows;                       // rows delivered before the end
    std::vector<uint8_t> last_row;  // the last delivered row (prefix)
    const char* message;            // shown on the message line, or null
};

std::vector<RowCase> row_cases() {
    std::vector<RowCase> cases;
    cases.push_back({"a run past 200 bytes is cut at the row's end",
                     Bytes()
                         .head(record_packed_row, 4 + 6)
                         .word(1600)  // pixels
                         .word(0)     // checksum
                         .bytes({0xF7, 0xFF, 0x11, 0xF7, 0xFF, 0x22})  // 510 bytes unpacked
                         .head(record_repeat_row, 6).word(1600).word(0).word(0)
                         .b,
                     1600, 2, std::vector<uint8_t>(200, 0x11), nullptr});
    {
        // 500 literal bytes of packed data: more than the 404-byte buffer.
        Bytes b;
        b.head(record_packed_row, 4 + 500).word(1600).word(0);
        for (int i = 0; i < 500; ++i) {
            b.bytes({i & 0x7F});
        }
        b.head(record_packed_row, 4 + 1).word(8).word(0).bytes({0x3C});   // still found
        std::vector<uint8_t> first(200);
        for (int i = 0; i < 200; ++i) {
            first[size_t(i)] = uint8_t(i & 0x7F);
        }
        cases.push_back({"packed data over 404 bytes is cut and read past", b.b, 1600, 2,
                         {0x3C}, nullptr});
        cases.push_back({"packed data over 404 bytes keeps the row's first 200 bytes",
                         Bytes().head(record_packed_row, 4 + 500).word(1600).word(0)
                             .append(std::vector<uint8_t>(b.b.begin() + 8, b.b.begin() + 508))
                             .b,
                         1600, 1, first, nullptr});
    }
    cases.push_back({"packed data cut short by the end of the file",
                     Bytes()
                         .head(record_packed_row, 4 + 10).word(80).word(0)
                         .bytes({1, 2, 3})  // 3 of 10 packed bytes
                         .b,
                     80, 0, {}, nullptr});
    cases.push_back({"a record head cut short by the end of the file",
                     Bytes().bytes({record_packed_row, 0}).b, 80, 0, {}, nullptr});
    cases.push_back({"a row head without its checksum",
                     Bytes().head(record_packed_row, 4 + 1).word(8).b, 8, 0, {}, nullptr});
    cases.push_back({"a packed-row body too short for pixels and checksum",
                     Bytes().head(record_packed_row, 2).word(8).word(0).bytes({0x55}).b, 8, 0,
                     {}, nullptr});
    cases.push_back({"a negative packed-row length",
                     Bytes().head(record_packed_row, -4).word(8).word(0).b, 8, 0, {}, nullptr});
    cases.push_back({"a run code cut off by the end of the packed data",
                     Bytes()
                         .head(record_packed_row, 4 + 3).word(16).word(0)
                         .bytes({0x66, 0xF7, 0x05})  // literal, then an escape without value
                         .b,
                     16, 1, {0x66}, nullptr});
    cases.push_back({"a repeat-row entry above 3 delivers a blank row",
                     Bytes()
                         .head(record_packed_row, 4 + 2).word(16).word(0).bytes({0xAB, 0xCD})
                         .head(record_repeat_row, 6).word(16).word(0).word(7)
                         .b,
                     16, 2, {0x00, 0x00}, nullptr});
    cases.push_back({"a negative repeat-row entry delivers a blank row, and reading goes on",
                     Bytes()
                         .head(record_repeat_row, 6).word(16).word(0).word(-1)
                         .head(record_packed_row, 4 + 2).word(16).word(0).bytes({0x12, 0x34})
                         .b,
                     16, 2, {0x12, 0x34}, nullptr});
    cases.push_back({"a repeat row without its entry number",
                     Bytes().head(record_repeat_row, 6).word(16).word(0).b, 16, 0, {}, nullptr});
    cases.push_back({"a row claiming 5000 pixels delivers the 1600 a row holds",
                     Bytes()
                         .head(record_packed_row, 4 + 3).word(5000).word(0)
                         .bytes({0xF7, 200, 0x0F})
                         .b,
                     1600, 1, std::vector<uint8_t>(200, 0x0F), nullptr});
    cases.push_back({"a row with negative pixels delivers nothing",
                     Bytes().head(record_packed_row, 4 + 1).word(-8).word(0).bytes({1}).b, 8, 0,
                     {}, nullptr});
    cases.push_back({"an unknown record type",
                     Bytes().head(12, 6).word(8).word(0).word(0).b, 8, 0, {},
                     "could not understand record"});
    cases.push_back({"a text row among plane rows",
                     Bytes().head(record_text_row, 4).bytes({'A', 7, 'B', 7}).b, 8, 0, {},
                     "could not understand record"});
    cases.push_back({"the reserved record ends the rows silently",
                     Bytes()
                         .head(record_packed_row, 4 + 1).word(8).word(0).bytes({0x01})
                         .head(record_end_of_rows, 0)
                         .head(record_packed_row, 4 + 1).word(8).word(0).bytes({0x02})
                         .b,
                     8, 1, {0x01}, nullptr});
    return cases;
}

TEST_F(HostileTest, corrupt_plane_rows_end_in_a_message_or_a_silent_end_of_rows) {
    for (const RowCase& c : row_cases()) {
        SCOPED_TRACE(c.name);
        host_.messages.clear();
        open_capture(Bytes().header().append(c.content).b);
        // Exactly the row's bytes: the sanitizer sees any write past them.
        std::vector<uint8_t> row(size_t((c.pixels + 7) / 8));
        std::vector<uint8_t> last;
        int rows = 0;
        while (rows < 10) {
            std::fill(row.begin(), row.end(), 0);
            if (read_capture_row(capture_reader.slot, row.data(), c.pixels, 0,
                                 &capture_reader.history) == 0) {
                break;
            }
            last = row;
            ++rows;
        }
        EXPECT_EQ(rows, c.rows);
        ASSERT_GE(last.size(), c.last_row.size());
        EXPECT_EQ(std::vector<uint8_t>(last.begin(), last.begin() + long(c.last_row.size())),
                  c.last_row);
        if (c.message) {
            ASSERT_EQ(host_.messages.size(), 1u);
            EXPECT_EQ(host_.messages[0], c.message);
        } else {
            EXPECT_TRUE(host_.messages.empty());
        }
        capture_close();
    }
}

TEST_F(HostileTest, pixels_from_an_offset_never_read_or_write_past_the_row) {
    // A full 1600-pixel row, read from pixel 1 with a destination of exactly
    // the delivered bytes: the bit copy reaches the history row's last byte.
    Bytes b;
    b.header().head(record_packed_row, 4 + 3).word(1600).word(0).bytes({0xF7, 200, 0xFF});
    open_capture(b.b);
    std::vector<uint8_t> row(200);
    EXPECT_EQ(read_capture_row(capture_reader.slot, row.data(), 1599, 1, &capture_reader.history),
              1599);
    EXPECT_EQ(row[0], 0xFF);
    EXPECT_EQ(row[199], 0xFE);   // 1599 bits: the last one is not delivered
}

// ---- Text rows -------------------------------------------------------------------

struct TextCase {
    const char* name;
    std::vector<uint8_t> content;
    std::vector<int> cells;    // cells of each row read, up to the first 0
    const char* console;
};

std::vector<TextCase> text_cases() {
    std::vector<TextCase> cases;
    {
        // 500 bytes (250 cells): more than the 404-byte cell buffer.
        Bytes b;
        b.head(record_text_row, 500);
        for (int i = 0; i < 250; ++i) {
            b.bytes({'a' + i % 26, 0x07});
        }
        b.head(record_text_row, 2).bytes({'Z', 0x70});   // still found
        cases.push_back({"a text row over 404 bytes is cut to 202 cells", b.b, {202, 1}, ""});
    }
    cases.push_back({"a text row cut short by the end of the file",
                     Bytes().head(record_text_row, 160).bytes({'A', 7, 'B', 7}).b, {},
                     "bad text record ret:4 len:160\r\n"});
    cases.push_back({"a text row with a negative length",
                     Bytes().head(record_text_row, -2).bytes({'A', 7}).b, {},
                     "bad text record ret:0 len:-2\r\n"});
    cases.push_back({"a plane row among text rows",
                     Bytes().head(record_packed_row, 4 + 1).word(8).word(0).bytes({1}).b, {},
                     "not a valid text record\r\n"});
    cases.push_back({"a text-row head cut short", Bytes().bytes({record_text_row}).b, {}, ""});
    return cases;
}

TEST_F(HostileTest, corrupt_text_rows_end_in_a_console_message_or_a_silent_end) {
    for (const TextCase& c : text_cases()) {
        SCOPED_TRACE(c.name);
        host_.console_text.clear();
        open_capture(Bytes().header().append(c.content).b);
        std::vector<uint8_t> cells(text_row_bytes_max);
        std::vector<int> counts;
        while (counts.size() < 10) {
            int n = read_text_row(cells.data());
            if (n == 0) {
                break;
            }
            counts.push_back(n);
        }
        EXPECT_EQ(counts, c.cells);
        EXPECT_EQ(host_.console_text, c.console);
        EXPECT_TRUE(host_.messages.empty());
        capture_close();
    }
}

TEST_F(HostileTest, an_oversized_text_row_keeps_the_cells_that_fit) {
    Bytes b;
    b.header().head(record_text_row, 500);
    for (int i = 0; i < 250; ++i) {
        b.bytes({'a' + i % 26, i & 0xFF});
    }
    open_capture(b.b);
    std::vector<uint8_t> cells(text_row_bytes_max);
    ASSERT_EQ(read_text_row(cells.data()), 202);
    EXPECT_EQ(cells[0], 'a');
    EXPECT_EQ(cells[2 * 201], 'a' + 201 % 26);
    EXPECT_EQ(cells[2 * 201 + 1], 201);
}

}  // namespace
}  // namespace capture_test
