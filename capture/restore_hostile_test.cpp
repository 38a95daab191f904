// Truncated, oversized and corrupt captures drawn by the restores on every
// memory layout. Each must end in false or true as stated, with the reader's
// own messages, and never touch memory outside the buffers (the sanitizer
// build runs these). The record streams are those the reader's own hostile
// tests use, here behind a state record and read through the restore.
#include "capture/restore_test_support.h"

namespace restore_test {
namespace {

using capture_test::Bytes;
using HostileRestoreTest = capture_test::CaptureTest;

// One screen of each memory layout.
constexpr int layout_screens[] = {3, 10, 11, 12, 13};

// The header and the state record of a capture.
Bytes lead(const CaptureState& state) {
    Bytes b;
    b.header().head(record_state, capture_state_size);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&state);
    b.b.insert(b.b.end(), bytes, bytes + capture_state_size);
    return b;
}

Bytes graphics_lead(int width, int height, int planes) {
    return lead(graphics_state(width, height, planes));
}

// A colour text capture of the given rows.
Bytes text_lead(int rows) {
    CaptureState state;
    capture_state_defaults(&state);
    capture_state_for_group(3, 640, 200, 4, &state);
    state.rows = int16_t(rows);
    return lead(state);
}

struct RowFixture {
    const char* name;
    std::vector<uint8_t> content; // the records after the leading records
    int pixels;                   // the capture's width
    const char* message;          // shown on the message line, or null
};

std::vector<RowFixture> row_fixtures() {
    std::vector<RowFixture> f;
    f.push_back({"a run past 200 bytes",
                 Bytes()
                     .head(record_packed_row, 4 + 6)
                     .word(1600)
                     .word(0)
                     .bytes({0xF7, 0xFF, 0x11, 0xF7, 0xFF, 0x22})
                     .head(record_repeat_row, 6)
                     .word(1600)
                     .word(0)
                     .word(0)
                     .b,
                 1600, nullptr});
    {
        Bytes b;
        b.head(record_packed_row, 4 + 500).word(1600).word(0);
        for (int i = 0; i < 500; ++i) {
            b.bytes({i & 0x7F});
        }
        b.head(record_packed_row, 4 + 1).word(8).word(0).bytes({0x3C});
        f.push_back({"packed data over 404 bytes", b.b, 1600, nullptr});
    }
    f.push_back({"packed data cut short by the end of the file",
                 Bytes().head(record_packed_row, 4 + 10).word(80).word(0).bytes({1, 2, 3}).b, 80,
                 nullptr});
    f.push_back({"a record head cut short", Bytes().bytes({record_packed_row, 0}).b, 80, nullptr});
    f.push_back({"a row head without its checksum",
                 Bytes().head(record_packed_row, 4 + 1).word(8).b, 8, nullptr});
    f.push_back({"a packed-row body too short for pixels and checksum",
                 Bytes().head(record_packed_row, 2).word(8).word(0).bytes({0x55}).b, 8, nullptr});
    f.push_back({"a negative packed-row length",
                 Bytes().head(record_packed_row, -4).word(8).word(0).b, 8, nullptr});
    f.push_back(
        {"a run code cut off by the end of the packed data",
         Bytes().head(record_packed_row, 4 + 3).word(16).word(0).bytes({0x66, 0xF7, 0x05}).b, 16,
         nullptr});
    f.push_back({"a repeat-row entry above 3",
                 Bytes()
                     .head(record_packed_row, 4 + 2)
                     .word(16)
                     .word(0)
                     .bytes({0xAB, 0xCD})
                     .head(record_repeat_row, 6)
                     .word(16)
                     .word(0)
                     .word(7)
                     .b,
                 16, nullptr});
    f.push_back({"a negative repeat-row entry",
                 Bytes()
                     .head(record_repeat_row, 6)
                     .word(16)
                     .word(0)
                     .word(-1)
                     .head(record_packed_row, 4 + 2)
                     .word(16)
                     .word(0)
                     .bytes({0x12, 0x34})
                     .b,
                 16, nullptr});
    f.push_back({"a repeat row without its entry number",
                 Bytes().head(record_repeat_row, 6).word(16).word(0).b, 16, nullptr});
    f.push_back(
        {"a row claiming 5000 pixels",
         Bytes().head(record_packed_row, 4 + 3).word(5000).word(0).bytes({0xF7, 200, 0x0F}).b, 1600,
         nullptr});
    f.push_back({"a row with negative pixels",
                 Bytes().head(record_packed_row, 4 + 1).word(-8).word(0).bytes({1}).b, 8, nullptr});
    f.push_back({"an unknown record type", Bytes().head(12, 6).word(8).word(0).word(0).b, 8,
                 "could not understand record"});
    f.push_back({"a text row among plane rows",
                 Bytes().head(record_text_row, 4).bytes({'A', 7, 'B', 7}).b, 8,
                 "could not understand record"});
    f.push_back({"the reserved record with rows behind it",
                 Bytes()
                     .head(record_packed_row, 4 + 1)
                     .word(8)
                     .word(0)
                     .bytes({0x01})
                     .head(record_end_of_rows, 0)
                     .head(record_packed_row, 4 + 1)
                     .word(8)
                     .word(0)
                     .bytes({0x02})
                     .b,
                 8, nullptr});
    f.push_back({"no content at all", {}, 640, nullptr});
    return f;
}

// Every fixture has fewer rows than its 4-row capture: the restore fails,
// with the reader's message where the fixture has one.
TEST_F(HostileRestoreTest, corrupt_plane_rows_end_the_restore_on_every_layout) {
    for (int type : layout_screens) {
        const GraphicsScreen& s = graphics_screen(type);
        for (int planes : {1, 4}) {
            for (const RowFixture& f : row_fixtures()) {
                SCOPED_TRACE(::testing::Message()
                             << s.name << ", " << planes << " planes: " << f.name);
                use_graphics_screen(s);
                record_shown_texts();
                open_capture(graphics_lead(f.pixels, 4, planes).append(f.content).b);
                EXPECT_FALSE(restore_graphics_screen());
                if (f.message != nullptr) {
                    ASSERT_EQ(shown_texts.size(), 1u);
                    EXPECT_EQ(shown_texts[0], f.message);
                } else {
                    EXPECT_TRUE(shown_texts.empty());
                }
                capture_close();
            }
        }
    }
}

// Capture states whose sizes the block arithmetic or the drawing routines
// must not take at face value. Each is followed by rows of full ink.
TEST_F(HostileRestoreTest, capture_sizes_out_of_range_are_refused_or_drawn_within_bounds) {
    struct Case {
        const char* name;
        int width;
        int height;
        int planes;
        int records;    // rows of full ink in the file
        int row_pixels; // pixels of each
        bool result;
        bool draws; // false: the top rows must stay blank
        const char* message;
    };
    const Case cases[] = {
        {"width 0", 0, 4, 1, 4, 8, false, false, nullptr},
        {"negative width", -8, 4, 1, 4, 8, false, false, nullptr},
        {"no planes", 640, 4, 0, 4, 640, false, false, nullptr},
        {"9 planes", 8, 2, 9, 18, 8, false, false, nullptr},
        {"255 planes", 8, 2, 255, 20, 8, false, false, nullptr},
        {"width 32767", 32767, 2, 1, 2, 1600, false, false, "it's too big"},
        {"width 1601 in 8 planes", 1601, 2, 8, 16, 1600, false, false, "it's too big"},
        {"negative height: no rows to draw", 640, -1, 1, 2, 640, true, false, nullptr},
        {"width 8000: one 1000-byte row per block", 8000, 3, 1, 3, 1600, true, true, nullptr},
        {"width 1600 in 3 planes", 1600, 3, 3, 9, 1600, true, true, nullptr},
        {"width 1600 in 8 planes", 1600, 2, 8, 16, 1600, false, false, "it's too big"},
        {"rows of 1600 pixels in a capture of 16", 16, 3, 1, 3, 1600, true, true, nullptr},
        {"rows of 8 pixels in a capture of 1600", 1600, 3, 1, 3, 8, true, true, nullptr},
        {"height 32767 with 5 rows", 640, 32767, 1, 5, 640, false, true, nullptr},
    };
    uint8_t ink[capture_row_bytes_max];
    std::fill(std::begin(ink), std::end(ink), 0xFF);
    for (int type : layout_screens) {
        const GraphicsScreen& s = graphics_screen(type);
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << s.name << ": " << c.name);
            use_graphics_screen(s);
            record_shown_texts();
            CaptureState state;
            capture_state_defaults(&state);
            capture_state_for_group(0, c.width, c.height, c.planes, &state);
            CaptureWriter writer = capture_start(state);
            for (int r = 0; r < c.records; ++r) {
                write_plane_row(&writer, ink, c.row_pixels);
            }
            open_capture(writer.bytes);
            EXPECT_EQ(restore_graphics_screen(), c.result);
            // Full ink in an odd number of planes leaves no pixel at colour 0
            // in any layout; the mode set left the screen at colour 0.
            int inked = 0;
            for (int y = 0; y < 4; ++y) {
                for (int x = 0; x < 64; ++x) {
                    inked += draw_test::pixel(s.layout, x, y) != 0;
                }
            }
            if (c.draws) {
                EXPECT_GT(inked, 0);
            } else {
                EXPECT_EQ(inked, 0);
            }
            if (c.message != nullptr) {
                ASSERT_EQ(shown_texts.size(), 1u);
                EXPECT_EQ(shown_texts[0], c.message);
            } else {
                EXPECT_TRUE(shown_texts.empty());
            }
            capture_close();
        }
    }
}

