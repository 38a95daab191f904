// The terminal host's pictures: where they go and how large, what a paint
// sends, read back by a model terminal that decodes kitty's and sixel's own
// encodings.
#include "hosts/terminal_host_graphics.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "hosts/hosts_test_support.h"
#include "hosts/terminal_model_for_tests.h"

namespace {

using hosts::ModelKind;
using hosts::ModelTerminal;
using pc::PicturePlace;
using pc::PictureTerminal;
using pc::TermGraphics;

// Builds a terminal from its cells and the pixel size of one cell. A cell size of 0 x 0 gives a
// pixel size of 0 x 0, which is how the tests describe a terminal whose cells are known but whose
// pixels are not.
PictureTerminal terminal_of(TermGraphics graphics, unsigned columns, unsigned rows,
                            unsigned cell_width, unsigned cell_height) {
    PictureTerminal t;
    t.graphics = graphics;
    t.columns = columns;
    t.rows = rows;
    t.width = columns * cell_width;
    t.height = rows * cell_height;
    return t;
}

TEST(PicturePlace, the_largest_whole_multiple_of_the_4_3_shape_or_down_to_fit_centred_on_cells) {
    // One terminal and frame with the place expected for them. The column and row count cells, the
    // width and height pixels. An empty place is expected where no picture can be shown.
    struct Case {
        const char* what;
        PictureTerminal terminal;
        unsigned frame_width, frame_height;
        PicturePlace place;
    };
    // 320 x 100 cells of 8 x 16 are 2560 x 1600 pixels, room for 640 x 480 three times. The limit
    // of 1000 each way allows it just once, because twice would already be 1280 wide.
    PictureTerminal limited = terminal_of(TermGraphics::sixel, 320, 100, 8, 16);
    limited.largest_width = limited.largest_height = 1000;
    PictureTerminal no_pixels = terminal_of(TermGraphics::kitty, 80, 24, 0, 0);
    // In the first case 160 x 50 cells make 1280 x 800 pixels. A 320 x 200 screen has the shape of
    // 320 x 240, which fits three times as 960 x 720. The margins are 320 and 80 pixels; half of
    // each, rounded down to whole cells, gives column 160 / 8 = 20 and row 40 / 16 = 2. In the
    // third case 640 x 480 does not fit into 640 x 384, so the height of 384 decides and the width
    // becomes 512.
    const Case cases[] = {
        {"320 x 200 thrice",
         terminal_of(TermGraphics::kitty, 160, 50, 8, 16),
         320,
         200,
         {20, 2, 960, 720}},
        {"sixel keeps off the last row",
         terminal_of(TermGraphics::sixel, 160, 50, 8, 16),
         320,
         200,
         {20, 1, 960, 720}},
        {"640 x 350 down to fit",
         terminal_of(TermGraphics::kitty, 80, 24, 8, 16),
         640,
         350,
         {8, 0, 512, 384}},
        {"Hercules once",
         terminal_of(TermGraphics::sixel, 100, 40, 10, 20),
         720,
         348,
         {14, 5, 720, 540}},
        {"within sixel's largest picture", limited, 640, 480, {120, 34, 640, 480}},
        {"a tiny terminal",
         terminal_of(TermGraphics::kitty, 10, 3, 8, 16),
         640,
         480,
         {1, 0, 64, 48}},
        {"half-blocks", terminal_of(TermGraphics::blocks, 160, 50, 8, 16), 320, 200, {}},
        {"no pixel size", no_pixels, 320, 200, {}},
        {"no frame", terminal_of(TermGraphics::kitty, 160, 50, 8, 16), 0, 0, {}},
        {"sixel in one row", terminal_of(TermGraphics::sixel, 80, 1, 8, 16), 320, 200, {}},
        // 12800 x 6400: the picture within 7680 x 4320, centred on 20 x 40 cells.
        {"a huge terminal", terminal_of(TermGraphics::kitty, 640, 160, 20, 40), 320, 200,
         {176, 26, 5760, 4320}},
        {"cells larger than a band", terminal_of(TermGraphics::kitty, 10, 5, 300, 600), 320, 200,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PicturePlace p = pc::picture_place(c.frame_width, c.frame_height, c.terminal);
        EXPECT_EQ(p.width, c.place.width);
        EXPECT_EQ(p.height, c.place.height);
        EXPECT_EQ(p.column, c.place.column);
        EXPECT_EQ(p.row, c.place.row);
    }
}

TEST(PicturePlace, sixel_bands_are_whole_sixel_rows) {
    // A sixel row is six pixels high, so a band takes the fewest cell rows whose height divides by
    // six: 16 needs 3 (48 pixels), 17 needs 6 (102), 20 needs 3 (60). The cell of 200 is the
    // exception, with one row expected although three would be needed for a multiple of six.
    const struct {
        unsigned cell_height, band_rows;
    } cases[] = {{16, 3}, {18, 1}, {17, 6}, {20, 3}, {15, 2}, {200, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(pc::picture_band_rows(terminal_of(TermGraphics::sixel, 80, 24, 8, c.cell_height)),
                  c.band_rows)
            << c.cell_height;
        // Kitty's images are not bound to six-pixel rows, so a band is one cell row at each of
        // these heights.
        EXPECT_EQ(pc::picture_band_rows(terminal_of(TermGraphics::kitty, 80, 24, 8, c.cell_height)),
                  1u);
    }
}

// What a paint wrote, fed to the model terminal of the test.
ModelTerminal* model = nullptr;
// Every byte sent since the last clear, kept beside the model so that a test can check the amount
// written as well as the resulting picture.
std::string written;

// The sink given to pictures_reset. It works without a model too, for a test that looks at the
// bytes alone.
void to_model(const char* bytes, size_t count) {
    written.append(bytes, count);
    if (model != nullptr) model->feed(bytes, count);
}

// Makes a pattern of 16 colours in which columns come in equal pairs and neighbouring rows differ,
// so a picture shifted by a row shows up. Pixel (6, 1) with seed 0 has c = 3 ^ 1 = 2 and the
// colour 34, 223, 170. Another seed moves the pattern up by that many rows.
pc::Frame test_frame(unsigned width, unsigned height, unsigned seed) {
    pc::Frame f;
    f.width = width;
    f.height = height;
    f.rgb.resize(size_t(width) * height * 3);
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x) {
            // The widening to size_t comes before the multiplication, so the offset is not
            // computed in 32 bits.
            uint8_t* p = f.rgb.data() + (size_t(y) * width + x) * 3;
            unsigned c = ((x / 2) ^ (y + seed)) % 16;
            p[0] = uint8_t(c * 17);
            p[1] = uint8_t(255 - c * 16);
            p[2] = uint8_t((c * 85) & 0xFF);
        }
    return f;
}

// A picture pixel as the terminal shows it under sixel, whose colours are
// percentages.
uint8_t shown_level(TermGraphics graphics, uint8_t v) {
    // Kitty carries the bytes of the pixels unchanged, so nothing is lost there.
    if (graphics == TermGraphics::kitty) return v;
    // Rounds to a whole percentage and back, which moves most levels a little: 17 becomes 7
    // percent and returns as 18, while 128 becomes 50 percent and returns as 128.
    unsigned percent = (v * 100u + 127) / 255;
    return uint8_t((percent * 255 + 50) / 100);
}

// The screen enlarged as the picture shows it: each picture pixel is the
// screen pixel its top-left corner falls on.
void expect_enlarged(const pc::Frame& seen, const pc::Frame& f, const PicturePlace& p,
                     unsigned cell_width, unsigned cell_height, TermGraphics graphics) {
    // For a screen of 200 rows shown 480 high, picture rows 240 to 242 come from screen row 100
    // and row 243 from row 101, since y * 200 / 480 rounds down. The picture's place is in cells,
    // so it is turned into pixels before the terminal's own pixels are read. The first mismatch
    // ends this function but not the test that called it.
    for (unsigned y = 0; y < p.height; ++y)
        for (unsigned x = 0; x < p.width; ++x) {
            const uint8_t* want =
                f.rgb.data() +
                (size_t(y * f.height / p.height) * f.width + x * f.width / p.width) * 3;
            const uint8_t* got =
                seen.rgb.data() +
                (size_t(p.row * cell_height + y) * seen.width + p.column * cell_width + x) * 3;
            for (int k = 0; k < 3; ++k)
                ASSERT_EQ(got[k], shown_level(graphics, want[k])) << x << "," << y;
        }
}

class PicturePaint : public testing::TestWithParam<TermGraphics> {
  protected:
    // The model terminal is a local of the test body, so the pointer to it must not outlive the
    // test.
    void TearDown() override { model = nullptr; }
};

TEST_P(PicturePaint, a_paint_shows_the_screen_and_sends_again_only_the_bands_that_changed) {
    TermGraphics graphics = GetParam();
    // The 32 rows leave room for a picture 480 high even when sixel gives up the last row, so both
    // protocols show 320 x 200 twice as large.
    PictureTerminal t = terminal_of(graphics, 80, 32, 8, 16);  // 640 x 512 pixels
    ModelTerminal terminal(graphics == TermGraphics::kitty ? ModelKind::kitty : ModelKind::sixel,
                           80, 32, 8, 16);
    model = &terminal;
    written.clear();
    // Names the terminal and the sink for the paints that follow, so it comes before the first of
    // them.
    pc::pictures_reset(t, to_model);
    pc::Frame f = test_frame(320, 200, 0);
    ASSERT_TRUE(pc::paint_picture(f));
    PicturePlace p = pc::picture_place(320, 200, t);
    ASSERT_EQ(p.width, 640u);
    ASSERT_EQ(p.height, 480u);
    // 16 pixels for kitty and 48 for sixel, which makes the 480 rows 30 bands or 10. The division
    // in the next check rounds up, so that a shorter last band would count as well.
    unsigned band_height = 16 * pc::picture_band_rows(t);
    EXPECT_EQ(pc::picture_bands_sent(), (480 + band_height - 1) / band_height);
    EXPECT_EQ(terminal.faults(), "");
    expect_enlarged(terminal.picture(), f, p, 8, 16, graphics);

    // The same screen again: not a byte.
    written.clear();
    // The painter has to compare with what it sent last, because the caller passes the whole frame
    // each time and says nothing about changes.
    ASSERT_TRUE(pc::paint_picture(f));
    EXPECT_EQ(written, "");
    EXPECT_EQ(pc::picture_bands_sent(), 0u);

    // One pixel of screen row 100: picture rows 240 to 242, in one band.
    f.rgb[(100 * 320 + 7) * 3] ^= 0xFF;
    ASSERT_TRUE(pc::paint_picture(f));
    EXPECT_EQ(pc::picture_bands_sent(), 1u);
    // The limit is one band as plain RGB in base64, four characters for three bytes, with 1000
    // bytes for the commands around it: 41960 for kitty's 16 rows. The paint before this one wrote
    // nothing, so the text holds this paint alone.
    EXPECT_LT(written.size(), size_t(640) * band_height * 3 * 4 / 3 + 1000);
    expect_enlarged(terminal.picture(), f, p, 8, 16, graphics);

    // Every row changed: every band.
    pc::Frame g = test_frame(320, 200, 5);
    // Seed 5 changes the low four bits of y + seed in every row, so no row keeps its colours and
    // no band may be skipped.
    ASSERT_TRUE(pc::paint_picture(g));
    EXPECT_EQ(pc::picture_bands_sent(), (480 + band_height - 1) / band_height);
    expect_enlarged(terminal.picture(), g, p, 8, 16, graphics);
    EXPECT_EQ(terminal.faults(), "");
}

// Two paints without a reset between them, of screens that differ in size and in place. The first
// becomes 640 x 480 and the second 720 x 540 on the same 800 x 640 pixels, so what was remembered
// about the first picture's bands cannot serve for the second.
TEST_P(PicturePaint, a_screen_of_another_size_replaces_the_picture_whole) {
    TermGraphics graphics = GetParam();
    PictureTerminal t = terminal_of(graphics, 100, 40, 8, 16);
    ModelTerminal terminal(graphics == TermGraphics::kitty ? ModelKind::kitty : ModelKind::sixel,
                           100, 40, 8, 16);
    model = &terminal;
    pc::pictures_reset(t, to_model);
    ASSERT_TRUE(pc::paint_picture(test_frame(320, 200, 1)));
    pc::Frame f = test_frame(720, 348, 2);
    ASSERT_TRUE(pc::paint_picture(f));
    PicturePlace p = pc::picture_place(720, 348, t);
    pc::Frame seen = terminal.picture();
    expect_enlarged(seen, f, p, 8, 16, graphics);
    // Nothing of the first picture is left around the second.
    for (unsigned y = 0; y < seen.height; ++y)
        for (unsigned x = 0; x < seen.width; ++x) {
            // The place is in cells of 8 x 16 and the loop runs over pixels. Pixels outside the
            // second picture must be black in the model, whether never painted or painted and
            // cleared.
            bool inside = x >= p.column * 8 && x < p.column * 8 + p.width && y >= p.row * 16 &&
                          y < p.row * 16 + p.height;
            if (inside) continue;
            const uint8_t* px = seen.rgb.data() + (size_t(y) * seen.width + x) * 3;
            ASSERT_EQ(px[0] | px[1] | px[2], 0) << x << "," << y;
        }
    EXPECT_EQ(terminal.faults(), "");
}

// Runs each test of the fixture once per protocol, named after it. Half-blocks are left out
// because picture_place gives them no place.
INSTANTIATE_TEST_SUITE_P(Protocols, PicturePaint,
                         testing::Values(TermGraphics::kitty, TermGraphics::sixel),
                         [](const auto& info) { return pc::term_graphics_name(info.param); });

// Kitty is used because its levels arrive exactly: under sixel the expected 127 would come back as
// 128.
TEST(PicturePaintDown, a_picture_smaller_than_the_screen_averages_the_pixels_it_stands_for) {
    PictureTerminal t = terminal_of(TermGraphics::kitty, 40, 15, 8, 16);  // 320 x 240
    ModelTerminal terminal(ModelKind::kitty, 40, 15, 8, 16);
    model = &terminal;
    pc::pictures_reset(t, to_model);
    pc::Frame f;
    f.width = 640;
    f.height = 480;
    f.rgb.assign(640 * 480 * 3, 0);
    for (unsigned y = 0; y < 480; ++y)
        for (unsigned x = 0; x < 640; x += 2)
            std::memset(f.rgb.data() + (y * 640 + x) * 3, 0xFF, 3);  // white and black columns
    ASSERT_TRUE(pc::paint_picture(f));
    pc::Frame seen = terminal.picture();
    // 640 x 480 is halved to 320 x 240, so each picture pixel stands for two by two screen pixels,
    // two white and two black: 510 / 4 is 127 rounded down. A painter that picked one pixel
    // instead of averaging would give 0 or 255. The picture fills the terminal, so no offset is
    // added.
    for (unsigned y = 0; y < 240; ++y)
        for (unsigned x = 0; x < 320; ++x)
            ASSERT_EQ(seen.rgb[(y * seen.width + x) * 3], 127) << x << "," << y;
    // This suite has no fixture to clear the pointer, so the test does it before its local model
    // goes away.
    model = nullptr;
}

TEST(PicturePaintDown, taking_the_picture_away_deletes_kittys_images) {
    PictureTerminal t = terminal_of(TermGraphics::kitty, 80, 32, 8, 16);
    ModelTerminal terminal(ModelKind::kitty, 80, 32, 8, 16);
    model = &terminal;
    pc::pictures_reset(t, to_model);
    ASSERT_TRUE(pc::paint_picture(test_frame(320, 200, 0)));
    EXPECT_TRUE(pc::picture_shown());
    // The picture is 480 pixels high and kitty's bands are one cell row of 16, each an image of
    // its own: 480 / 16 = 30.
    EXPECT_EQ(terminal.kitty_images_placed(), 30u);
    pc::remove_picture();
    EXPECT_FALSE(pc::picture_shown());
    EXPECT_EQ(terminal.kitty_images_placed(), 0u);
    // Shown again whole after that.
    ASSERT_TRUE(pc::paint_picture(test_frame(320, 200, 0)));
    EXPECT_EQ(terminal.kitty_images_placed(), 30u);
    model = nullptr;
}

// The false result tells the caller that nothing was drawn. The text is cleared before the reset,
// so the check covers the reset's output as well as the paint's.
TEST(PicturePaintDown, a_terminal_without_pixels_gets_no_picture) {
    PictureTerminal t = terminal_of(TermGraphics::kitty, 80, 24, 0, 0);
    written.clear();
    pc::pictures_reset(t, to_model);
    EXPECT_FALSE(pc::paint_picture(test_frame(320, 200, 0)));
    EXPECT_EQ(written, "");
}

}  // namespace

// ---- nxview in the terminal host, on a pseudo-terminal the test answers as ----

namespace {

using namespace hosts;

// A pseudo-terminal of the given cells and pixels, its other side read by a
// thread of the test that feeds a model terminal and writes its answers
// back, as a terminal would.
class PtyTerminal {
  public:
    // What the terminal is, in cells and in the pixels of one cell. The same numbers make the
    // model and the window size of the pseudo-terminal, so the two agree.
    struct Shape {
        ModelKind kind;
        unsigned columns, rows, cell_width, cell_height;
        bool pixels_told;  // the window system gives the pixel size (TIOCGWINSZ)
    };

