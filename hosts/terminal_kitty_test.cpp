/*
 * Checks the kitty encoder by its text and by what a terminal would make of it. A string sink
 * collects the bytes the encoder writes; the tests compare or count in that string, and most feed
 * it to a model terminal, which decodes the pixels and records protocol faults. Comparing the
 * decoded picture with the source pixels covers base64, chunking and placement together.
 */
#include "hosts/terminal_kitty.h"

#include <gtest/gtest.h>

#include <string>

#include "hosts/terminal_model_for_tests.h"

namespace {

struct StringOutput : pc::TermOutput {
    void put_bytes(const char* bytes, size_t count) override { text.append(bytes, count); }
    std::string text;
};

std::vector<uint8_t> pattern(unsigned width, unsigned height) {
    std::vector<uint8_t> rgb(size_t(width) * height * 3);
    // The first two terms alone repeat every 384 bytes (384 * 7 + 128 * 13 = 17 * 256), and a
    // chunk of 3072 bytes is eight such periods, so chunks would look alike. The shift adds 6 from
    // one chunk to the next, so swapped or repeated chunks show up.
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = uint8_t(i * 7 + i / 3 * 13 + (i >> 9));
    return rgb;
}

unsigned count(const std::string& text, const std::string& what) {
    unsigned n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The lengths 0 to 6 cover each remainder of three. The last case has the high bits set and needs
// digit 63, the slash.
TEST(KittyGraphics, base64_follows_the_standard_alphabet_and_padding) {
    const struct {
        const char* bytes;
        const char* text;
    } cases[] = {{"", ""},
                 {"f", "Zg=="},
                 {"fo", "Zm8="},
                 {"foo", "Zm9v"},
                 {"foob", "Zm9vYg=="},
                 {"fooba", "Zm9vYmE="},
                 {"foobar", "Zm9vYmFy"},
                 {"\xff\xfe\xfd", "//79"}};
    for (const auto& c : cases) {
        char text[16];
        size_t n = pc::base64_encode(reinterpret_cast<const uint8_t*>(c.bytes),
                                     std::strlen(c.bytes), text);
        EXPECT_EQ(std::string(text, n), c.text) << c.bytes;
    }
}

TEST(KittyGraphics, an_image_decodes_to_its_pixels_at_the_cursor_in_chunks_of_at_most_4096) {
    const unsigned width = 123, height = 45;  // 16605 bytes: six chunks
    std::vector<uint8_t> rgb = pattern(width, height);
    StringOutput out;
    out.put("\x1b[3;5H");
    pc::kitty_show_image(out, 7, rgb.data(), width, height);
    // Base64 holds neither ESC nor a semicolon, so these counts cannot match inside a payload.
    EXPECT_EQ(count(out.text, "\x1b_G"), 6u);
    EXPECT_EQ(count(out.text, "m=1;"), 5u);
    EXPECT_EQ(count(out.text, "m=0;"), 1u);

    hosts::ModelTerminal terminal(hosts::ModelKind::kitty, 40, 10, 8, 16);
    terminal.feed(out.text.data(), out.text.size());
    EXPECT_EQ(terminal.faults(), "");
    ASSERT_EQ(terminal.kitty_images_placed(), 1u);
    // The cursor was put at row 3, column 5, counted from 1, so the image starts 2 cells of 16
    // pixels down and 4 cells of 8 pixels across.
    pc::Frame seen = terminal.picture();
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x)
            ASSERT_EQ(std::memcmp(seen.rgb.data() + ((2 * 16 + y) * seen.width + 4 * 8 + x) * 3,
                                  rgb.data() + (size_t(y) * width + x) * 3, 3),
                      0)
                << x << "," << y;
}

TEST(KittyGraphics, chunks_end_on_whole_base64_groups_at_every_length_around_a_chunk) {
    // 3072 bytes are exactly one chunk of 4096 characters.
    for (unsigned pixels : {1023u, 1024u, 1025u, 2048u, 2049u}) {
        std::vector<uint8_t> rgb = pattern(pixels, 1);
        StringOutput out;
        pc::kitty_show_image(out, 1, rgb.data(), pixels, 1);
        // The division rounds up: 1024 pixels are 3072 bytes and one command, 1025 are 3075 bytes
        // and two.
        EXPECT_EQ(count(out.text, "\x1b_G"), (pixels * 3 + 3071) / 3072) << pixels;
        hosts::ModelTerminal terminal(hosts::ModelKind::kitty, 300, 2, 8, 16);
        terminal.feed(out.text.data(), out.text.size());
        EXPECT_EQ(terminal.faults(), "") << pixels;
        EXPECT_EQ(terminal.kitty_images_placed(), 1u) << pixels;
    }
}

TEST(KittyGraphics, an_image_sent_again_under_its_id_replaces_it_and_delete_all_clears) {
    std::vector<uint8_t> red(4 * 2 * 3, 0), green(4 * 2 * 3, 0);
    for (size_t i = 0; i < red.size(); i += 3) {
        red[i] = 255;
        green[i + 1] = 255;
    }
    StringOutput out;
    pc::kitty_show_image(out, 9, red.data(), 4, 2);
    // The second image goes one cell down and right, at pixel (4, 4), so that a leftover of the
    // first would still be seen.
    out.put("\x1b[2;2H");
    pc::kitty_show_image(out, 9, green.data(), 4, 2);
    hosts::ModelTerminal terminal(hosts::ModelKind::kitty, 4, 4, 4, 4);
    terminal.feed(out.text.data(), out.text.size());
    EXPECT_EQ(terminal.kitty_images_placed(), 1u);
    pc::Frame seen = terminal.picture();
    EXPECT_EQ(seen.rgb[0], 0);  // the red image at the top left is gone
    EXPECT_EQ(seen.rgb[(4 * seen.width + 4) * 3 + 1], 255);

    // Without this the second feed would send both images again before the delete.
    out.text.clear();
    pc::kitty_delete_all(out);
    terminal.feed(out.text.data(), out.text.size());
    EXPECT_EQ(terminal.kitty_images_placed(), 0u);
    EXPECT_EQ(terminal.faults(), "");
}

TEST(KittyGraphics, nothing_is_sent_for_an_empty_image_or_id_0) {
    uint8_t rgb[3] = {1, 2, 3};
    StringOutput out;
    pc::kitty_show_image(out, 5, rgb, 0, 1);
    pc::kitty_show_image(out, 5, rgb, 1, 0);
    pc::kitty_show_image(out, 0, rgb, 1, 1);
    EXPECT_EQ(out.text, "");
}

}  // namespace
