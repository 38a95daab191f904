// The capture writer against the capture reader: packing and checksum
// examples, and whole captures of every plane depth and of a text screen read
// back through slot 0, plain, scrambled and inside a read window.
#include "capture/capture_reader_state.h"
#include "tools/capture_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "capture/capture_test_support.h"
#include "tools/dcx_writer.h"

namespace {

using capture_test::CaptureTest;

TEST(PackRow, packs_as_the_capture_utility_does) {
    struct Case {
        std::vector<uint8_t> row;
        std::vector<uint8_t> packed;
    };
    // After 255 bytes the count is back at 0 but the value is still 0xF7. The 0x00 that follows
    // then flushes that empty run, and flush_run writes a triple for the escape value even at
    // count 0.
    std::vector<uint8_t> f7s(255, 0xF7);
    f7s.push_back(0x00);
    const Case cases[] = {
        {std::vector<uint8_t>(200, 0x5A), {0xF7, 0xC8, 0x5A}},
        {{0xF7}, {0xF7, 0x01, 0xF7}},
        {std::vector<uint8_t>(300, 0x00), {0xF7, 0xFF, 0x00, 0xF7, 0x2D, 0x00}},
        {{0x41, 0x41}, {0x41, 0x41}},
        // The run of F7 split at 255 leaves an empty run, written with count 0.
        {f7s, {0xF7, 0xFF, 0xF7, 0xF7, 0x00, 0xF7, 0x00}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pack_row(c.row.data(), int(c.row.size())), c.packed) << c.row.size() << " bytes";
        std::vector<uint8_t> back(capture_row_bytes_max + 100);
        // Rows longer than the reader's row limit are checked in packed form only; the others must
        // also unpack to the row they came from.
        if (c.row.size() <= capture_row_bytes_max) {
            const int n = unpack_row(back.data(), c.packed.data(), int(c.packed.size()));
            ASSERT_EQ(n, int(c.row.size()));
            EXPECT_EQ(std::vector<uint8_t>(back.begin(), back.begin() + n), c.row);
        }
    }
}

// After 0x61, 0x62 and 0x63, a goes 61, C3, 26 and b goes 61, 24, 4A, both wrapping at 256, which
// puts 4A in the high byte and 26 in the low one.
TEST(PackRow, the_checksum_of_abc_is_4a26) {
    EXPECT_EQ(row_checksum(reinterpret_cast<const uint8_t*>("abc"), 3), 0x4A26);
}

enum class Stored { plain, scrambled, windowed };

// Runs the writer's output through the real reader. A test encodes a capture, open_stored puts it
// in the form asked for and opens it, and the test then reads rows in the order in which they were
// written.
class WriterRoundTrip : public CaptureTest {
protected:
    // The window pointers refer to members of this fixture, so they are withdrawn before the
    // object goes away.
    void TearDown() override {
        slot_use_window(nullptr, nullptr);
        CaptureTest::TearDown();
    }

    // Stores the capture as asked and opens it as slot 0 would be by the viewer.
    void open_stored(const std::vector<uint8_t>& capture, Stored how) {
        std::vector<uint8_t> bytes = capture;
        window_offset_ = 0;
        window_length_ = 0;
        if (how == Stored::scrambled) bytes = scrambled_copy(capture);
        if (how == Stored::windowed) {
            window_offset_ = 1000;
            window_length_ = int32_t(capture.size());
            // The padding is 0xF7 on both sides, so a read that strays outside the window gets
            // these bytes instead of capture data.
            bytes = place_in_window(capture, 1000, 333, 0xF7);
        }
        // The window must be set before the capture is opened. Plain and scrambled captures pass
        // an offset and length of 0 and are expected to be read whole.
        slot_use_window(&window_offset_, &window_length_);
        open_capture(bytes);
        // The reader has to find out by itself whether the bytes are scrambled, as nothing passed
        // to it says so.
        EXPECT_EQ(scramble_file_flag(), how == Stored::scrambled ? 1 : 0);
    }

    // Members rather than locals, because slot_use_window is given their addresses and reading
    // goes on after open_stored has returned.
    int32_t window_offset_ = 0;
    int32_t window_length_ = 0;
};

// Pixels with rows that repeat (so repeat-row records are written) and rows
// that do not, over every colour of the depth.
std::vector<uint8_t> test_pixels(int width, int height, int bits) {
    std::vector<uint8_t> pixels(size_t(width) * height);
    const int colours = 1 << bits;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Rows 3 to 5 and 15 to 17 of the 20 get band 0 and so are identical, with value x /
            // 7. The other rows use their own y.
            const int band = (y / 3) % 4 == 1 ? 0 : y;
            pixels[size_t(y) * width + x] = uint8_t((x / 7 + band * 5 + (x * band) % 3) % colours);
        }
    }
    return pixels;
}