    explicit PtyTerminal(const Shape& shape)
        : shape_(shape),
          model_(shape.kind, shape.columns, shape.rows, shape.cell_width, shape.cell_height) {}

    // Ends a program that wait_end has not collected, then stops the reader, and closes the
    // descriptor last, because the reader may be polling it until it is joined. The thread exists
    // only after a successful start, hence the check before joining.
    ~PtyTerminal() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            wait_exit(pid_, 10);
        }
        stop_ = true;
        if (reader_.joinable()) reader_.join();
        if (master_ >= 0) close(master_);
    }

    // Starts the program with the arguments on the terminal's other side,
    // its standard error in err_path.
    bool start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               const std::string& cwd, const std::string& err_path) {
        // The size is given to openpty itself, so it is in place before the program can ask for
        // it. Without pixels_told the pixel fields stay zero, and the program has to learn the
        // pixel size in another way.
        winsize w{};
        w.ws_col = uint16_t(shape_.columns);
        w.ws_row = uint16_t(shape_.rows);
        if (shape_.pixels_told) {
            w.ws_xpixel = uint16_t(shape_.columns * shape_.cell_width);
            w.ws_ypixel = uint16_t(shape_.rows * shape_.cell_height);
        }
        int slave = -1;
        char name[256];
        if (openpty(&master_, &slave, name, nullptr, &w) != 0) return false;
        // The program opens its side by name, so this copy is not needed. Kept open, it would hide
        // from the reader that the program has closed its side.
        close(slave);
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        // A session of its own, whose controlling terminal is the pty.
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Opened in the child after it has its new session, which on Linux makes the pty its
        // controlling terminal. It is opened for reading and writing because standard output
        // becomes a copy of the same descriptor.
        posix_spawn_file_actions_addopen(&actions, 0, name, O_RDWR, 0);
        posix_spawn_file_actions_adddup2(&actions, 0, 1);
        // Errors go to a file so that they do not mix with the bytes the model terminal decodes.
        // The tests print that file when the program never reaches its first key wait.
        posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
        // posix_spawn wants arrays of writable char pointers ended by a null pointer. The copies
        // provide the writable text and must stay alive and unmoved until the call returns.
        std::vector<std::string> words = argv, env_words = env;
        std::vector<char*> args, envp;
        for (std::string& a : words)
            args.push_back(a.data());
        args.push_back(nullptr);
        for (std::string& e : env_words)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        // posix_spawn does not search PATH, so the first word has to be a path to the program.
        int started = posix_spawn(&pid_, args[0], &actions, &attr, args.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
        if (started != 0) {
            // The value left in the pid after a failed spawn is not to be relied on, and the
            // destructor kills whatever is above zero.
            pid_ = -1;
            return false;
        }
        // Started last, so that a failed start leaves no thread to stop.
        reader_ = std::thread([this] { read_loop(); });
        return true;
    }

    // Keys typed, all at once.
    void type(const std::string& bytes) {
        // Shares the lock with the reader's answers, so a typed key and a reply cannot be mixed in
        // the middle of an escape sequence.
        std::lock_guard<std::mutex> hold(write_lock_);
        write_all(bytes);
    }

    // Taken under the lock because the reader may be feeding the model at the same moment. The
    // picture can still be half painted, which is why the tests compare it repeatedly.
    pc::Frame picture() {
        std::lock_guard<std::mutex> hold(lock_);
        return model_.picture();
    }
    size_t bytes() {
        std::lock_guard<std::mutex> hold(lock_);
        return model_.bytes_fed();
    }
    // Runs f while holding the model's lock, so several counts belong to one moment. f must not
    // call picture() or bytes(), which take the same lock and would block for good. The reader
    // waits as long as f runs.
    template <typename F> auto with_model(F f) {
        std::lock_guard<std::mutex> hold(lock_);
        return f(model_);
    }

    pid_t pid() const { return pid_; }
    int wait_end(double seconds) {
        int status = wait_exit(pid_, seconds);
        // The process has been waited for, so its number may be given to another; forgetting it
        // keeps the destructor from killing a stranger.
        pid_ = -1;
        return status;
    }

  private:
    // The caller holds write_lock_. A write may take only part of the bytes, so the loop goes on
    // from where it ended; an interrupted or momentarily refused write is tried again, and another
    // error gives up the rest.
    void write_all(const std::string& bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
            if (n > 0)
                done += size_t(n);
            else if (n < 0 && errno != EINTR && errno != EAGAIN)
                return;
        }
    }

    // Feeds the program's output to the model and sends back the model's answers until stop_ is
    // set. The poll ends after 50 ms without output, so a request to stop is noticed soon.
    void read_loop() {
        char buffer[65536];
        while (!stop_) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            ssize_t n = read(master_, buffer, sizeof buffer);
            if (n <= 0) {
                if (n < 0 && errno == EINTR) continue;
                // The program's side is closed: nothing more to read.
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                continue;
            }
            std::string replies;
            {
                std::lock_guard<std::mutex> hold(lock_);
                model_.feed(buffer, size_t(n));
                replies = model_.take_replies();
            }
            if (!replies.empty()) {
                // The answers are written after the model's lock is released, so a write that has
                // to wait does not hold up a test looking at the picture. The two locks are never
                // held together here, which rules out a deadlock between them.
                std::lock_guard<std::mutex> hold(write_lock_);
                write_all(replies);
            }
        }
    }

    Shape shape_;
    ModelTerminal model_;
    int master_ = -1;
    // Above zero while there is a program to end; -1 before the start, after a failed one and
    // after wait_end.
    pid_t pid_ = -1;
    std::thread reader_;
    // lock_ guards the model, write_lock_ the bytes written to the program.
    std::mutex lock_, write_lock_;
    std::atomic<bool> stop_{false};
};