TEST_F(HostileRestoreTest, without_graphics_routines_nothing_is_drawn) {
    // The text screen after a reset has no drawing slots.
    use_text_screen(pc::Adapter::vga, 3, 0xB800);
    CaptureState state = graphics_state(640, 2, 1);
    CaptureColours colours{};
    const std::vector<uint8_t> picture(640 * 2, 1);
    open_capture(encode_graphics_capture(state, colours, picture.data()));
    EXPECT_FALSE(restore_graphics_screen());
}

struct TextFixture {
    const char* name;
    std::vector<uint8_t> content;
    const char* console; // what the console shows first
};

std::vector<TextFixture> text_fixtures() {
    std::vector<TextFixture> f;
    {
        Bytes b;
        b.head(record_text_row, 500);
        for (int i = 0; i < 250; ++i) {
            b.bytes({'a' + i % 26, 0x07});
        }
        b.head(record_text_row, 2).bytes({'Z', 0x70});
        f.push_back({"a text row over 404 bytes", b.b, ""});
    }
    f.push_back({"a text row cut short by the end of the file",
                 Bytes().head(record_text_row, 160).bytes({'A', 7, 'B', 7}).b,
                 "bad text record ret:4 len:160\r\n"});
    f.push_back({"a text row with a negative length",
                 Bytes().head(record_text_row, -2).bytes({'A', 7}).b,
                 "bad text record ret:0 len:-2\r\n"});
    f.push_back({"a plane row among text rows",
                 Bytes().head(record_packed_row, 4 + 1).word(8).word(0).bytes({1}).b,
                 "not a valid text record\r\n"});
    f.push_back({"a text-row head cut short", Bytes().bytes({record_text_row}).b, ""});
    f.push_back({"no content at all", {}, ""});
    return f;
}

