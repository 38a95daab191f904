// Paging through DCX files with the built nxview, headless on a VGA screen
// (a 632 x 461 view): files from the project's writer and from ImageMagick,
// every view checked pixel for pixel against the page decoded again in the
// test and OR-reduced there; views from the page and from its work files
// alike; the vertical bar's page shares; the page keys and their beeps in the
// trace; scrambled files; no memory block; work files that cannot be made;
// more pages than the pane table holds.
#include "viewer/nxview_pages_test_support.h"

#include <filesystem>
#include <map>
#include <memory>

#include "font/font8x12.h"
#include "tools/capture_writer.h"

namespace nxview_pages_test {
namespace {

using nxview_test::read_png;
using nxview_test::trace_lines;

constexpr int view_width = 632, view_height = 461;

enum class Writer { project, imagemagick };

std::string writer_name(Writer w) {
    return w == Writer::project ? "project_writer" : "imagemagick";
}

// The key list as a script for --keys.
std::string script(const std::vector<std::string>& keys) {
    std::string s;
    for (const std::string& k : keys)
        s += (s.empty() ? "" : ",") + k;
    return s;
}

class Pages : public nxview_test::NxviewRun {
  protected:
    void SetUp() override {
        NxviewRun::SetUp();
        std::filesystem::create_directory(work_dir());
    }

    std::string work_dir() const { return at("work"); }

    std::string writer_dcx(const std::vector<BitPage>& pages, const std::string& name,
                           bool scrambled = false) {
        std::vector<uint8_t> dcx;
        std::string error;
        EXPECT_TRUE(encode_dcx(pages, &dcx, &error)) << error;
        return write(name, scrambled ? scrambled_copy(dcx) : dcx);
    }

    // Each page as a PBM, made a two-colour GIF by ImageMagick, and the GIFs
    // written as one DCX file by ImageMagick. (From PBM pages directly it
    // writes the first page in 24 bits.)
    std::string magick_dcx(const std::vector<BitPage>& pages, const std::string& name) {
        const std::string convert = convert_program();
        if (convert.empty()) {
            ADD_FAILURE() << "ImageMagick's convert is not installed (.ci/install-packages)";
            return "";
        }
        std::vector<std::string> gifs;
        for (size_t i = 0; i < pages.size(); ++i) {
            const std::string pbm = write("page" + std::to_string(i) + ".pbm", pbm_file(pages[i]));
            gifs.push_back(at("page" + std::to_string(i) + ".gif"));
            const pc::ProgramRun r =
                pc::run_program_file(convert, {pbm, "-type", "bilevel", gifs.back()}, dir);
            EXPECT_EQ(r.status, 0) << r.err;
        }
        gifs.push_back(at(name));
        const pc::ProgramRun r = pc::run_program_file(convert, gifs, dir);
        EXPECT_EQ(r.status, 0) << r.err;
        return at(name);
    }

    std::string make_file(Writer w, const std::vector<BitPage>& pages, const std::string& name) {
        return w == Writer::project ? writer_dcx(pages, name) : magick_dcx(pages, name);
    }

    // The pages of the file decoded in the test: by Pillow when there is a
    // python3 with it (then also checked against the plain reading here),
    // else by the plain reading.
    void load(const std::string& path) {
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(read_bytes_file(path, &bytes, &error)) << error;
        images = decode_dcx_here(bytes);
        const std::string python = pillow_python(dir);
        if (!python.empty()) {
            std::vector<Image> pillow;
            ASSERT_TRUE(decode_dcx_pillow(python, path, bytes, dir, &pillow));
            ASSERT_EQ(pillow.size(), images.size());
            for (size_t i = 0; i < images.size(); ++i) {
                ASSERT_EQ(pillow[i].data, images[i].data) << "page " << i;
            }
            images = pillow;
        }
        oriented.clear();
        ASSERT_FALSE(images.empty());
    }

    std::vector<const Image*> page_list() const {
        std::vector<const Image*> list;
        for (const Image& img : images)
            list.push_back(&img);
        return list;
    }

    const Oriented& oriented_page(int page, int orientation) {
        auto& slot = oriented[{page, orientation}];
        if (!slot) slot = std::make_unique<Oriented>(images[size_t(page)], orientation);
        return *slot;
    }

    // Runs nxview on the file with the keys; a screenshot at every wait.
    pc::ProgramRun view(const std::string& path, const std::vector<std::string>& keys,
                        std::vector<std::string> extra = {}, const std::string& shots = "shot") {
        std::vector<std::string> args = {"--screenshot=" + at(shots + "%d.png"),
                                         "--keys=" + script(keys)};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(path);
        args.push_back("-I" + work_dir());
        return nxview(args);
    }