class TerminalPictures : public testing::Test {
  protected:
    void SetUp() override {
        // An array and not a pointer to a literal, because mkdtemp writes the chosen name into it.
        char pattern[] = "/tmp/terminal_pictures_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        // The program is ended and its reader joined before the directory goes, since the trace
        // and the error file are written there.
        terminal_.reset();
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    // The capture tools, the headless run and the program on the pty all get this environment, so
    // a difference between their pictures cannot come from their variables.
    std::vector<std::string> env() const {
        return environment_with({{"TERM", "xterm-256color"}, {"LC_ALL", "C.UTF-8"}},
                                {"TMUX", "TMUX_PANE", "STY", "COLORTERM", "KITTY_WINDOW_ID",
                                 "TERM_PROGRAM", "DISPLAY", "WAYLAND_DISPLAY"});
    }

    std::string program(const char* name) const { return std::string(NX_BIN_DIR) + "/" + name; }

    std::string make_capture(const char* name, int screen_type, unsigned width, unsigned height,
                             unsigned colours) {
        return make_detailed_capture(dir_, name, screen_type, width, height, colours, env());
    }

    // A two-page fax.
    std::string make_fax() {
        write_fax_page(dir_ + "/page.pbm");
        std::string dcx = dir_ + "/fax.dcx";
        EXPECT_EQ(run_tool({program("dcxmake"), dcx, dir_ + "/page.pbm", dir_ + "/page.pbm"}, env(),
                           nullptr, dir_),
                  0);
        return dcx;
    }

    // The headless screenshot of the same run.
    pc::Frame screenshot(std::vector<std::string> args, const std::string& keys) {
        std::string shot = dir_ + "/headless.png";
        std::vector<std::string> argv{program("nxview"), "--display=headless", "--keys=" + keys,
                                      "--screenshot=" + shot};
        argv.insert(argv.end(), args.begin(), args.end());
        EXPECT_EQ(run_tool(argv, env(), nullptr, dir_), 0);
        RgbImage frame;
        EXPECT_TRUE(read_png_rgb(shot, &frame));
        return frame;
    }

    // The trace is how the tests follow the program: its lines tell when it waits for a key and
    // which keys it took. The arguments of the test come after the fixed ones.
    void start(const PtyTerminal::Shape& shape, std::vector<std::string> args,
               const char* name = "nxview") {
        terminal_ = std::make_unique<PtyTerminal>(shape);
        std::vector<std::string> argv{program(name), "--display=terminal",
                                      "--trace=" + trace_path()};
        argv.insert(argv.end(), args.begin(), args.end());
        ASSERT_TRUE(terminal_->start(argv, env(), dir_, dir_ + "/err.txt"));
    }

    std::string trace_path() const { return dir_ + "/trace.txt"; }
    // Reads the whole trace anew each time, because the program is still adding to it. The count
    // covers the file from its beginning, not just what came since the last call.
    unsigned count_in_trace(const std::string& what) const {
        std::string t = read_file(trace_path());
        unsigned n = 0;
        for (size_t at = t.find(what); at != std::string::npos; at = t.find(what, at + 1))
            ++n;
        return n;
    }
    // The number is a total for the trace, so a trace left by an earlier program would satisfy it
    // too early.
    bool waits_for_key(unsigned waits) const {
        return wait_until([&] { return count_in_trace("key wait") >= waits; }, 30);
    }
    // The terminal's output and the program's trace have been still for a
    // while (the page viewer builds its reduced copies while it waits, a
    // tone as each is done).
    bool settled() {
        size_t before = terminal_->bytes();
        size_t traced = read_file(trace_path()).size();
        // Each round sleeps 600 ms and compares both sizes with those of the round before, so the
        // answer takes at least that long and one new byte in either starts another round. It
        // gives up after 60 seconds.
        return wait_until(
            [&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(600));
                size_t now = terminal_->bytes(), now_traced = read_file(trace_path()).size();
                bool still = now == before && now_traced == traced;
                before = now;
                traced = now_traced;
                return still;
            },
            60);
    }

