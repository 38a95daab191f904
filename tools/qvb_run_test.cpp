// Whole runs of the format program: the view it writes for the viewer's
// options, the effect of each option and of the settings record, and what it
// refuses.
#include <gtest/gtest.h>

#include "tools/qvb_run.h"
#include "tools/qvb_settings.h"
#include "tools/qvb_test_support.h"

namespace {

using namespace qvb_test;

class QvbRun : public QvbTest {
  public:
    // Converts the test picture with the options; false when the run failed.
    bool convert(const std::string& options, View* view,
                 const std::string& capture_name = "c.scr") {
        write_file(at(capture_name), grey_capture_256(test_picture));
        return run(parameters(at(capture_name).string(), options)) == 0 &&
               read_view(at("view.dat"), view);
    }
    int run(const std::string& argument, const char* adapter = nullptr) {
        out_.clear();
        err_.clear();
        return qvb_run({argument}, &out_, &err_, adapter);
    }
    std::string out_, err_;
};

Luminance turned_clockwise(const Luminance& lum) {
    // Dot (x, y) of the turned view shows source (y, 200 - x) in the turned
    // picture's own scale: 200 across and 320 down.
    return [lum](double x, double y) { return lum(y, 200.0 - x); };
}

TEST_F(QvbRun, the_cga_view_is_640_by_200_and_follows_the_pictures_darkness) {
    View v;
    ASSERT_TRUE(convert(cga_options, &v)) << err_;
    EXPECT_EQ(v.bytes_per_row, 80);
    EXPECT_EQ(v.rows, 200);
    EXPECT_LT(worst_block_error(v.image, 640, 200, 32, 20, 320, 200, test_picture), 0.08);
    EXPECT_FALSE(fs::exists(at("qvbview.tmp")));
    EXPECT_TRUE(err_.empty()) << err_;
}

// Told the machine's adapter, the program makes the view for the viewer's
// screen there, whatever the width and height codes ask for; the other
// options keep their meaning.
TEST_F(QvbRun, a_named_adapter_sizes_the_view_for_the_viewers_screen_there) {
    write_file(at("c.scr"), grey_capture_256(test_picture));
    struct Case {
        const char* adapter;
        const char* options;
        int width, height;
    };
    const Case cases[] = {
        {"cga", cga_options, 579, 181},
        {"cga", vga_options, 579, 181},
        {"ega", vga_options, 605, 331},
        {"hercules", vga_options, 681, 329},
        {"vga", "-v -w0 -h0 -o0 -r0 -s1100 -f800 -t100 -b0", 615, 461},
        {"vga", "-v -w0 -h0 -o0 -r1 -s1100 -f800 -t100 -b0", 346, 461},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.adapter) + " " + c.options);
        ASSERT_EQ(run(parameters(at("c.scr").string(), c.options), c.adapter), 0) << err_;
        EXPECT_TRUE(err_.empty()) << err_;
        View v;
        ASSERT_TRUE(read_view(at("view.dat"), &v));
        EXPECT_EQ(v.bytes_per_row, (c.width + 7) / 8);
        EXPECT_EQ(v.rows, c.height);
        // The view shows the whole picture, turned for -r1.
        const bool turned = std::string(c.options).find("-r1") != std::string::npos;
        const Luminance source = turned ? turned_clockwise(test_picture) : test_picture;
        EXPECT_LT(worst_block_error(v.image, c.width, c.height, 16, 16, turned ? 200 : 320,
                                    turned ? 320 : 200, source),
                  0.08);
    }
}

// An empty name is none; a name that is no adapter is said, and the codes
// size the view as they do without a name.
TEST_F(QvbRun, without_an_adapter_named_the_codes_size_the_view) {
    write_file(at("c.scr"), grey_capture_256(test_picture));
    for (const char* adapter : {static_cast<const char*>(nullptr), "", "mda"}) {
        const std::string label = adapter == nullptr ? "none" : adapter;
        ASSERT_EQ(run(parameters(at("c.scr").string(), cga_options), adapter), 0) << label;
        View v;
        ASSERT_TRUE(read_view(at("view.dat"), &v)) << label;
        EXPECT_EQ(v.bytes_per_row, 80) << label;
        EXPECT_EQ(v.rows, 200) << label;
        if (label == "mda") {
            EXPECT_NE(err_.find("qvb: NX_ADAPTER names no display adapter (\"mda\")"),
                      std::string::npos)
                << err_;
        } else {
            EXPECT_TRUE(err_.empty()) << label << ": " << err_;
        }
    }
}

