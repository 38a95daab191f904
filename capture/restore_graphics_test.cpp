// The graphics restore on the emulated machine: captures made by the writer
// are drawn through each memory layout's routines and read back from video
// memory pixel by pixel.
#include "capture/capture_reader_state.h"
#include "capture/restore_test_support.h"

#include <algorithm>

namespace restore_test {
namespace {

using GraphicsRestoreTest = capture_test::CaptureTest;

// Counts the pixels of rows first .. last - 1 that differ from expected(x, y)
// and reports the first of them.
template <typename Expected>
void expect_rows(Layout layout, int width, int first, int last, Expected expected) {
    int wrong = 0;
    for (int y = first; y < last; ++y) {
        for (int x = 0; x < width; ++x) {
            const int want = expected(x, y);
            const int got = draw_test::pixel(layout, x, y);
            if (got != want && wrong++ == 0) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << got << ", not " << want;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(RestoreBlockSizes, blocks_hold_whole_screen_rows_within_the_scratch_buffer) {
    struct Case {
        int width;
        int planes;
        int records;
        int screen_rows;
    };
    const Case cases[] = {
        {720, 1, 8, 8},   // Hercules
        {640, 4, 8, 2},   // EGA 640 x 350 and 640 x 200, VGA 640 x 480, 16 colours
        {640, 2, 8, 4},   // EGA 640 x 350, 4 colours
        {640, 1, 8, 8},   // EGA 640 x 350, 2 colours; CGA 640 x 200
        {320, 4, 24, 6},  // EGA 320 x 200, 16 colours
        {320, 8, 24, 3},  // VGA 320 x 200, 256 colours
        {320, 2, 24, 12}, // CGA 320 x 200, 4 colours
        {1, 1, 1000, 1000}, {1000, 8, 8, 1}, // 125 bytes x 8: exactly fills the buffer
        {1024, 8, 8, 1},                     // 128 bytes x 8: too big
        {8000, 1, 1, 1},                     // one 1000-byte row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.planes);
        EXPECT_EQ(restore_block_records(c.width, c.planes), c.records);
        EXPECT_EQ(restore_block_records(c.width, c.planes) / c.planes, c.screen_rows);
    }
    EXPECT_EQ(restore_block_records(0, 4), 0);
    EXPECT_EQ(restore_block_records(-9, 4), 0);
    EXPECT_EQ(restore_block_records(640, 0), 0);
}

TEST_F(GraphicsRestoreTest, every_graphics_screen_type_gets_back_the_captured_pixels) {
    for (const GraphicsScreen& s : graphics_screens) {
        SCOPED_TRACE(s.name);
        use_graphics_screen(s);
        CaptureState state;
        ASSERT_TRUE(capture_state_for_screen_type(s.screen_type, &state));
        const int planes = state.bits_per_pixel;
        const std::vector<uint8_t> picture = test_picture(state.width, state.height, planes);
        CaptureColours colours{};
        open_capture(encode_graphics_capture(state, colours, picture.data()));
        // 200 rows of 3 per block (256 colours) end in a shorter block of 2.
        EXPECT_TRUE(restore_graphics_screen());
        expect_rows(s.layout, s.width, 0, s.height,
                    [&](int x, int y) { return picture[size_t(y) * s.width + size_t(x)]; });
        EXPECT_TRUE(host_.messages.empty());
        capture_close();
    }
}

TEST_F(GraphicsRestoreTest, a_pixel_with_plane_bits_1_0_1_0_is_colour_5) {
    for (int type : {5, 11}) {
        const GraphicsScreen& s = graphics_screen(type);
        SCOPED_TRACE(s.name);
        use_graphics_screen(s);
        CaptureState state;
        ASSERT_TRUE(capture_state_for_screen_type(type, &state));
        state.height = 1;
        CaptureWriter writer = capture_start(state);
        const uint8_t leftmost[1] = {0x80};
        const uint8_t none[1] = {0x00};
        for (int p = 0; p < state.bits_per_pixel; ++p) {
            write_plane_row(&writer, p == 0 || p == 2 ? leftmost : none, 8);
        }
        open_capture(writer.bytes);
        EXPECT_TRUE(restore_graphics_screen());
        EXPECT_EQ(draw_test::pixel(s.layout, 0, 0), 5);
        EXPECT_EQ(draw_test::pixel(s.layout, 1, 0), 0);
        capture_close();
    }
}

// EGA 320 x 200 in 16 colours reads blocks of 24 plane rows, 6 screen rows.
// Each fixture cuts the picture's records somewhere; the screen starts in
// colour 9 so that rows the restore leaves alone can be told from drawn ones.
TEST_F(GraphicsRestoreTest, rows_that_run_out_mid_block_leave_the_complete_rows_drawn_and_fail) {
    struct Case {
        const char* name;
        int records;   // plane-row records kept
        int cut_bytes; // bytes of the next record kept as well
        int tail;      // record type after them (0: the file ends)
        int drawn_rows;
        const char* message;
    };
    const Case cases[] = {
        {"file ends after 4 rows and 2 planes of the first block", 18, 0, 0, 4, nullptr},
        {"file ends inside a record of the first block", 18, 9, 0, 4, nullptr},
        {"file ends after a block and 1 row and 1 plane", 24 + 5, 0, 0, 7, nullptr},
        {"file ends after whole blocks", 48, 0, 0, 12, nullptr},
        {"a reserved record after 2 rows and 2 planes, more rows behind it", 10, 0,
         record_end_of_rows, 2, nullptr},
        {"an unknown record after 3 rows, more rows behind it", 12, 0, 99, 3,
         "could not understand record"},
    };
    const GraphicsScreen& s = graphics_screen(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        use_graphics_screen(s);
        record_shown_texts();
        host_.messages.clear();
        planar16_fill_rect(0, 200, 0, 320, 0x90);
        const CaptureState state = graphics_state(320, 200, 4);
        const std::vector<uint8_t> picture = test_picture(320, 200, 4);
        CaptureWriter writer = capture_start(state);
        std::vector<size_t> ends; // where each plane-row record ends
        uint8_t row[capture_row_bytes_max + 1];
        for (int y = 0; y < 200; ++y) {
            for (int p = 0; p < 4; ++p) {
                plane_row(picture.data() + y * 320, 320, p, row);
                write_plane_row(&writer, row, 320);
                ends.push_back(writer.bytes.size());
            }
        }
        std::vector<uint8_t> bytes(writer.bytes.begin(), writer.bytes.begin() +
                                                             long(ends[size_t(c.records) - 1]) +
                                                             c.cut_bytes);
        if (c.tail != 0) {
            // The tail record, then the rest of the picture's records.
            capture_test::Bytes tail;
            tail.head(c.tail, 0);
            bytes.insert(bytes.end(), tail.b.begin(), tail.b.end());
            bytes.insert(bytes.end(), writer.bytes.begin() + long(ends[size_t(c.records) - 1]),
                         writer.bytes.end());
        }
        open_capture(bytes);
        EXPECT_FALSE(restore_graphics_screen());
        expect_rows(s.layout, 320, 0, c.drawn_rows,
                    [&](int x, int y) { return picture[size_t(y) * 320 + size_t(x)]; });
        // A message is shown on the screen's last row of cells, pixel rows
        // 180 to 191, and erased there; every other row is left alone.
        if (c.message != nullptr) {
            expect_rows(s.layout, 320, c.drawn_rows, 180, [](int, int) { return 9; });
            expect_rows(s.layout, 320, 192, 200, [](int, int) { return 9; });
        } else {
            expect_rows(s.layout, 320, c.drawn_rows, 200, [](int, int) { return 9; });
        }
        if (c.message != nullptr) {
            ASSERT_EQ(shown_texts.size(), 1u);
            EXPECT_EQ(shown_texts[0], c.message);
            EXPECT_EQ(host_.messages.size(), 1u); // a key was awaited
        } else {
            EXPECT_TRUE(shown_texts.empty());
            EXPECT_TRUE(host_.messages.empty());
        }
        capture_close();
    }
}

TEST_F(GraphicsRestoreTest, a_1024_pixel_capture_in_8_planes_is_too_big_and_draws_nothing) {
    const GraphicsScreen& s = graphics_screen(11);
    use_graphics_screen(s);
    record_shown_texts();
    const CaptureState state = graphics_state(1024, 4, 8);
    const std::vector<uint8_t> picture = test_picture(1024, 4, 8);
    CaptureColours colours{};
    open_capture(encode_graphics_capture(state, colours, picture.data()));
    const std::vector<uint8_t> before = draw_test::snapshot(s.layout);
    EXPECT_FALSE(restore_graphics_screen());
    ASSERT_EQ(shown_texts.size(), 1u);
    EXPECT_EQ(shown_texts[0], "it's too big");
    EXPECT_EQ(host_.messages.size(), 1u); // a key was awaited
    // Nothing drawn but the message, on the last row of cells (pixel rows
    // 180 to 191 of the 320-byte rows), erased after its key.
    std::vector<uint8_t> after = draw_test::snapshot(s.layout);
    std::vector<uint8_t> expected = before;
    std::fill(after.begin() + 180 * 320, after.begin() + 192 * 320, 0);
    std::fill(expected.begin() + 180 * 320, expected.begin() + 192 * 320, 0);
    EXPECT_TRUE(after == expected);
    // No row was read either: the first plane row is still there.
    uint8_t row[128] = {};
    EXPECT_EQ(read_capture_row(capture_reader.slot, row, 1024, 0, &capture_reader.history), 1024);
}

TEST_F(GraphicsRestoreTest, records_past_the_capture_height_are_not_drawn) {
    const GraphicsScreen& s = graphics_screen(12);
    use_graphics_screen(s);
    // 10 rows on a CGA 640 x 200 screen (8 rows per block), and four records
    // too many in the file.
    CaptureWriter writer = capture_start(graphics_state(640, 10, 1));
    uint8_t ones[80];
    std::fill(std::begin(ones), std::end(ones), 0xFF);
    for (int y = 0; y < 14; ++y) {
        write_plane_row(&writer, ones, 640);
    }
    open_capture(writer.bytes);
    EXPECT_TRUE(restore_graphics_screen());
    expect_rows(s.layout, 640, 0, 10, [](int, int) { return 1; });
    expect_rows(s.layout, 640, 10, 20, [](int, int) { return 0; });
}

TEST_F(GraphicsRestoreTest, a_block_never_shows_bits_the_block_before_left_in_the_buffer) {
    const GraphicsScreen& s = graphics_screen(12);
    use_graphics_screen(s);
    // 100 pixels (13 bytes, 72 rows per block) are delivered bit by bit. The
    // first block is all ink, the second holds blank rows and rows of only
    // 50 pixels.
    const int width = 100;
    ASSERT_EQ(restore_block_records(width, 1), 72);
    CaptureWriter writer = capture_start(graphics_state(width, 100, 1));
    uint8_t ones[13];
    std::fill(std::begin(ones), std::end(ones), 0xFF);
    const uint8_t blank[13] = {};
    for (int y = 0; y < 100; ++y) {
        if (y < 72) {
            write_plane_row(&writer, ones, width);
        } else if (y % 2 == 0) {
            write_plane_row(&writer, blank, width);
        } else {
            write_plane_row(&writer, ones, 50);
        }
    }
    open_capture(writer.bytes);
    EXPECT_TRUE(restore_graphics_screen());
    expect_rows(s.layout, width, 0, 72, [](int, int) { return 1; });
    expect_rows(s.layout, width, 72, 100,
                [](int x, int y) { return (y % 2 == 1 && x < 50) ? 1 : 0; });
}

TEST_F(GraphicsRestoreTest, each_strip_is_cleared_before_its_planes_are_xored_in) {
    // On a screen that held other pixels, the restored rows show the capture
    // alone: the XOR of the planes starts from colour 0.
    const GraphicsScreen& s = graphics_screen(10);
    use_graphics_screen(s);
    planar16_fill_rect(0, 480, 0, 640, 0xF0);
    const CaptureState state = graphics_state(640, 6, 4);
    const std::vector<uint8_t> picture = test_picture(640, 6, 4);
    CaptureColours colours{};
    open_capture(encode_graphics_capture(state, colours, picture.data()));
    EXPECT_TRUE(restore_graphics_screen());
    expect_rows(s.layout, 640, 0, 6,
                [&](int x, int y) { return picture[size_t(y) * 640 + size_t(x)]; });
    expect_rows(s.layout, 640, 6, 8, [](int, int) { return 15; });
}

} // namespace
} // namespace restore_test