    std::string dir_;
    std::unique_ptr<PtyTerminal> terminal_;
};

// The screenshot as the picture shows it: width x height, each pixel the
// average of the screenshot's pixels it stands for, [x * W / width, (x + 1)
// * W / width) and at least one, likewise for rows; under sixel at the
// precision of percentages.
pc::Frame scaled(const pc::Frame& shot, unsigned width, unsigned height, bool sixel) {
    pc::Frame f;
    f.width = width;
    f.height = height;
    f.rgb.resize(size_t(width) * height * 3);
    // Halves of the same rule for shrinking and enlarging. From 640 to 512, pixel 3 covers [3, 5)
    // and averages two source pixels, while pixel 1 covers [1, 2). From 320 to 960, pixel 1 would
    // cover [0, 0), so the end is raised to 1 and source pixel 0 is repeated.
    auto span = [](unsigned i, unsigned source, unsigned size, unsigned* first, unsigned* end) {
        *first = i * source / size;
        *end = std::min(source, std::max(*first + 1, (i + 1) * source / size));
    };
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x) {
            unsigned x0, x1, y0, y1;
            span(x, shot.width, width, &x0, &x1);
            span(y, shot.height, height, &y0, &y1);
            for (unsigned k = 0; k < 3; ++k) {
                unsigned sum = 0;
                for (unsigned sy = y0; sy < y1; ++sy)
                    for (unsigned sx = x0; sx < x1; ++sx)
                        sum += shot.rgb[(size_t(sy) * shot.width + sx) * 3 + k];
                unsigned v = sum / ((x1 - x0) * (y1 - y0));
                // The average is taken first and then rounded to a percentage and back, as in
                // shown_level: 127 becomes 50 percent and then 128.
                if (sixel) v = ((v * 100 + 127) / 255 * 255 + 50) / 100;
                f.rgb[(size_t(y) * width + x) * 3 + k] = uint8_t(v);
            }
        }
    return f;
}

