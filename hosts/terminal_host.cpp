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
#include "hosts/terminal_host_keys.h"
#include "hosts/terminal_host_paint.h"
#include "hosts/terminfo.h"
#include "pc/machine.h"

namespace pc {

namespace {

// While the program paints, the terminal is brought up to date at most this
// often: a terminal takes its output more slowly than a window.
constexpr long paint_interval_ms = 40;
constexpr long poll_interval_ms = 4;
constexpr unsigned longest_tone_ms = 2000;
// Console output held back while the screen is shown; past this it is cut.
constexpr size_t console_limit = 65536;

constexpr char enter_alternate[] = "\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[0m\x1b[2J";
constexpr char enter_plain[] = "\x1b[?25l\x1b[?7l\x1b[0m\x1b[2J";
constexpr char leave_alternate[] = "\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";
// Without an alternate screen (the Linux console) the picture is cleared away.
constexpr char leave_plain[] = "\x1b[0m\x1b[?7h\x1b[?25h\x1b[2J\x1b[H";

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

void terminal_size(unsigned* columns, unsigned* rows) {
    winsize w{};
    if (ioctl(terminal.out, TIOCGWINSZ, &w) == 0 && w.ws_col > 0 && w.ws_row > 0) {
        *columns = w.ws_col;
        *rows = w.ws_row;
    } else {
        *columns = 80;
        *rows = 24;
    }
}

class TerminalHost : public Host {
  public:
    TerminalHost(const char* name, ColourDepth depth)
        : name_(name), depth_(depth), input_(escape_wait_from(std::getenv("ESCDELAY"))) {}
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
    void paint();
    void paint_if_due(bool now);
    void follow_signals();
    void read_input(int timeout_ms);
    void decode_input();

    const char* name_;
    ColourDepth depth_;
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
    shown_generation_ = ~uint64_t(0);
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

void TerminalHost::paint() {
    if (!terminal.owned) return;
    shown_generation_ = video_generation();
    last_paint_ = now_ms();
    if (screen_is_text()) {
        text_cells(cells_);
        paint_text_screen(cells_, screen_is_monochrome());
    } else {
        render_frame(&frame_);
        paint_graphics_screen(frame_);
    }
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
        painter_reset(columns, rows, depth_, terminal_write);
        terminal_write("\x1b[0m\x1b[2J", 8);
        paint();
    }
}

// ---- Keys ------------------------------------------------------------------------

// Every key the bytes read so far complete goes into the keyboard queue, a
// whole burst at once; the start of a sequence stays for the next read.
void TerminalHost::decode_input() {
    long now = now_ms();
    Key key;
    while (input_.next_key(now, &key))
        if (!closing()) key_push(key);
}

// Waits up to timeout_ms (-1: as long as it takes) for input or a signal,
// then reads what the terminal has sent.
void TerminalHost::read_input(int timeout_ms) {
    pollfd fds[2] = {{closing_wake_fd(), POLLIN, 0}, {terminal.in, POLLIN, 0}};
    int n = ::poll(fds, input_gone_ ? 1 : 2, timeout_ms);
    if (n <= 0) return;
    if (fds[0].revents & POLLIN) closing_drain();
    if (input_gone_) return;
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

void TerminalHost::wait_for_key() {
    follow_signals();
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
    paint_if_due(false);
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

std::unique_ptr<Host> make_terminal_host(const char* name, std::string* error) {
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
    terminal.installed = 0;
    ColourDepth depth = colour_depth_from(term, std::getenv("COLORTERM"), abilities.colours);
    return std::make_unique<TerminalHost>(name, depth);
}

} // namespace pc