    nxview_test::Image shot(int i, const std::string& shots = "shot") const {
        nxview_test::Image img;
        EXPECT_TRUE(read_png(at(shots + std::to_string(i) + ".png"), &img)) << shots << i;
        return img;
    }

    testing::AssertionResult shows(const nxview_test::Image& screen, const State& s) {
        if (screen.width != 640 || screen.height != 480) {
            return testing::AssertionFailure()
                   << "the screen is " << screen.width << " x " << screen.height;
        }
        const std::vector<uint8_t> want =
            page_view(oriented_page(s.page, s.orientation), s.orientation, s.factor, s.row,
                      s.column, view_width, view_height, s.from_copy);
        return view_model::same_view(
            want, view_model::frame_view(as_frame(screen), view_width, view_height), view_width);
    }

    // Every screenshot of the run against the view the keys lead to.
    void check_every_view(const std::vector<std::string>& keys, const std::string& shots = "shot") {
        const std::vector<State> states =
            expected_states(page_list(), keys, view_width, view_height);
        for (size_t i = 0; i < states.size(); ++i) {
            EXPECT_TRUE(shows(shot(int(i), shots), states[i]))
                << "after " << (i == 0 ? std::string("the start") : keys[i - 1]) << " (wait " << i
                << "): " << describe(states[i]);
        }
        EXPECT_FALSE(std::filesystem::exists(at(shots + std::to_string(states.size()) + ".png")))
            << "more waits than keys";
    }

    // The tones of the run between one key and the next: the first entry
    // counts those before the first key.
    std::vector<int> tones_per_key() const {
        std::vector<int> tones{0};
        for (const std::string& line : trace()) {
            if (line.rfind("key delivered", 0) == 0) tones.push_back(0);
            if (line.rfind("tone ", 0) == 0) ++tones.back();
        }
        return tones;
    }

    bool work_files_left() const {
        return std::filesystem::exists(work_dir() + "/tmp0.dat") ||
               std::filesystem::exists(work_dir() + "/tmp1.dat");
    }