// How many pixels of the terminal's picture differ from the expected one at
// (left, top), counting every pixel outside it that is not black.
unsigned differing(const pc::Frame& seen, const pc::Frame& want, unsigned left, unsigned top) {
    // Zero means two things at once: the picture is exact at its place, and the rest of the
    // terminal's pixels are black.
    unsigned differ = 0;
    for (unsigned y = 0; y < seen.height; ++y)
        for (unsigned x = 0; x < seen.width; ++x) {
            const uint8_t* s = seen.rgb.data() + (size_t(y) * seen.width + x) * 3;
            bool inside = x >= left && x < left + want.width && y >= top && y < top + want.height;
            if (!inside) {
                differ += (s[0] | s[1] | s[2]) != 0;
                continue;
            }
            const uint8_t* w = want.rgb.data() + (size_t(y - top) * want.width + x - left) * 3;
            differ += std::memcmp(s, w, 3) != 0;
        }
    return differ;
}

// One run of nxview: the terminal, the capture made for it, and the place expected. The adapter
// option goes to the headless run as well, so both show the same screen.
struct PictureCase {
    const char* name;
    PtyTerminal::Shape shape;
    int screen_type;
    unsigned width, height, colours;
    const char* adapter;
    unsigned column, row, picture_width, picture_height;
};