// Each fixture has fewer good rows than its capture's rows: the restore
// reads on over the bad records to the end and fails.
TEST_F(HostileRestoreTest, corrupt_text_rows_end_the_restore_in_false) {
    for (int rows : {10, 32767}) {
        for (const TextFixture& f : text_fixtures()) {
            SCOPED_TRACE(::testing::Message() << rows << " rows: " << f.name);
            host_.console_text.clear();
            use_text_screen(pc::Adapter::vga, 3, 0xB800);
            open_capture(text_lead(rows).append(f.content).b);
            EXPECT_FALSE(restore_text_screen());
            EXPECT_EQ(host_.console_text.rfind(f.console, 0), 0u) << host_.console_text;
            EXPECT_TRUE(host_.messages.empty());
            capture_close();
        }
    }
}

TEST_F(HostileRestoreTest, an_oversized_text_row_shows_its_first_80_cells) {
    use_text_screen(pc::Adapter::vga, 3, 0xB800);
    Bytes b = text_lead(2);
    b.head(record_text_row, 500);
    for (int i = 0; i < 250; ++i) {
        b.bytes({'a' + i % 26, i & 0xFF});
    }
    b.head(record_text_row, 2).bytes({'Z', 0x70});
    open_capture(b.b);
    EXPECT_TRUE(restore_text_screen());
    for (int col = 0; col < 80; ++col) {
        EXPECT_EQ(peek_byte(0xB800, uint16_t(2 * col)), 'a' + col % 26);
        EXPECT_EQ(peek_byte(0xB800, uint16_t(2 * col + 1)), col);
    }
    EXPECT_EQ(peek_byte(0xB800, 160), 'Z');
    EXPECT_EQ(peek_byte(0xB800, 161), 0x70);
    EXPECT_EQ(peek_byte(0xB800, 162), ' '); // the rest of row 1 as the mode set left it
}

} // namespace
} // namespace restore_test