TEST_F(QvbRun, each_option_has_its_effect) {
    View base;
    ASSERT_TRUE(convert(cga_options, &base)) << err_;
    const double base_ink = ink_share(base.image, 0, 0, 640, 200);
    struct Case {
        const char* options;
        int bytes_per_row, rows;
        std::function<void(const View&)> check;
    };
    const Case cases[] = {
        {vga_options, 80, 480,
         [](const View& v) {
             EXPECT_LT(worst_block_error(v.image, 640, 480, 32, 48, 320, 200, test_picture), 0.08);
         }},
        {"-v -w0 -h0 -o0 -r0 -s1100 -f800 -t100 -b0", 40, 200, nullptr},
        {"-v -w12 -h9 -o0 -r0 -s1100 -f800 -t100 -b0", 90, 348, nullptr},
        {"-v -w11 -h7 -o1 -r0 -s1100 -f800 -t100 -b0", 80, 200,
         [base_ink](const View& v) {
             EXPECT_NEAR(ink_share(v.image, 0, 0, 640, 200), 1.0 - base_ink, 0.02);
         }},
        {"-v -w11 -h7 -o0 -r1 -s1100 -f800 -t100 -b0", 25, 640,
         [](const View& v) {
             EXPECT_LT(worst_block_error(v.image, 200, 640, 20, 32, 200, 320,
                                         turned_clockwise(test_picture)),
                       0.08);
         }},
        {"-v -w11 -h7 -o0 -r2 -s1100 -f800 -t100 -b0", 80, 200,
         [](const View& v) {
             const Luminance upside_down = [](double x, double y) {
                 return test_picture(320.0 - x, 200.0 - y);
             };
             EXPECT_LT(worst_block_error(v.image, 640, 200, 32, 20, 320, 200, upside_down), 0.08);
         }},
        {"-v -w11 -h7 -o0 -r0 -s1100 -f320 -t100 -b0", 40, 100, nullptr},
        {"-v -w11 -h7 -o0 -r0 -s50 -f800 -t100 -b0", 20, 50, nullptr},
        {"-v -w11 -h7 -o0 -r0 -s1100 -f800 -t0 -b0", 80, 200,
         [](const View& v) {
             for (int y = 0; y < 200; y += 40) {
                 EXPECT_NEAR(ink_share(v.image, 0, y, 640, 40), 0.5, 0.02);
             }
         }},
        {"-v -w11 -h7 -o0 -r0 -s1100 -f800 -t100 -b100", 80, 200,
         [](const View& v) { EXPECT_EQ(ink_share(v.image, 0, 0, 640, 200), 0.0); }},
        {"-v -w11 -h7 -o0 -r0 -s1100 -f800 -t100 -b-100", 80, 200,
         [](const View& v) { EXPECT_EQ(ink_share(v.image, 0, 0, 640, 200), 1.0); }},
        {"-v -w11 -h7 -o0 -r0 -s1100 -f800 -t300 -b0", 80, 200,
         [base](const View& v) {
             // More contrast: the light top right corner loses its ink, the
             // dark top left corner becomes all ink.
             EXPECT_GT(ink_share(base.image, 576, 0, 64, 20), 0.0);
             EXPECT_EQ(ink_share(v.image, 576, 0, 64, 20), 0.0);
             EXPECT_LT(ink_share(base.image, 0, 0, 64, 20), 1.0);
             EXPECT_EQ(ink_share(v.image, 0, 0, 64, 20), 1.0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        fs::remove(at("view.dat"));
        View v;
        ASSERT_TRUE(convert(c.options, &v)) << err_;
        EXPECT_EQ(v.bytes_per_row, c.bytes_per_row);
        EXPECT_EQ(v.rows, c.rows);
        if (c.check) {
            c.check(v);
        }
    }
}

TEST_F(QvbRun, the_settings_record_of_p_chooses_the_dithering) {
    // Record 0 the standard one, record 1 a plain threshold at 200.
    QvbSettings threshold;
    threshold.dither = dither_none;
    threshold.threshold = 200;
    std::vector<uint8_t> copy = encode_settings_record(QvbSettings());
    const std::vector<uint8_t> second = encode_settings_record(threshold);
    copy.insert(copy.end(), second.begin(), second.end());
    write_file(at("piktshot.b&w"), copy);
    View v;
    ASSERT_TRUE(convert("-p1 -v -w0 -h0 -o0 -r0 -s0 -f0 -t100 -b0", &v)) << err_;
    // Every dot of the source darker than 200 is ink, every lighter one paper.
    for (int y = 0; y < 200; y += 7) {
        for (int x = 0; x < 320; x += 5) {
            const int stored = int(std::lround(test_picture(x + 0.5, y + 0.5))) & 0xFC;
            const int shown = stored | (stored >> 6); // the DAC's 6 bits widened to 8
            if (std::abs(shown - 200) > 1) {
                EXPECT_EQ(v.image.ink(x, y), shown < 200) << x << "," << y;
            }
        }
    }
}

TEST_F(QvbRun, a_bad_settings_record_is_reported_and_the_standard_settings_are_used) {
    write_file(at("piktshot.b&w"), std::string(272, 'A'));
    View v;
    ASSERT_TRUE(convert(cga_options, &v));
    EXPECT_NE(err_.find("qvb: settings record 0 of"), std::string::npos) << err_;
    EXPECT_NE(err_.find("using the standard settings"), std::string::npos) << err_;
    EXPECT_LT(worst_block_error(v.image, 640, 200, 32, 20, 320, 200, test_picture), 0.08);
}

TEST_F(QvbRun, without_a_settings_copy_the_program_directorys_record_is_used) {
    QvbSettings high_threshold;
    high_threshold.dither = dither_none;
    high_threshold.threshold = 254;
    write_file(at("piktshot.&"), encode_settings_record(high_threshold));
    View v;
    ASSERT_TRUE(convert("-v -w0 -h0 -o0 -r0 -s0 -f0 -t100 -b0 -p0", &v)) << err_;
    // Only the white of the ramp's right edge stays paper.
    EXPECT_GT(ink_share(v.image, 0, 0, 320, 200), 0.95);
}

TEST_F(QvbRun, a_capture_that_is_the_view_file_is_refused_and_kept) {
    View v;
    EXPECT_FALSE(convert(cga_options, &v, "view.dat"));
    EXPECT_NE(err_.find("is the view file itself"), std::string::npos) << err_;
    const std::vector<uint8_t> capture = grey_capture_256(test_picture);
    EXPECT_TRUE(read_file(at("view.dat")) == std::string(capture.begin(), capture.end()));
}

TEST_F(QvbRun, help_defines_every_option_and_the_settings_record) {
    ASSERT_EQ(run("--help"), 0);
    for (const char* word : {"-wN", "-hN", "-oN", "-rN", "-sN", "-fN", "-tN", "-bN", "-pN", "-v",
                             "-iDIR", "-eDIR", "272 bytes", "Floyd-Steinberg", "Exit status"}) {
        EXPECT_NE(out_.find(word), std::string::npos) << word;
    }
}

TEST_F(QvbRun, paths_with_blanks_are_read_whole) {
    fs::create_directories(at("my pictures"));
    fs::create_directories(at("work dir"));
    write_file(at("my pictures") / "shot 1.scr", grey_capture_256(test_picture));
    const std::string intermediate = (dir_ / "work dir").string() + "\\";
    write_file(at("nxview.tmp"), (dir_ / "my pictures" / "shot 1.scr").string() + " -i" +
                                     intermediate + " -e -p0 " + cga_options + "\r\n");
    ASSERT_EQ(run(parameter_argument(dos_dir() + "nxview.tmp")), 0) << err_;
    View v;
    ASSERT_TRUE(read_view(at("work dir") / "view.dat", &v));
    EXPECT_EQ(v.rows, 200);
}

TEST_F(QvbRun, a_text_capture_is_drawn_cell_by_cell) {
    TextCapture text;
    // The top left quarter a light grey field (full blocks).
    for (int row = 0; row < 12; ++row) {
        for (int column = 0; column < 40; ++column) {
            text.cells[size_t(row * 80 + column) * 2] = 0xDB;
        }
    }
    write_file(at("t.scr"), text.encoded());
    ASSERT_EQ(run(parameters(at("t.scr").string(), "-v -w0 -h0 -o0 -r0 -s1100 -f800 -t100 -b0")), 0)
        << err_;
    View v;
    ASSERT_TRUE(read_view(at("view.dat"), &v));
    EXPECT_EQ(v.bytes_per_row, 80);
    EXPECT_EQ(v.rows, 300);
    // Light grey (0xAA) leaves a third ink; the black rest is all ink.
    EXPECT_NEAR(ink_share(v.image, 0, 0, 320, 144), 1.0 - 170.0 / 255.0, 0.03);
    EXPECT_EQ(ink_share(v.image, 320, 144, 320, 156), 1.0);
}

} // namespace