TEST_F(TerminalPictures,
       a_graphics_screen_is_the_screenshot_at_full_resolution_in_kitty_and_sixel) {
    // These are terminals and frames whose places the PicturePlace test works out directly; here
    // they are reached through the running program, which must first find out the terminal's
    // abilities and pixel size.
    const PictureCase cases[] = {
        // 1280 x 800 holds 320 x 240 three times; the picture centred on cells.
        {"kitty",
         {ModelKind::kitty, 160, 50, 8, 16, true},
         11,
         320,
         200,
         256,
         "--adapter=vga",
         20,
         2,
         960,
         720},
        // sixel keeps off the last row.
        {"sixel",
         {ModelKind::sixel, 160, 50, 8, 16, true},
         11,
         320,
         200,
         256,
         "--adapter=vga",
         20,
         1,
         960,
         720},
        // Pixels told by CSI 14 t; 640 x 384 is smaller than 640 x 480: down to 512 x 384.
        {"kitty told by 14t",
         {ModelKind::kitty, 80, 24, 8, 16, false},
         5,
         640,
         350,
         16,
         "--adapter=ega",
         8,
         0,
         512,
         384},
        // Hercules once, in bands of three rows of 20 pixels.
        {"sixel hercules",
         {ModelKind::sixel, 100, 40, 10, 20, true},
         3,
         720,
         348,
         2,
         "--adapter=hercules",
         14,
         5,
         720,
         540},
    };
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string scr = make_capture(c.name, c.screen_type, c.width, c.height, c.colours);
        pc::Frame shot = screenshot({c.adapter, scr}, "");
        // Stops here if the screenshot could not be read: an empty one would make scaled divide by
        // zero.
        ASSERT_EQ(shot.width, c.width);
        bool sixel = c.shape.kind == ModelKind::sixel;
        pc::Frame want = scaled(shot, c.picture_width, c.picture_height, sixel);

        start(c.shape, {c.adapter, scr});
        ASSERT_TRUE(waits_for_key(1)) << read_file(dir_ + "/err.txt");
        unsigned left = c.column * c.shape.cell_width, top = c.row * c.shape.cell_height;
        unsigned differ = ~0u;
        // The program's key wait does not mean that the reader has taken its last bytes, so the
        // comparison is repeated until it fits. The count of the last attempt is kept for the
        // message.
        wait_until([&] { return (differ = differing(terminal_->picture(), want, left, top)) == 0; },
                   30);
        EXPECT_EQ(differ, 0u);
        EXPECT_EQ(terminal_->with_model([](ModelTerminal& m) { return m.faults(); }), "");
        unsigned sent = terminal_->with_model(
            [&](ModelTerminal& m) { return sixel ? m.sixel_pictures() : m.kitty_images_placed(); });
        EXPECT_GT(sent, 1u) << "the picture in bands";
        terminal_->type("\x1b");
        EXPECT_EQ(terminal_->wait_end(20), 0);
        terminal_.reset();
        // Each case starts a new program on the same trace path. An old key wait left there would
        // let the next case go on before its program is ready.
        fs::remove(trace_path());
    }
}

