// The PNG images the companion programs take: indexed colour read back as
// written at every bit depth, any PNG read as grey, and what is refused.
#include "tools/png_io.h"

#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace {

// Gives each test a directory of its own, removed with everything in it afterwards, so two tests
// can both write a grey.png without meeting each other's file.
class PngIo : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "nxpng-XXXXXX").string();
        // mkdtemp puts the real name over the six X in place, so it needs the writable buffer of a
        // local string; dir takes the name only once the directory exists.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        // With an error_code, remove_all reports failure there instead of throwing, so a clean-up
        // that fails does not fail the test.
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    std::string at(const std::string& name) const { return dir + "/" + name; }

    // A PNG of another colour type, written with libpng's own simple writer
    // (which marks it as sRGB, so colours are weighted to grey as sRGB).
    std::string write_plain_png(const std::string& name, png_uint_32 format, unsigned width,
                                unsigned height, const std::vector<uint8_t>& pixels) const {
        // libpng's simple writer wants the version set and its opaque pointer null before the
        // call; the empty braces zero every field not set below.
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = width;
        image.height = height;
        image.format = format;
        const std::string path = at(name);
        // The first 0 asks for no conversion to 8 bits, the second for rows packed without
        // padding, and the null pointer stands for no colour map. A failure is recorded but the
        // path is still returned.
        EXPECT_NE(png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr), 0);
        return path;
    }

    std::string dir;
};

TEST_F(PngIo, an_indexed_image_reads_back_as_written_at_every_bit_depth) {
    for (int depth : {1, 2, 4, 8}) {
        SCOPED_TRACE(depth);
        IndexedImage image;
        image.width = 11;  // rows that end inside a byte at every depth below 8
        image.height = 3;
        image.bit_depth = depth;
        const int colours = 1 << depth;
        for (int i = 0; i < colours; ++i) {
            // The green value alone differs for each entry, and the three formulas differ, so
            // swapped channels or entries show up. At depth 8 the red value wraps: entry 37 gives
            // 259, stored as 3.
            image.palette.push_back(uint8_t(i * 7));
            image.palette.push_back(uint8_t(255 - i));
            image.palette.push_back(uint8_t(i * 3 + 1));
        }
        // The step 5 is odd, so the indices run through every colour of a power of two: at depth 2
        // they go 3, 0, 1, 2. The 33 pixels reach all colours up to depth 4.
        for (int i = 0; i < image.width * image.height; ++i)
            image.pixels.push_back(uint8_t((i * 5 + 3) % colours));
        std::string error;
        const std::string path = at("indexed" + std::to_string(depth) + ".png");
        ASSERT_TRUE(write_indexed_png(path, image, &error)) << error;
        IndexedImage back;
        ASSERT_TRUE(read_indexed_png(path, &back, &error)) << error;
        EXPECT_EQ(back.width, image.width);
        EXPECT_EQ(back.height, image.height);
        EXPECT_EQ(back.bit_depth, depth);
        EXPECT_EQ(back.palette, image.palette);
        EXPECT_EQ(back.pixels, image.pixels);
    }
}

TEST_F(PngIo, any_png_reads_as_one_grey_byte_a_pixel) {
    struct Case {
        const char* name;
        png_uint_32 format;
        std::vector<uint8_t> pixels;  // 3 x 1
        std::vector<uint8_t> grey;
    };
    // Alpha must not darken or lighten: white with alpha 0 still reads as 255. A neutral 100, 100,
    // 100 stays 100 because the colour weights add up to one, while pure red falls to 126.
    const Case cases[] = {
        {"grey.png", PNG_FORMAT_GRAY, {0, 128, 255}, {0, 128, 255}},
        {"grey_alpha.png", PNG_FORMAT_GA, {0, 9, 128, 200, 255, 0}, {0, 128, 255}},
        {"rgb.png", PNG_FORMAT_RGB, {0, 0, 0, 100, 100, 100, 255, 0, 0}, {0, 100, 126}},
        {"rgba.png",
         PNG_FORMAT_RGBA,
         {0, 0, 255, 7, 0, 255, 0, 255, 255, 255, 255, 0},
         {76, 219, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = write_plain_png(c.name, c.format, 3, 1, c.pixels);
        GreyImage grey;
        std::string error;
        ASSERT_TRUE(read_grey_png(path, &grey, &error)) << error;
        EXPECT_EQ(grey.width, 3);
        EXPECT_EQ(grey.height, 1);
        EXPECT_EQ(grey.pixels, c.grey);
    }
    // An indexed image: its colours weighted to grey, at a depth below 8.
    IndexedImage image;
    image.width = 3;
    image.height = 1;
    image.bit_depth = 2;
    // Pixels 1, 2 and 3 pick white, green and blue. Green gives about 0.7152 x 255 = 182 and blue
    // 0.0722 x 255 = 18, weighted on the stored values; the sRGB-marked files above give 219 and
    // 76 for the same colours, being weighted in linear light.
    image.palette = {0, 0, 0, 255, 255, 255, 0, 255, 0, 0, 0, 255};
    image.pixels = {1, 2, 3};
    std::string error;
    ASSERT_TRUE(write_indexed_png(at("indexed.png"), image, &error)) << error;
    GreyImage grey;
    ASSERT_TRUE(read_grey_png(at("indexed.png"), &grey, &error)) << error;
    EXPECT_EQ(grey.pixels, (std::vector<uint8_t>{255, 182, 18}));
}

TEST_F(PngIo, a_missing_file_a_file_that_is_no_png_and_a_png_of_another_kind_are_refused) {
    {
        // The inner block closes the stream, so the text is on disk before anything reads it.
        std::ofstream text(at("text.png"));
        text << "not a picture at all\n";
    }
    const std::string grey = write_plain_png("grey.png", PNG_FORMAT_GRAY, 1, 1, {7});
    // A PNG cut short behind its header: libpng's own error, with the name.
    {
        std::ifstream whole(grey, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(whole)), {});
        std::ofstream cut(at("cut.png"), std::ios::binary);
        // The signature takes 8 bytes and the header chunk 25, so 40 bytes end 7 bytes into the
        // next chunk: the file still passes as a PNG and fails only later.
        cut.write(bytes.data(), 40);
    }
    IndexedImage indexed;
    GreyImage grey_image;
    std::string error;
    EXPECT_FALSE(read_indexed_png(at("none.png"), &indexed, &error));
    // rfind from position 0 can match only at the start, so this checks the beginning and leaves
    // the system's own reason behind the colon open.
    EXPECT_EQ(error.rfind("cannot open " + at("none.png") + ": ", 0), 0u) << error;
    EXPECT_FALSE(read_grey_png(at("text.png"), &grey_image, &error));
    EXPECT_EQ(error, at("text.png") + " is not a PNG image");
    EXPECT_FALSE(read_indexed_png(grey, &indexed, &error));
    EXPECT_EQ(error, grey + " is not an indexed-colour PNG (colour type 3)");
    // Both refused reads above were given this same image, and its width must still be 0.
    EXPECT_EQ(indexed.width, 0);
    EXPECT_FALSE(read_grey_png(at("cut.png"), &grey_image, &error));
    EXPECT_EQ(error.rfind(at("cut.png") + ": ", 0), 0u) << error;
    // The 2 counts the colon and blank, so some text of libpng's must follow the name.
    EXPECT_GT(error.size(), at("cut.png").size() + 2);
}

}  // namespace
