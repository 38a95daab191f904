// The terminal host. It blocks in poll() on the terminal and the run's
// wake-up pipe (hosts/closing.h) while the program waits for a key, so
// waiting uses no CPU; signal handlers only set flags and write to the pipe,
// except where the process is about to die or stop, when they give the
// terminal back first. The signals that end a run are the run's own
// (hosts/closing.h); the terminal's last words give it back before a death.
#include "hosts/terminal_host.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "hosts/closing.h"
#include "hosts/terminal_answers.h"
#include "hosts/terminal_host_graphics.h"
#include "hosts/terminal_host_keys.h"
#include "hosts/terminal_host_paint.h"
#include "hosts/terminfo.h"
#include "pc/machine.h"

namespace pc {

namespace {

// While the program paints, the terminal is brought up to date at most this
// often: a terminal takes its output more slowly than a window.
constexpr long paint_interval_ms = 40;
// How long the terminal has to answer the questions about its pictures; a
// terminal answers at once, so this is only waited for by one that never
// answers the device attributes.
constexpr long answer_wait_ms = 300;
constexpr long poll_interval_ms = 4;
constexpr unsigned longest_tone_ms = 2000;
// Console output held back while the screen is shown; past this it is cut.
constexpr size_t console_limit = 65536;

constexpr char enter_alternate[] = "\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[0m\x1b[2J";
constexpr char enter_plain[] = "\x1b[?25l\x1b[?7l\x1b[0m\x1b[2J";
constexpr char leave_alternate[] = "\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";
// Without an alternate screen (the Linux console) the picture is cleared away.
constexpr char leave_plain[] = "\x1b[0m\x1b[?7h\x1b[?25h\x1b[2J\x1b[H";

// kitty's pictures are deleted before the terminal is given back.
constexpr char leave_kitty[] = "\x1b_Ga=d,d=A,q=2;\x1b\\";

// The terminal's own signals, each with a handler of its own: a stop, the
// continuation, a new size. The signals that end a run are hosts/closing.h's.
const int other_signals[] = {SIGTSTP, SIGCONT, SIGWINCH};
constexpr unsigned signal_count = std::size(other_signals);

// The terminal as the host took it over. The signal handlers read it, so it
// is a plain global with flags they may set.
struct Terminal {
    int in;
    int out;
    termios saved;
    bool alternate;                   // the terminal has an alternate screen
    bool kitty;                       // kitty's pictures may be on the screen
    volatile sig_atomic_t owned;      // raw mode and the host's screen are on
    volatile sig_atomic_t resized;
    volatile sig_atomic_t continued;  // back from a stop: take the terminal again
    int signals[signal_count];
    struct sigaction previous[signal_count];
    unsigned installed;
    char console[console_limit];
    size_t console_length;
    bool console_cut;
};

Terminal terminal;

long now_ms() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return long(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// write() until all is out; only async-signal-safe calls, for the handlers.
void write_all(int fd, const char* bytes, size_t count) {
    while (count > 0) {
        ssize_t n = write(fd, bytes, count);
        if (n > 0) {
            bytes += n;
            count -= size_t(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            pollfd p{fd, POLLOUT, 0};
            poll(&p, 1, 100);
        } else {
            return; // the terminal is gone: nothing more can be shown
        }
    }
}

void terminal_write(const char* bytes, size_t count) {
    write_all(terminal.out, bytes, count);
}

void wake_up() {
    closing_wake();
}

// Gives the terminal back as it was; safe in a signal handler.
void give_back_now() {
    if (!terminal.owned) return;
    terminal.owned = 0;
    if (terminal.kitty) write_all(terminal.out, leave_kitty, std::strlen(leave_kitty));
    const char* leave = terminal.alternate ? leave_alternate : leave_plain;
    write_all(terminal.out, leave, std::strlen(leave));
    tcsetattr(terminal.in, TCSADRAIN, &terminal.saved);
}

// Before the process dies of a signal: the terminal as it was, and the
// console output held back.
void last_words() {
    give_back_now();
    write_all(terminal.out, terminal.console, terminal.console_length);
}

void on_stop(int) {
    int saved_errno = errno;
    bool was_owned = terminal.owned;
    give_back_now();
    signal(SIGTSTP, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(SIGTSTP);
    // Continued: the main loop takes the terminal again.
    struct sigaction a {};
    a.sa_handler = on_stop;
    sigemptyset(&a.sa_mask);
    sigaction(SIGTSTP, &a, nullptr);
    if (was_owned) terminal.continued = 1;
    wake_up();
    errno = saved_errno;
}

void on_continue(int) {
    int saved_errno = errno;
    terminal.continued = 1;
    wake_up();
    errno = saved_errno;
}

void on_resize(int) {
    int saved_errno = errno;
    terminal.resized = 1;
    wake_up();
    errno = saved_errno;
}

void install(int sig, void (*handler)(int)) {
    if (terminal.installed == signal_count) return;
    struct sigaction a {};
    a.sa_handler = handler;
    sigemptyset(&a.sa_mask);
    unsigned i = terminal.installed++;
    terminal.signals[i] = sig;
    sigaction(sig, &a, &terminal.previous[i]);
}

void uninstall_all() {
    while (terminal.installed > 0) {
        unsigned i = --terminal.installed;
        sigaction(terminal.signals[i], &terminal.previous[i], nullptr);
    }
}

// The terminal's cells, and its text area in pixels where the window
// system tells them (0 x 0 where not).
void terminal_size(unsigned* columns, unsigned* rows, unsigned* width = nullptr,
                   unsigned* height = nullptr) {
    winsize w{};
    bool known = ioctl(terminal.out, TIOCGWINSZ, &w) == 0 && w.ws_col > 0 && w.ws_row > 0;
    bool pixels = known && w.ws_xpixel > 0 && w.ws_ypixel > 0;
    *columns = known ? w.ws_col : 80;
    *rows = known ? w.ws_row : 24;
    if (width != nullptr) *width = pixels ? w.ws_xpixel : 0;
    if (height != nullptr) *height = pixels ? w.ws_ypixel : 0;
}

// The terminal's output as the encoders write it, for the questions.
class DirectOutput : public TermOutput {
  protected:
    void put_bytes(const char* bytes, size_t count) override {
        write_all(terminal.out, bytes, count);
    }
};

class TerminalHost : public Host {
  public:
    TerminalHost(const char* name, ColourDepth depth, GraphicsChoice graphics)
        : name_(name), depth_(depth), choice_(graphics),
          input_(escape_wait_from(std::getenv("ESCDELAY"))) {}
    ~TerminalHost() override { give_back(); }

    void start() override;
    void wait_for_key() override;
    void poll() override;
    void tone(unsigned hz, unsigned milliseconds) override;
    void finish(int exit_code) override;
    void console(char ch) override;
    void other_program_starts() override;
    void other_program_ended() override;

  private:
    void take();
    void give_back();
    void ask_about_pictures();
    void read_answers(long until_ms, unsigned attributes);
    void size_pictures(bool ask_area);
    void clear_for_cells();
    void paint();
    void paint_if_due(bool now);
    void follow_signals();
    void read_input(int timeout_ms);
    void decode_input();

    const char* name_;
    ColourDepth depth_;
    GraphicsChoice choice_;
    TermGraphics graphics_ = TermGraphics::blocks;
    bool asked_ = false;
    TerminalAnswers answers_;
    PictureTerminal picture_terminal_;
    bool taken_ = false;
    Frame frame_;
    uint16_t cells_[25][80] = {};
    uint64_t shown_generation_ = ~uint64_t(0);
    long last_paint_ = 0;
    long last_poll_ = 0;
    TerminalInput input_;
    bool input_gone_ = false;
};

void TerminalHost::start() {
    input_.clear();
    input_gone_ = false;
    terminal.console_length = 0;
    terminal.console_cut = false;
    closing_set_last_words(last_words);
    install(SIGTSTP, on_stop);
    install(SIGCONT, on_continue);
    install(SIGWINCH, on_resize);
    std::fflush(stdout);
    take();
}

// Raw mode: every key byte as it comes, nothing echoed, no signals from keys
// (Ctrl-C is a key of the program's, as on the PC), output as written.
void TerminalHost::take() {
    termios raw = terminal.saved;
    raw.c_iflag &= ~tcflag_t(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
    raw.c_lflag &= ~tcflag_t(ECHO | ICANON | IEXTEN | ISIG);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(terminal.in, TCSADRAIN, &raw);
    const char* enter = terminal.alternate ? enter_alternate : enter_plain;
    terminal_write(enter, std::strlen(enter));
    terminal.owned = 1;
    taken_ = true;
    unsigned columns, rows;
    terminal_size(&columns, &rows);
    painter_reset(columns, rows, depth_, terminal_write);
    if (!asked_) ask_about_pictures();
    size_pictures(false);
    shown_generation_ = ~uint64_t(0);
}

// ---- What the terminal shows -------------------------------------------------------

// Reads the terminal's answers until the device attributes have been
// answered the given number of times or the time is up; keys typed
// meanwhile stay for the program.
void TerminalHost::read_answers(long until_ms, unsigned attributes) {
    for (;;) {
        input_.take_answers(now_ms() < until_ms, &answers_);
        long left = until_ms - now_ms();
        if (answers_.attributes_seen >= attributes || left <= 0 || input_.space_left() == 0)
            return;
        pollfd p{terminal.in, POLLIN, 0};
        int n = ::poll(&p, 1, int(left));
        if (n < 0 && errno != EINTR) return;
        if (n <= 0) continue;
        if ((p.revents & POLLIN) == 0) return; // the terminal hung up
        ssize_t r = read(terminal.in, input_.space(), input_.space_left());
        if (r <= 0) return;
        input_.added(size_t(r), now_ms());
    }
}

// Asks the terminal what pictures it shows, unless --graphics chose: kitty's
// query and the device attributes (sixel), then for sixel its colour
// registers and largest picture; the text area's pixels too where the window
// system does not tell them. The environment only chooses which questions.
void TerminalHost::ask_about_pictures() {
    asked_ = true;
    unsigned columns, rows, width, height;
    terminal_size(&columns, &rows, &width, &height);
    DirectOutput out;
    GraphicsQuestions q;
    if (choice_ == GraphicsChoice::automatic) {
        TerminalEnvironment e;
        e.term = std::getenv("TERM");
        e.tmux = std::getenv("TMUX");
        e.sty = std::getenv("STY");
        e.pixel_size_known = width > 0 && height > 0;
        q = graphics_questions_for(e);
    } else if (choice_ != GraphicsChoice::blocks) {
        // The attributes close the questions asked.
        q.attributes = true;
        q.area = width == 0 || height == 0;
    }
    if (!q.attributes) return;
    long until = now_ms() + answer_wait_ms;
    unsigned closing = 1;
    if (choice_ == GraphicsChoice::sixel) {
        q.attributes = false;
        put_graphics_questions(out, q);
        put_sixel_questions(out);
    } else {
        put_graphics_questions(out, q);
        if (choice_ == GraphicsChoice::automatic) {
            read_answers(until, closing);
            if (graphics_from_answers(answers_) == TermGraphics::sixel) {
                put_sixel_questions(out);
                closing = answers_.attributes_seen + 1;
            }
        }
    }
    read_answers(until, closing);
}

// The pictures' terminal: its kind, cells and pixels. Where the window
// system gives no pixel size, the terminal's answer to CSI 14 t does; after
// a resize it is asked again and its answer, read among the keys, sizes the
// pictures anew.
void TerminalHost::size_pictures(bool ask_area) {
    switch (choice_) {
    case GraphicsChoice::automatic: graphics_ = graphics_from_answers(answers_); break;
    case GraphicsChoice::kitty: graphics_ = TermGraphics::kitty; break;
    case GraphicsChoice::sixel: graphics_ = TermGraphics::sixel; break;
    case GraphicsChoice::blocks: graphics_ = TermGraphics::blocks; break;
    }
    terminal.kitty = graphics_ == TermGraphics::kitty;
    PictureTerminal t;
    t.graphics = graphics_;
    terminal_size(&t.columns, &t.rows, &t.width, &t.height);
    if (t.width == 0 || t.height == 0) {
        if (ask_area && graphics_ != TermGraphics::blocks) terminal_write("\x1b[14t", 5);
        t.width = answers_.area_width;
        t.height = answers_.area_height;
    }
    if (answers_.registers != 0) t.registers = std::min(answers_.registers, sixel_register_limit);
    t.largest_width = answers_.largest_width;
    t.largest_height = answers_.largest_height;
    picture_terminal_ = t;
    pictures_reset(t, terminal_write);
}

void TerminalHost::give_back() {
    if (!taken_) return;
    taken_ = false;
    closing_set_last_words(nullptr);
    give_back_now();
    uninstall_all();
    // What the program wrote to the console meanwhile comes now, below the
    // restored terminal.
    for (size_t i = 0; i < terminal.console_length; ++i)
        Host::console(terminal.console[i]);
    if (terminal.console_cut)
        std::fprintf(stderr, "%s: console output cut after %zu characters\n", name_,
                     terminal.console_length);
    terminal.console_length = 0;
    std::fflush(stdout);
}

void TerminalHost::finish(int) {
    give_back();
}

// The other program gets the terminal as the user had it, so what it writes
// lands on the user's own screen and stays readable there after the end,
// instead of in the cells of the program's picture, which the painter would
// never rewrite. Afterwards the terminal is taken again and painted whole.
void TerminalHost::other_program_starts() {
    if (taken_) give_back_now();
}

void TerminalHost::other_program_ended() {
    if (taken_ && !terminal.owned) take();
}

void TerminalHost::console(char ch) {
    if (!taken_) {
        Host::console(ch);
        return;
    }
    if (terminal.console_length < console_limit)
        terminal.console[terminal.console_length++] = ch;
    else
        terminal.console_cut = true;
}

// ---- Drawing ---------------------------------------------------------------------

// Between a picture and cells the screen is cleared and every cell written
// again.
void TerminalHost::clear_for_cells() {
    remove_picture();
    terminal_write("\x1b[0m\x1b[2J", 8);
    painter_invalidate();
}

// Text screens are text; graphics screens a picture where the terminal
// shows pixels, else half-block cells.
void TerminalHost::paint() {
    if (!terminal.owned) return;
    shown_generation_ = video_generation();
    last_paint_ = now_ms();
    if (screen_is_text()) {
        if (picture_shown()) clear_for_cells();
        text_cells(cells_);
        paint_text_screen(cells_, screen_is_monochrome());
        return;
    }
    render_frame(&frame_);
    if (graphics_ != TermGraphics::blocks &&
        picture_place(frame_.width, frame_.height, picture_terminal_).width != 0) {
        if (!picture_shown()) clear_for_cells();
        if (paint_picture(frame_)) return;
    }
    if (picture_shown()) clear_for_cells();
    paint_graphics_screen(frame_);
}

void TerminalHost::paint_if_due(bool now) {
    if (video_generation() == shown_generation_) return;
    if (now || now_ms() - last_paint_ >= paint_interval_ms) paint();
}

// What the signal handlers asked for: a new size, or the terminal again
// after a stop.
void TerminalHost::follow_signals() {
    if (terminal.continued) {
        terminal.continued = 0;
        terminal.resized = 0;
        tcgetattr(terminal.in, &terminal.saved);
        take();
        paint();
    }
    if (terminal.resized) {
        terminal.resized = 0;
        unsigned columns, rows;
        terminal_size(&columns, &rows);
        remove_picture();
        painter_reset(columns, rows, depth_, terminal_write);
        size_pictures(true);
        terminal_write("\x1b[0m\x1b[2J", 8);
        paint();
    }
}

// ---- Keys ------------------------------------------------------------------------

// Every key the bytes read so far complete goes into the keyboard queue, a
// whole burst at once; the start of a sequence stays for the next read. The
// terminal's answers among them are taken out: a text area's size told
// after a resize sizes the pictures. A paste longer than the queue holds
// waits: the keys the queue cannot take stay in the bytes read, and what
// they fill stays in the terminal until the program has taken keys.
void TerminalHost::decode_input() {
    long now = now_ms();
    Key key;
    unsigned area_width = answers_.area_width, area_height = answers_.area_height;
    while ((closing() || !key_queue_full()) && input_.next_key(now, &key, &answers_))
        if (!closing()) key_push(key);
    if (answers_.area_width != area_width || answers_.area_height != area_height) {
        remove_picture();
        size_pictures(false);
        clear_for_cells();
        shown_generation_ = ~uint64_t(0);
    }
}

// Waits up to timeout_ms (-1: as long as it takes) for input or a signal,
// then reads what the terminal has sent.
void TerminalHost::read_input(int timeout_ms) {
    pollfd fds[2] = {{closing_wake_fd(), POLLIN, 0}, {terminal.in, POLLIN, 0}};
    // With no room for more bytes the terminal is not read; the queue's keys
    // make room as the program takes them.
    bool reading = !input_gone_ && input_.space_left() != 0;
    if (!input_gone_ && !reading) input_.not_read(now_ms());
    int n = ::poll(fds, reading ? 2 : 1, timeout_ms);
    if (n <= 0) return;
    if (fds[0].revents & POLLIN) closing_drain();
    if (!reading) return;
    if (fds[1].revents & POLLIN) {
        ssize_t r = read(terminal.in, input_.space(), input_.space_left());
        if (r > 0) {
            input_.added(size_t(r), now_ms());
        } else if (r == 0 || (errno != EINTR && errno != EAGAIN)) {
            input_gone_ = true;
        }
    } else if (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) {
        input_gone_ = true;
    }
    // The terminal hung up: nobody can type any more, so the program is
    // asked to end.
    if (input_gone_) closing_request();
}

// Keys typed ahead are taken first: while the program has keys to work
// through, the screen is not brought up to date, so a page of keys does not
// wait for the pictures between them.
void TerminalHost::wait_for_key() {
    follow_signals();
    if (!closing()) {
        read_input(0);
        decode_input();
        if (key_available()) return;
    }
    paint_if_due(true);
    while (!key_available() && !closing()) {
        // Until a sequence begun is decided, else as long as it takes.
        long left = input_.wait_left(now_ms());
        read_input(left < 0 ? -1 : int(left) + 1);
        decode_input();
        follow_signals();
        paint_if_due(true);
    }
}

void TerminalHost::poll() {
    if (closing()) return;
    long now = now_ms();
    if (now - last_poll_ < poll_interval_ms) return;
    last_poll_ = now;
    read_input(0);
    decode_input();
    follow_signals();
    // With keys waiting the program stops painting and takes them; what it
    // painted so far would be out of date before the terminal had it.
    if (!key_available()) paint_if_due(false);
}

// The terminal's bell stands for the speaker; the program waited as long as
// the tone lasted, so the host does too.
void TerminalHost::tone(unsigned, unsigned milliseconds) {
    if (terminal.owned) terminal_write("\a", 1);
    unsigned ms = std::min(milliseconds, longest_tone_ms);
    timespec t{time_t(ms / 1000), long(ms % 1000) * 1000000L};
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

} // namespace

std::unique_ptr<Host> make_terminal_host(const char* name, GraphicsChoice graphics,
                                         std::string* error) {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        *error = "the terminal display needs standard input and output on a terminal";
        return nullptr;
    }
    const char* term = std::getenv("TERM");
    TerminalAbilities abilities;
    if (!terminal_abilities(term, &abilities, error)) return nullptr;
    terminal.in = STDIN_FILENO;
    terminal.out = STDOUT_FILENO;
    if (tcgetattr(terminal.in, &terminal.saved) != 0) {
        *error = std::string("cannot use the terminal: ") + std::strerror(errno);
        return nullptr;
    }
    terminal.alternate = std::strcmp(term, "linux") != 0;
    terminal.owned = 0;
    terminal.kitty = false;
    terminal.installed = 0;
    ColourDepth depth = colour_depth_from(term, std::getenv("COLORTERM"), abilities.colours);
    return std::make_unique<TerminalHost>(name, depth, graphics);
}

} // namespace pc