TEST_F(TerminalPictures, a_terminal_that_answers_neither_gets_half_blocks) {
    std::string scr = make_capture("plain", 11, 320, 200, 256);
    start({ModelKind::plain, 100, 30, 8, 16, true}, {scr});
    ASSERT_TRUE(waits_for_key(1)) << read_file(dir_ + "/err.txt");
    // The terminal has 100 x 30 = 3000 cells, so more than a thousand upper half-blocks mean a
    // picture drawn with them and not a stray character.
    ASSERT_TRUE(wait_until(
        [&] {
            return terminal_->with_model([](ModelTerminal& m) { return m.cells_with(U'\u2580'); }) >
                   1000;
        },
        20));
    terminal_->with_model([](ModelTerminal& m) {
        EXPECT_EQ(m.sixel_pictures(), 0u);
        EXPECT_EQ(m.kitty_commands(), 1u);  // the question alone
        EXPECT_GE(m.queries_answered(), 1u);
    });
    terminal_->type("\x1b");
    EXPECT_EQ(terminal_->wait_end(20), 0);
}

TEST_F(TerminalPictures, text_screens_stay_text_in_a_terminal_that_shows_pictures) {
    start({ModelKind::kitty, 100, 30, 8, 16, true}, {}, "hotkey");
    ASSERT_TRUE(waits_for_key(1)) << read_file(dir_ + "/err.txt");
    // Waits for quiet before counting, so that a picture sent late would still be seen.
    ASSERT_TRUE(settled());
    terminal_->with_model([](ModelTerminal& m) {
        EXPECT_EQ(m.kitty_images_placed(), 0u);
        EXPECT_EQ(m.kitty_commands(), 1u);       // the question alone
        EXPECT_EQ(m.cells_with(U'\u2554'), 1u);  // the menu's double frame, as text
    });
    terminal_->type("\x1b");
    EXPECT_EQ(terminal_->wait_end(20), 0);
}