// The local state is what gets written; the global capture_state is what the reader took from the
// file. The shapes cover 1, 2, 4 and 8 planes, each stored in all three ways.
TEST_F(WriterRoundTrip, graphics_captures_of_every_depth_read_back_the_same_plane_rows) {
    const struct {
        int group, width, height, bits;
    } shapes[] = {{1, 720, 20, 1}, {5, 320, 20, 2}, {0, 640, 20, 4}, {4, 320, 20, 8}};
    for (const auto& s : shapes) {
        for (Stored how : {Stored::plain, Stored::scrambled, Stored::windowed}) {
            SCOPED_TRACE(testing::Message() << s.bits << " planes, stored " << int(how));
            CaptureState state;
            // capture_state_for_group sets only some of the fields, so the defaults have to come
            // first.
            capture_state_defaults(&state);
            capture_state_for_group(s.group, s.width, s.height, s.bits, &state);
            CaptureColours colours{};
            for (int i = 0; i < colour_map_size; ++i) colours.colour_map[i] = uint8_t(i);
            const std::vector<uint8_t> pixels = test_pixels(s.width, s.height, s.bits);
            open_stored(encode_graphics_capture(state, colours, pixels.data()), how);
            EXPECT_EQ(capture_state.width, s.width);
            EXPECT_EQ(capture_state.bits_per_pixel, s.bits);

            const int bytes = (s.width + 7) / 8;
            for (int y = 0; y < s.height; ++y) {
                for (int p = 0; p < s.bits; ++p) {
                    uint8_t want[capture_row_bytes_max] = {};
                    // The expected row is made straight from the pixels with plane_row, so
                    // packing, repeat records and history all lie between it and the row read
                    // back.
                    plane_row(&pixels[size_t(y) * s.width], s.width, p, want);
                    uint8_t got[capture_row_bytes_max + 1] = {};
                    // Rows must be read without gaps, line by line and plane by plane, because a
                    // repeat record refers to the history built up by the rows before it.
                    ASSERT_EQ(read_capture_row(capture_reader.slot, got, s.width, 0,
                                               &capture_reader.history),
                              s.width)
                        << "row " << y << " plane " << p;
                    ASSERT_EQ(std::memcmp(got, want, size_t(bytes)), 0)
                        << "row " << y << " plane " << p;
                }
            }
            // One read past the last row must return 0, which shows that no record is left over.
            uint8_t more[capture_row_bytes_max + 1];
            EXPECT_EQ(read_capture_row(capture_reader.slot, more, s.width, 0,
                                       &capture_reader.history),
                      0);
            capture_close();
        }
    }
}

TEST_F(WriterRoundTrip, a_text_capture_reads_back_the_same_cells) {
    for (Stored how : {Stored::plain, Stored::scrambled, Stored::windowed}) {
        SCOPED_TRACE(int(how));
        CaptureState state;
        capture_state_defaults(&state);
        // Type 2 is the colour text screen of 80 by 25, so there are 4000 bytes of cells.
        ASSERT_TRUE(capture_state_for_screen_type(2, &state));
        CaptureColours colours{};
        default_text_colours(&colours);
        std::vector<uint8_t> cells(size_t(state.rows) * state.columns * 2);
        // The first byte of row r is 1121 * r, or 97 * r modulo 256, which differs for all 25
        // rows. With i * 7 alone, every eighth row would be the same, and a row read out of place
        // could go unnoticed.
        for (size_t i = 0; i < cells.size(); ++i) cells[i] = uint8_t(i * 7 + i / 160);
        open_stored(encode_text_capture(state, colours, cells.data()), how);
        EXPECT_EQ(capture_state.kind, capture_kind_text);
        for (int row = 0; row < state.rows; ++row) {
            uint8_t buffer[text_row_bytes_max];
            ASSERT_EQ(read_text_row(buffer), state.columns) << "row " << row;
            ASSERT_EQ(std::memcmp(buffer, &cells[size_t(row) * state.columns * 2],
                                  size_t(state.columns) * 2),
                      0)
                << "row " << row;
        }
        capture_close();
    }
}

TEST_F(WriterRoundTrip, dcx_files_from_the_writer_open_as_plain_or_scrambled) {
    BitPage page;
    page.width = 64;
    page.height = 8;
    page.ink.assign(size_t(page.width) * page.height, 0);
    // Every third pixel is ink, so the page is neither blank nor solid.
    for (size_t i = 0; i < page.ink.size(); i += 3) page.ink[i] = 1;
    std::vector<uint8_t> dcx;
    std::string error;
    ASSERT_TRUE(encode_dcx({page, page}, &dcx, &error)) << error;
    for (bool scrambled : {false, true}) {
        const std::string path =
            write_file(scrambled ? "s.dcx" : "p.dcx", scrambled ? scrambled_copy(dcx) : dcx);
        const int slot = slot_open(path.c_str(), 0);
        ASSERT_EQ(slot, 0);
        EXPECT_EQ(scramble_file_flag(), scrambled ? 1 : 0);
        uint8_t first[8];
        // These 8 bytes are the magic number and the first entry of the page table. They must
        // match the plain file in both passes, so slot_read has to undo the scrambling.
        ASSERT_EQ(slot_read(slot, first, 8), 8);
        EXPECT_EQ(std::memcmp(first, dcx.data(), 8), 0);
        // Slot 0 has to be free again, since the second pass expects to get it too.
        slot_close(slot);
    }
}

}  // namespace
