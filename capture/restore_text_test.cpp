// The text restore on the emulated machine: text-row records back into text
// memory, read back cell by cell from the screen's segment.
#include "capture/restore_test_support.h"

namespace restore_test {
namespace {

constexpr uint8_t marker_char = '#';
constexpr uint8_t marker_attribute = 0x1E;

class TextRestoreTest : public capture_test::CaptureTest {
  protected:
    void use_screen(pc::Adapter adapter, uint8_t mode, uint16_t segment) {
        use_text_screen(adapter, mode, segment);
        segment_ = segment;
    }

    // Every cell of the 80 x 25 screen set to the marker, so that cells the
    // restore leaves alone can be told from written ones.
    void fill_with_marker() {
        for (int cell = 0; cell < 2000; ++cell) {
            poke_byte(segment_, uint16_t(2 * cell), marker_char);
            poke_byte(segment_, uint16_t(2 * cell + 1), marker_attribute);
        }
    }

    uint16_t cell(int row, int col) const {
        const uint16_t offset = uint16_t((row * 80 + col) * 2);
        return uint16_t(peek_byte(segment_, offset) | (peek_byte(segment_, offset + 1) << 8));
    }

    static uint16_t marker() { return uint16_t(marker_char | (marker_attribute << 8)); }

    uint16_t segment_ = 0xB800;
};

// The cell of capture row r, column c: characters and attributes that differ
// from row to row and column to column.
uint16_t capture_cell(int r, int c) {
    return uint16_t(((r * 7 + c) % 223 + 32) | (((r * 16 + c) & 0xFF) << 8));
}

// A text-row record of count cells of capture row r.
void write_row(CaptureWriter* writer, int r, int count) {
    std::vector<uint8_t> cells;
    for (int c = 0; c < count; ++c) {
        cells.push_back(uint8_t(capture_cell(r, c) & 0xFF));
        cells.push_back(uint8_t(capture_cell(r, c) >> 8));
    }
    write_text_row(writer, cells.data(), count);
}

CaptureState text_state(int group, int rows) {
    CaptureState state;
    capture_state_defaults(&state);
    capture_state_for_group(group, 720, 350, 4, &state);
    state.rows = int16_t(rows);
    return state;
}

TEST_F(TextRestoreTest, a_capture_of_25_rows_fills_the_text_screen_of_its_segment) {
    struct Case {
        const char* name;
        pc::Adapter adapter;
        uint8_t mode;
        uint16_t segment;
        int group;
    };
    const Case cases[] = {
        {"monochrome text on Hercules", pc::Adapter::hercules, 7, 0xB000, 2},
        {"colour text on VGA", pc::Adapter::vga, 3, 0xB800, 3},
        {"colour text on CGA", pc::Adapter::cga, 3, 0xB800, 3},
        // Attributes are copied as they stand, not translated.
        {"monochrome capture on a colour screen", pc::Adapter::vga, 3, 0xB800, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        use_screen(c.adapter, c.mode, c.segment);
        CaptureWriter writer = capture_start(text_state(c.group, 25));
        for (int r = 0; r < 25; ++r) {
            write_row(&writer, r, 80);
        }
        open_capture(writer.bytes);
        uint16_t shape_before, position_before, shape_after, position_after;
        pc::bios_get_cursor(0, &shape_before, &position_before);
        EXPECT_TRUE(restore_text_screen());
        int wrong = 0;
        for (int r = 0; r < 25; ++r) {
            for (int col = 0; col < 80; ++col) {
                wrong += cell(r, col) != capture_cell(r, col);
            }
        }
        EXPECT_EQ(wrong, 0);
        pc::bios_get_cursor(0, &shape_after, &position_after);
        EXPECT_EQ(position_after, position_before);
        EXPECT_EQ(host_.console_text, "");
        capture_close();
    }
}

TEST_F(TextRestoreTest, a_capture_of_30_rows_reads_all_30_and_writes_the_first_25) {
    use_screen(pc::Adapter::vga, 3, 0xB800);
    // What lies after the 25 rows in text memory, to see that nothing lands there.
    std::vector<uint8_t> after_screen;
    for (uint16_t offset = 4000; offset < 4000 + 5 * 160; ++offset) {
        after_screen.push_back(peek_byte(0xB800, offset));
    }
    CaptureWriter writer = capture_start(text_state(3, 30));
    for (int r = 0; r < 30; ++r) {
        write_row(&writer, r, 80);
    }
    write_row(&writer, 30, 80); // one more record than the capture's rows
    open_capture(writer.bytes);
    EXPECT_TRUE(restore_text_screen());
    for (int r = 0; r < 25; ++r) {
        EXPECT_EQ(cell(r, 0), capture_cell(r, 0));
        EXPECT_EQ(cell(r, 79), capture_cell(r, 79));
    }
    for (uint16_t offset = 4000; offset < 4000 + 5 * 160; ++offset) {
        EXPECT_EQ(peek_byte(0xB800, offset), after_screen[offset - 4000u]);
    }
    // Rows 25 to 29 were read: the next record is the 31st.
    uint8_t cells[text_row_bytes_max];
    ASSERT_EQ(read_text_row(cells), 80);
    EXPECT_EQ(cells[0], capture_cell(30, 0) & 0xFF);
}

// Rows of odd lengths and missing or bad records; the screen starts out
// filled with the marker cell.
TEST_F(TextRestoreTest, short_long_missing_and_bad_rows_leave_the_cells_they_do_not_cover) {
    struct Case {
        const char* name;
        int rows;                 // the capture state's rows
        std::vector<int> records; // cells of each record; -1 a record of another type
        bool result;
        const char* console;
    };
    const Case cases[] = {
        {"a 40-cell row leaves the rest of its row",
         25,
         {80, 80, 80, 40, 80, 80, 80, 80, 80, 80, 80, 80, 80,
          80, 80, 80, 80, 80, 80, 80, 80, 80, 80, 80, 80},
         true,
         ""},
        {"a row of 202 cells is cut at column 80 and leaves the next row alone",
         3,
         {202, 10, 80},
         true,
         ""},
        {"a capture that ends after 10 rows",
         25,
         {80, 80, 80, 80, 80, 80, 80, 80, 80, 80},
         false,
         ""},
        {"a record of another type costs only its row",
         25,
         {80, 80, 80, 80, 80, -1, 80, 80, 80, 80, 80, 80, 80,
          80, 80, 80, 80, 80, 80, 80, 80, 80, 80, 80, 80},
         true,
         "not a valid text record\r\n"},
        {"an empty last row reports failure", 3, {80, 80, 0}, false, ""},
        {"no rows: nothing is read", 0, {80}, false, ""},
        {"negative rows: nothing is read", -4, {80}, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host_.console_text.clear();
        use_screen(pc::Adapter::vga, 3, 0xB800);
        fill_with_marker();
        CaptureWriter writer = capture_start(text_state(3, c.rows));
        for (size_t r = 0; r < c.records.size(); ++r) {
            if (c.records[r] < 0) {
                const uint8_t nothing = 0;
                write_record(&writer, record_text_row + 1, &nothing, 0);
            } else {
                write_row(&writer, int(r), c.records[r]);
            }
        }
        open_capture(writer.bytes);
        EXPECT_EQ(restore_text_screen(), c.result);
        int wrong = 0;
        for (int r = 0; r < 25; ++r) {
            const bool read = r < c.rows && size_t(r) < c.records.size();
            const int cells = read ? c.records[size_t(r)] : 0;
            for (int col = 0; col < 80; ++col) {
                const uint16_t want = col < cells ? capture_cell(r, col) : marker();
                wrong += cell(r, col) != want;
            }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(host_.console_text, c.console);
        capture_close();
    }
}

} // namespace
} // namespace restore_test