TEST_F(TerminalPictures, the_graphics_option_chooses_whatever_the_terminal_answers) {
    std::string scr = make_capture("chosen", 11, 320, 200, 256);
    struct Case {
        ModelKind terminal;
        const char* option;
        unsigned kitty_commands_at_least, sixel_pictures_at_least;
        bool blocks;
    };
    // The option must win in both directions: over a terminal that can show pictures, and over one
    // that never says it can. The picture here is 720 pixels high, 45 bands for kitty or 15 for
    // sixel, so ten is a floor that a picture sent in bands passes easily.
    const Case cases[] = {
        {ModelKind::kitty, "--graphics=blocks", 0, 0, true}, // not even asked
        {ModelKind::plain, "--graphics=kitty", 10, 0, false},
        {ModelKind::plain, "--graphics=sixel", 0, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        start({c.terminal, 160, 50, 8, 16, true}, {c.option, scr});
        ASSERT_TRUE(waits_for_key(1)) << read_file(dir_ + "/err.txt");
        ASSERT_TRUE(settled());
        terminal_->with_model([&](ModelTerminal& m) {
            // The lower limits of this case are zero and prove nothing, so the absence of kitty
            // commands is checked on its own.
            if (c.blocks) {
                EXPECT_EQ(m.kitty_commands(), 0u);
            }
            EXPECT_GE(m.kitty_commands(), c.kitty_commands_at_least);
            EXPECT_GE(m.sixel_pictures(), c.sixel_pictures_at_least);
            // Compares two truths, so a forced picture must also not leave the screen filled with
            // half-blocks.
            EXPECT_EQ(m.cells_with(U'\u2580') > 1000, c.blocks);
        });
        terminal_->type("\x1b");
        EXPECT_EQ(terminal_->wait_end(20), 0);
        terminal_.reset();
        fs::remove(trace_path());
    }
}

// Joins the keys into one string, so that type() hands them over together and the program finds
// them waiting.
std::string repeated(const char* key, unsigned times) {
    std::string s;
    for (unsigned i = 0; i < times; ++i)
        s += key;
    return s;
}

// The parameter comes through WithParamInterface because TerminalPictures already derives from
// testing::Test.
class TypedAhead : public TerminalPictures, public testing::WithParamInterface<ModelKind> {};

TEST_P(TypedAhead, every_key_of_a_page_typed_ahead_arrives_and_an_unchanged_screen_costs_no_bytes) {
    ModelKind kind = GetParam();
    bool sixel = kind == ModelKind::sixel;
    std::string dcx = make_fax();
    // 1280 x 800 (sixel: 779 rows) holds 640 x 480 once, centred.
    unsigned left = 40 * 8, top = (sixel ? 149 : 160) / 16 * 16;
    std::string shot = dir_ + "/shot.png";
    start({kind, 160, 50, 8, 16, true}, {"--screenshot=" + shot, dcx});
    ASSERT_TRUE(waits_for_key(1)) << read_file(dir_ + "/err.txt");
    ASSERT_TRUE(settled());
    auto delivered = [&] { return count_in_trace("key delivered"); };
    // The program took n keys and waits for the next.
    auto waiting_after = [&](unsigned n) {
        std::string t = read_file(trace_path());
        size_t last = t.rfind("key delivered");
        return delivered() == n && last != std::string::npos &&
               t.find("key wait", last) != std::string::npos;
    };
    // The terminal shows the screen the program waits on.
    auto shows_screenshot = [&] {
        RgbImage screen;
        unsigned differ = ~0u;
        wait_until(
            [&] {
                // The program may be writing the file while it is read, so an unreadable image or
                // one of another width counts as not yet there and is tried again. If that never
                // changes, the result stays at ~0u and the caller's check fails.
                if (!read_png_rgb(shot, &screen) || screen.width != 640) return false;
                pc::Frame want = scaled(screen, 640, 480, sixel);
                return (differ = differing(terminal_->picture(), want, left, top)) == 0;
            },
            30);
        return differ;
    };
    EXPECT_EQ(shows_screenshot(), 0u);

    // Left at the left edge and Home at the top: thirty keys at once, each
    // painting the view again as it was.
    unsigned tones = count_in_trace("tone");
    size_t before = terminal_->bytes();
    terminal_->type(repeated("\x1b[D", 20) + repeated("\x1b[H", 10));
    ASSERT_TRUE(wait_until([&] { return waiting_after(30); }, 30))
        << delivered() << " keys delivered\n"
        << read_file(trace_path());
    // Output still on its way has to arrive before the bytes are compared, or a needless repaint
    // could go unnoticed.
    ASSERT_TRUE(settled());
    ASSERT_EQ(count_in_trace("tone"), tones) << "a tone rings the terminal's bell";
    EXPECT_EQ(terminal_->bytes() - before, 0u);

    // A page of Down keys at once: every one arrives, and the terminal ends
    // on the screen the program waits on.
    terminal_->type(repeated("\x1b[B", 30));
    // The total includes the thirty keys of the first batch.
    ASSERT_TRUE(wait_until([&] { return waiting_after(60); }, 30))
        << delivered() << " keys delivered";
    // The Down key arrives as a PC keyboard gives it, with no character and scan code 0x50. The
    // first batch held only Left and Home, so these thirty lines all come from this one.
    EXPECT_EQ(count_in_trace("key delivered ch=0x00 scan=0x50 shift=0x00"), 30u);
    EXPECT_EQ(shows_screenshot(), 0u);
    EXPECT_EQ(count_in_trace("key dropped"), 0u);
    EXPECT_EQ(terminal_->with_model([](ModelTerminal& m) { return m.faults(); }), "");
    terminal_->type("\x1b");
    EXPECT_EQ(terminal_->wait_end(20), 0);
}

INSTANTIATE_TEST_SUITE_P(Protocols, TypedAhead, testing::Values(ModelKind::kitty, ModelKind::sixel),
                         [](const auto& info) {
                             return info.param == ModelKind::kitty ? "kitty" : "sixel";
                         });

class IdleInTerminal : public TerminalPictures, public testing::WithParamInterface<ModelKind> {};

TEST_P(IdleInTerminal, a_program_waiting_for_a_key_under_pictures_or_half_blocks_uses_no_cpu) {
    ModelKind kind = GetParam();
    std::string scr = make_capture("idle", 11, 320, 200, 256);
    start({kind, 160, 50, 8, 16, true}, {scr});
    ASSERT_TRUE(waits_for_key(1)) << read_file(dir_ + "/err.txt");
    // Drawing and the work after it must be over, or they would be counted as the cost of waiting.
    ASSERT_TRUE(settled());
    CpuWhileWaiting m = measure_idle_cpu(terminal_->pid());
    ASSERT_GE(m.cpu_us, 0);
    const char* name = kind == ModelKind::kitty   ? "kitty"
                       : kind == ModelKind::sixel ? "sixel"
                                                  : "half-blocks";
    std::printf("terminal host, %s: %.3f ms of CPU over %.0f s waiting for a key (%.4f%% of "
                "one core)\n",
                name, m.cpu_us / 1000.0, m.seconds, m.percent());
    // A loop that polled for keys without sleeping would use nearly a whole core, so one percent
    // separates it clearly from a program that sleeps until input comes.
    EXPECT_LT(m.percent(), 1.0);
    terminal_->type("\x1b");
    EXPECT_EQ(terminal_->wait_end(20), 0);
}

// The plain terminal is included here because it leads to half-blocks, whose waiting is measured
// as well as that under the two picture protocols.
INSTANTIATE_TEST_SUITE_P(Kinds, IdleInTerminal,
                         testing::Values(ModelKind::kitty, ModelKind::sixel, ModelKind::plain),
                         [](const auto& info) {
                             return info.param == ModelKind::kitty   ? "kitty"
                                    : info.param == ModelKind::sixel ? "sixel"
                                                                     : "blocks";
                         });

}  // namespace