    std::vector<Image> images;
    std::map<std::pair<int, int>, std::unique_ptr<Oriented>> oriented;
};

// Three pages of one size, taller than the view at factor 3. The project's
// writer stores rows of an even number of bytes, so its pages of 1000 pixels
// have 8 pixels of paper behind each row.
std::vector<BitPage> three_of_one_size(int width = 1000) {
    return {pattern_page(width, 1700, 1), pattern_page(width, 1700, 2),
            pattern_page(width, 1700, 3)};
}

// A fax page, a page smaller than the view at factor 3 whose rows end inside
// a group at every factor, and a page of 1100 rows. Their rows are whole
// multiples of 6 bytes, so that the work files, whose rows are the page's
// bytes divided by 2 or 3, hold every block of a row.
std::vector<BitPage> three_sizes() {
    return {pattern_page(1728, 2287, 4), pattern_page(384, 301, 5), pattern_page(816, 1100, 6)};
}

class FromEachWriter : public Pages, public testing::WithParamInterface<Writer> {};

INSTANTIATE_TEST_SUITE_P(Writers, FromEachWriter,
                         testing::Values(Writer::project, Writer::imagemagick),
                         [](const testing::TestParamInfo<Writer>& info) {
                             return writer_name(info.param);
                         });

TEST_P(FromEachWriter,
       the_first_view_at_factor_3_is_the_page_reduced_and_work_file_0_paints_it_again) {
    // ImageMagick stores just the bytes a row needs, so its pages are made 1008
    // pixels wide: 126 bytes, which the work files divide by 2 and 3 without
    // leaving bytes over.
    const int width = GetParam() == Writer::project ? 1000 : 1008;
    for (const auto& [name, pages] : {std::pair{"one_size.dcx", three_of_one_size(width)},
                                      std::pair{"sizes.dcx", three_sizes()}}) {
        SCOPED_TRACE(name);
        const std::string path = make_file(GetParam(), pages, name);
        ASSERT_NO_FATAL_FAILURE(load(path));
        // "x" has no meaning and paints nothing; "3" paints the view again,
        // now from the finished work file 0.
        const pc::ProgramRun r = view(path, {"x", "3"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(shows(shot(0), State{}));
        const nxview_test::Image first = shot(0);
        EXPECT_EQ(shot(1).rgb, first.rgb);
        EXPECT_EQ(shot(2).rgb, first.rgb) << "the view from work file 0 differs";
        // Both work files were built before the first key, a tone each.
        EXPECT_EQ(tones_per_key()[0], 2);
        EXPECT_FALSE(work_files_left());
    }
}

// For every orientation and factor: a new page is painted from the page
// itself (its work files are not built yet), the same factor again from the
// work file built meanwhile (none at factor 1), then scrolled to its end.
TEST_P(FromEachWriter, every_factor_and_orientation_from_the_page_and_from_its_work_files) {
    const std::string path = make_file(GetParam(), three_sizes(), "sizes.dcx");
    ASSERT_NO_FATAL_FAILURE(load(path));
    std::vector<std::string> keys;
    const char* const page_keys[] = {"PgDn", "PgDn", "Ctrl+Home"};
    int turn = 0;
    for (const char* orientation : {"F4", "F3", "F2", "F5"}) {
        keys.push_back(orientation);
        for (const char* factor : {"1", "2", "4", "8", "3"}) {
            keys.insert(keys.end(), {factor, page_keys[turn++ % 3], factor, "End", "Right"});
        }
    }
    const pc::ProgramRun r = view(path, keys);
    ASSERT_EQ(r.status, 0) << r.err;
    check_every_view(keys);
    EXPECT_FALSE(work_files_left());
}

TEST_F(Pages, the_vertical_bar_shows_each_page_share_with_a_separator_and_the_thumb_in_its_page) {
    const std::string path = writer_dcx(three_of_one_size(), "one_size.dcx");
    ASSERT_EQ(view(path, {"Ctrl+End"}).status, 0);
    // Each page's share of the 461-row bar: nearest(1700 / 5100 x 461) = 154
    // rows, so separators close the first two shares at rows 153 and 307.
    // The thumb (pixels 3 to 7 of the strip) covers what the view shows of
    // its page: nearest(1383 / 1700 x 154) = 125 rows of its share.
    for (int s = 0; s < 2; ++s) {
        const nxview_test::Image screen = shot(s);
        const int thumb_top = s == 0 ? 0 : 308, thumb_rows = 125;
        const nxview_test::Rgb strip = screen.at(632, 200 - 100 * s);
        const nxview_test::Rgb line = screen.at(633, 200 - 100 * s);
        EXPECT_NE(strip, line);
        for (int y = 0; y < view_height; ++y) {
            const bool separator = y == 153 || y == 307;
            const bool thumb = y >= thumb_top && y < thumb_top + thumb_rows;
            EXPECT_EQ(screen.at(633, unsigned(y)), line) << "shot " << s << ", row " << y;
            EXPECT_EQ(screen.at(634, unsigned(y)), separator ? line : strip)
                << "shot " << s << ", row " << y;
            if (!separator) {
                EXPECT_EQ(screen.at(637, unsigned(y)) == strip, !thumb)
                    << "shot " << s << ", row " << y;
            }
        }
    }
}

// The page keys on three pages of one size taller than the view, with the
// tones each key makes: a new page at a factor with work files builds both
// of them (a tone each), at factor 1 none; PgUp on the first page and PgDn on
// the last beep twice, Up at the top of the first page and Down at the bottom
// of the last beep once.
TEST_F(Pages, page_keys_move_between_pages_and_beep_at_either_end) {
    const std::string path = writer_dcx(three_of_one_size(), "one_size.dcx");
    ASSERT_NO_FATAL_FAILURE(load(path));
    const std::vector<std::string> keys = {
        "PgDn",       "End",  "Down",        // the bottom of page 2, then page 3 from its top
        "Up",         "Up",                  // page 2 at its bottom, then a step up
        "Home",       "Up",                  // the top of page 2, then page 1 at its bottom
        "PgUp",       "Up",   "Home", "Up",  // on the first page PgUp and Up at its top beep
        "Ctrl+End",   "End",  "Down",        // on the last page Down at its bottom beeps
        "PgDn",                              // and PgDn
        "Ctrl+Home",  "Down", "Down", "1",   // "1" keeps the position
        "Shift+Down", "3",    "F4",   "1",
        "End",         // the bottom of the turned page
        "Shift+Down",  // from there to the next page
        "Down",       "Up",   "PgDn", "Ctrl+Home"};
    const pc::ProgramRun r = view(path, keys);
    ASSERT_EQ(r.status, 0) << r.err;
    check_every_view(keys);

    const std::vector<State> states = expected_states(page_list(), keys, view_width, view_height);
    const std::vector<int> tones = tones_per_key();
    ASSERT_EQ(tones.size(), keys.size() + 2) << "the trace's keys";  // and the Esc at the end
    EXPECT_EQ(tones[0], 2);
    for (size_t i = 0; i < keys.size(); ++i) {
        const State &before = states[i], &after = states[i + 1];
        const std::string& k = keys[i];
        int want = after.builds ? 2 : 0;
        if ((k == "PgUp" && before.page == 0) || (k == "PgDn" && before.page == 2)) want = 2;
        if (k == "Up" && before.page == 0 && before.row == 0) want = 1;
        if (k == "Down" && before.page == 2 && after.page == 2 && after.row == before.row) {
            want = 1;
        }
        EXPECT_EQ(tones[i + 1], want) << "key " << i << ": " << k << " at " << describe(before);
    }
    // The keys the case is about, spelled out.
    EXPECT_EQ(states[3].page, 2);  // Down at the bottom of page 2
    EXPECT_EQ(states[3].row, 0);
    EXPECT_EQ(states[4].page, 1);  // Up at the top of page 3
    EXPECT_EQ(states[4].row, 1700 - 1383);
    EXPECT_EQ(states[15].row, states[14].row);  // PgDn on the last page
    EXPECT_EQ(shot(15).rgb, shot(14).rgb);
    EXPECT_EQ(states[19].factor, 1);  // "1" keeps the position
    EXPECT_EQ(states[19].row, 2 * 69);
    EXPECT_EQ(states[24].orientation, 1);  // F4, End: the end of the page's pixel rows
    EXPECT_EQ(states[24].row, 1008 - 461);
    EXPECT_EQ(states[25].page, 1);
}

// A page change at factor 1 builds nothing: the work files stay those of the
// page before, ready when the view comes back to it at a factor that uses
// them; another page at such a factor has its own built, a tone each.
TEST_F(Pages, a_page_change_at_factor_1_builds_nothing) {
    const std::string path = writer_dcx(three_of_one_size(), "one_size.dcx");
    ASSERT_NO_FATAL_FAILURE(load(path));
    struct Case {
        std::vector<std::string> keys;
        std::vector<int> tones;  // before the first key, then after each key
    };
    const Case cases[] = {
        {{"1", "PgDn"}, {2, 0, 0}},
        {{"3", "PgDn"}, {2, 0, 2}},
        {{"1", "PgDn", "PgDn", "3"}, {2, 0, 0, 0, 2}},
        {{"1", "PgDn", "PgUp", "3", "2"}, {2, 0, 0, 0, 0, 0}},
        {{"1", "Ctrl+End", "8", "Ctrl+Home", "3"}, {2, 0, 0, 2, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(script(c.keys));
        const pc::ProgramRun r = view(path, c.keys);
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<int> tones = tones_per_key();
        ASSERT_EQ(tones.size(), c.keys.size() + 2) << "the trace's keys and the Esc at the end";
        tones.pop_back();
        EXPECT_EQ(tones, c.tones);
        check_every_view(c.keys);
        EXPECT_FALSE(work_files_left());
    }
}

TEST_F(Pages, a_scrambled_file_reads_like_the_plain_one) {
    const std::vector<BitPage> pages = three_of_one_size();
    const std::string plain = writer_dcx(pages, "plain.dcx");
    const std::string scrambled = writer_dcx(pages, "scrambled.dcx", true);
    const std::vector<std::string> keys = {"Ctrl+End", "End", "Up",        "PgUp", "1",   "Down",
                                           "Ctrl+End", "F2",  "Ctrl+Home", "8",    "PgDn"};
    ASSERT_EQ(view(plain, keys, {}, "plain").status, 0);
    const size_t plain_waits = trace_lines(trace(), "key wait").size();
    ASSERT_EQ(view(scrambled, keys, {}, "scrambled").status, 0);
    EXPECT_EQ(trace_lines(trace(), "key wait").size(), plain_waits);
    for (size_t i = 0; i <= keys.size(); ++i) {
        EXPECT_EQ(shot(int(i), "scrambled").rgb, shot(int(i), "plain").rgb) << "wait " << i;
    }
    ASSERT_NO_FATAL_FAILURE(load(plain));
    check_every_view(keys, "scrambled");
}

TEST_F(Pages, without_a_memory_block_the_work_files_are_on_disk_and_the_views_the_same) {
    const std::string path = writer_dcx(three_sizes(), "sizes.dcx");
    ASSERT_NO_FATAL_FAILURE(load(path));
    const std::vector<std::string> keys = {"3", "Down", "2", "4",   "8", "PgDn",
                                           "8", "F3",   "3", "End", "2"};
    ASSERT_EQ(view(path, keys, {"--memory=0"}).status, 0);
    check_every_view(keys);
    EXPECT_EQ(tones_per_key()[0], 2) << "both work files built";
    EXPECT_FALSE(work_files_left());
}

TEST_F(Pages, a_work_file_that_cannot_be_made_is_named_once_and_views_are_decoded) {
    const std::string path = writer_dcx(three_sizes(), "sizes.dcx");
    ASSERT_NO_FATAL_FAILURE(load(path));
    std::filesystem::remove(work_dir());
    // The first key answers the message; "3" paints the view again over
    // the message line.
    const std::vector<std::string> keys = {"3", "PgDn", "2", "Ctrl+Home", "3", "End"};
    std::vector<std::string> script_keys = {"x"};
    script_keys.insert(script_keys.end(), keys.begin(), keys.end());
    ASSERT_EQ(view(path, script_keys, {"--memory=0"}).status, 0);
    // The message on row 24 (pixel rows 288 to 299), over the first view.
    const nxview_test::Image message = shot(0);
    const std::vector<uint8_t> want =
        page_view(oriented_page(0, 0), 0, 3, 0, 0, view_width, view_height);
    const std::vector<uint8_t> seen =
        view_model::frame_view(as_frame(message), view_width, view_height);
    EXPECT_TRUE(view_model::same_view(want, seen, view_width, 0, 287));
    EXPECT_TRUE(view_model::same_view(want, seen, view_width, 300, view_height - 1));
    const nxview_test::Rgb green = message.at(2, 289);
    EXPECT_NE(green, (nxview_test::Rgb{0, 0, 0}));
    EXPECT_NE(green, (nxview_test::Rgb{255, 255, 255}));
    // Then every view is decoded from the page: nothing is built, no tone.
    const std::vector<State> states =
        expected_states(page_list(), keys, view_width, view_height, false);
    for (size_t i = 1; i < states.size(); ++i) {
        EXPECT_TRUE(shows(shot(int(i) + 1), states[i])) << "after " << keys[i - 1];
    }
    for (int tones : tones_per_key())
        EXPECT_EQ(tones, 0);
}

// The status line as the screen shows it, read back against the text it
// should hold: each 8-pixel cell from x = 1 must carry the glyph of its
// character (the glyph rows the screen has room for).
testing::AssertionResult status_text_is(const nxview_test::Image& screen, const std::string& text) {
    const int top = view_height + 8, rows = 480 - top;
    const nxview_test::Rgb background = screen.at(639, unsigned(top + 2));
    for (size_t k = 0; k <= text.size(); ++k) {
        const uint8_t c = k < text.size() ? uint8_t(text[k]) : ' ';
        const uint8_t* glyph = font_glyph(c);
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < 8; ++x) {
                const bool set = (glyph[y] >> (7 - x)) & 1;
                const bool shown =
                    !(screen.at(unsigned(1 + 8 * int(k) + x), unsigned(top + y)) == background);
                if (set != shown) {
                    return testing::AssertionFailure() << "character " << k << " ('" << char(c)
                                                       << "') differs at glyph row " << y;
                }
            }
        }
    }
    return testing::AssertionSuccess();
}

TEST_F(Pages, a_file_of_more_pages_than_the_pane_table_offers_the_first_100_and_says_so) {
    std::vector<BitPage> pages;
    for (int i = 0; i < 120; ++i)
        pages.push_back(pattern_page(144, 90 + i, uint32_t(i)));
    const std::string path = writer_dcx(pages, "many.dcx");
    ASSERT_NO_FATAL_FAILURE(load(path));
    images.resize(100);  // the pages the viewer offers
    const std::vector<std::string> keys = {"Ctrl+End", "PgDn",     "Down", "PgUp",
                                           "F4",       "Ctrl+End", "1",    "PgDn"};
    const pc::ProgramRun r = view(path, keys);
    ASSERT_EQ(r.status, 0) << r.err;
    check_every_view(keys);
    EXPECT_TRUE(status_text_is(shot(0), "Press F1 for Help.  First 100 of 120 pages shown."));
    const std::vector<int> tones = tones_per_key();
    EXPECT_EQ(tones[2], 2) << "PgDn on page 100";
    EXPECT_EQ(tones[3], 1) << "Down at the bottom of page 100";

    // A file of 100 pages has them all and the usual status line.
    pages.resize(100);
    ASSERT_EQ(view(writer_dcx(pages, "hundred.dcx"), {"Ctrl+End"}, {}, "hundred").status, 0);
    EXPECT_TRUE(status_text_is(shot(0, "hundred"), "Press F1 for Help."));
    EXPECT_TRUE(shows(shot(1, "hundred"), State{99, 0, 3, 0, 0}));
}

}  // namespace
}  // namespace nxview_pages_test
