// What scrcap makes captures from: the screen type chosen for an image, and
// plain text read as UTF-8 or as code page 437; and scrcap doing both.
#include "tools/capture_sources.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "hosts/spawn_for_tests.h"
#include "tools/png_io.h"

namespace {

// Pixels cycle through 0 to colours - 1, so an image with at least that many pixels has colours -
// 1 as its highest index, the value the screen choice depends on. colours must not exceed 256,
// because indices are stored in bytes.
IndexedImage image_of(int width, int height, int colours) {
    IndexedImage image;
    image.width = width;
    image.height = height;
    image.bit_depth = 8;
    image.pixels.resize(size_t(width) * size_t(height));
    for (size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = uint8_t(i % size_t(colours));
    for (int i = 0; i < colours; ++i) {
        image.palette.push_back(uint8_t(i));
        image.palette.push_back(uint8_t(255 - i));
        image.palette.push_back(uint8_t(i / 2));
    }
    return image;
}

TEST(ScreenTypeForImage, the_screen_of_the_images_size_with_the_fewest_colours_that_hold_it) {
    // The cases sit on both sides of each depth limit. At 320 x 200, 4 colours reach index 3 and
    // fit type 13, while 5 reach index 4 and need type 7. The image's own bit depth is 8
    // throughout, which shows that the indices used decide the choice.
    struct Case {
        int width, height, colours;
        int type;
    } cases[] = {
        {320, 200, 200, 11}, {320, 200, 256, 11}, {320, 200, 16, 7}, {320, 200, 5, 7},
        {320, 200, 4, 13},   {320, 200, 1, 13},   {640, 200, 2, 12}, {640, 200, 3, 8},
        {640, 350, 2, 9},    {640, 350, 4, 6},    {640, 350, 16, 5}, {640, 480, 16, 10},
        {720, 348, 2, 3},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(screen_type_for_image(image_of(c.width, c.height, c.colours), &error), c.type)
            << c.width << " x " << c.height << ", " << c.colours << " colours: " << error;
    }
}

TEST(ScreenTypeForImage, an_image_no_screen_holds_is_refused_saying_why) {
    std::string error;
    // No screen is 300 pixels wide, so the message must name both the image's size and the sizes
    // on offer.
    EXPECT_EQ(screen_type_for_image(image_of(300, 200, 2), &error), 0);
    EXPECT_NE(error.find("300 x 200"), std::string::npos) << error;
    EXPECT_NE(error.find("320 x 200"), std::string::npos) << error;
    // Here the size fits, but 17 colours reach index 16, one beyond a 16-colour screen, so the
    // message names the colour instead.
    EXPECT_EQ(screen_type_for_image(image_of(640, 480, 17), &error), 0);
    EXPECT_NE(error.find("colour 16"), std::string::npos) << error;
}

std::vector<uint8_t> bytes_of(const std::string& s) {
    return {s.begin(), s.end()};
}

TEST(TextFromUtf8, utf8_text_becomes_the_code_page_437_glyphs_that_show_it) {
    // The control glyph case goes through the search over non-ASCII bytes, whereas CR and LF in
    // the plain ASCII case must come out as themselves.
    struct Case {
        const char* label;
        std::string text;
        std::vector<uint8_t> cp437;
    } cases[] = {
        {"box drawing",
         "\u2554\u2550\u2557 \u2591\u2592\u2593\n",
         {0xC9, 0xCD, 0xBB, ' ', 0xB0, 0xB1, 0xB2, '\n'}},
        {"accents and signs", "\u00E9t\u00E9 \u00A3\u00B1", {0x82, 't', 0x82, ' ', 0x9C, 0xF1}},
        {"control glyphs", "\u263A\u2302", {0x01, 0x7F}},
        {"plain ASCII", "abc\r\nd", {'a', 'b', 'c', '\r', '\n', 'd'}},
        {"a byte-order mark", "\xEF\xBB\xBFok", {'o', 'k'}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> out;
        // Starts as the opposite of the expected answer, so the check fails if the call leaves it
        // unset.
        bool was_utf8 = false;
        std::string error;
        ASSERT_TRUE(cp437_from_utf8(bytes_of(c.text), &out, &was_utf8, &error)) << c.label << error;
        EXPECT_TRUE(was_utf8) << c.label;
        EXPECT_EQ(out, c.cp437) << c.label;
    }
}

TEST(TextFromUtf8, a_character_without_a_glyph_is_refused_with_its_line_and_column) {
    std::vector<uint8_t> out;
    bool was_utf8 = false;
    std::string error;
    EXPECT_FALSE(cp437_from_utf8(bytes_of("first\r\nab\u20AC"), &out, &was_utf8, &error));
    EXPECT_NE(error.find("line 2, column 3"), std::string::npos) << error;
    EXPECT_NE(error.find("U+20AC"), std::string::npos) << error;
}

TEST(TextFromUtf8, text_that_is_not_utf8_is_code_page_437_as_it_is) {
    const std::vector<std::vector<uint8_t>> texts = {
        {0xC9, 0xCD, 0xBB},  // a box corner, an edge, a corner
        {'a', 0xE0, 0x80},   // an overlong form
        {0xED, 0xA0, 0x80},  // a surrogate
        {'x', 0xC3},         // cut short
    };
    // Each text breaks a different rule of the decoder, and the bytes must come back unchanged,
    // including valid ones before the bad sequence.
    for (const std::vector<uint8_t>& text : texts) {
        std::vector<uint8_t> out;
        bool was_utf8 = true;
        std::string error;
        ASSERT_TRUE(cp437_from_utf8(text, &out, &was_utf8, &error));
        EXPECT_FALSE(was_utf8);
        EXPECT_EQ(out, text);
    }
}

// Runs the built scrcap program in a temporary directory made for each test and removed with its
// contents afterwards.
class Scrcap : public testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so this has to be a writable array; the
        // final name is copied into dir afterwards.
        char pattern[] = "/tmp/scrcap_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // The directory is also the working directory of the run, but the tests pass full paths built
    // with at.
    pc::ProgramRun scrcap(const std::vector<std::string>& args) {
        return pc::run_program_file(NX_BIN_DIR "/scrcap", args, dir, environ);
    }
    std::string at(const char* name) const { return dir + "/" + name; }
    std::string dir;
};

// Index 199 rules out the 4- and 16-colour screens of this size, leaving type 11.
TEST_F(Scrcap, an_indexed_320_x_200_png_of_200_colours_is_a_type_11_capture_without_being_told) {
    std::string error;
    ASSERT_TRUE(write_indexed_png(at("pic.png"), image_of(320, 200, 200), &error)) << error;
    const pc::ProgramRun chosen = scrcap({"--image=" + at("pic.png"), at("chosen.scr")});
    ASSERT_EQ(chosen.status, 0) << chosen.err;
    EXPECT_NE(chosen.out.find("screen type 11 (VGA 320 x 200, 256 colours)"), std::string::npos)
        << chosen.out;
    const pc::ProgramRun told =
        scrcap({"--image=" + at("pic.png"), "--screen-type=11", at("told.scr")});
    ASSERT_EQ(told.status, 0) << told.err;
    // Identical files show that choosing the type automatically changes nothing else in the
    // capture.
    EXPECT_EQ(pc::read_whole_file(at("chosen.scr")), pc::read_whole_file(at("told.scr")));
}

TEST_F(Scrcap, utf8_text_makes_the_same_capture_as_its_code_page_437_bytes) {
    // Each temporary stream is destroyed at the end of its statement, which closes the file before
    // scrcap reads it.
    std::ofstream(at("utf8.txt")) << "\u2554\u2550\u2557\n\u2551\u00E9\u2551\n";
    // These bytes are not valid UTF-8, since 0xC9 announces one following byte and 0xCD is not
    // one, so scrcap takes them as code page 437.
    std::ofstream(at("cp437.txt")) << "\xC9\xCD\xBB\n\xBA\x82\xBA\n";
    ASSERT_EQ(scrcap({"--text=" + at("utf8.txt"), at("a.scr")}).status, 0);
    ASSERT_EQ(scrcap({"--text=" + at("cp437.txt"), at("b.scr")}).status, 0);
    EXPECT_EQ(pc::read_whole_file(at("a.scr")), pc::read_whole_file(at("b.scr")));

    std::ofstream(at("euro.txt")) << "12\u20AC\n";
    // The refusal must reach the user with the file name and position, give exit status 1 and
    // leave no output file behind.
    const pc::ProgramRun refused = scrcap({"--text=" + at("euro.txt"), at("c.scr")});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("scrcap: " + at("euro.txt") + ": line 1, column 3"),
              std::string::npos)
        << refused.err;
    EXPECT_FALSE(std::filesystem::exists(at("c.scr")));
}

}  // namespace
