// The signal handlers of a run. They only set flags, write to the wake-up
// pipe and make system calls, except where the process is about to die:
// then they end a format program still running, remove the run's own
// directory and let the host give back what it took over, before the signal
// takes its course.
//
// SIGINT, SIGTERM and SIGHUP, and the other signals that end a process by
// default, are taken over only where nobody else has taken them (a fuzzer
// keeps its own); a signal ignored stays ignored (nohup). A crash signal is
// taken over from a handler already there too (a sanitizer's, a fuzzer's),
// which then gets the crash or the abort after the clean-up.
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include "hosts/closing.h"
#include "hosts/closing_state.h"
#include "pc/machine.h"

namespace pc {

ClosingState closing_state = {"program", 0, 0, 0, 0, {-1, -1}, 0, nullptr, {}, {}, 0};

namespace {

const int interrupt_signals[] = {SIGINT, SIGTERM, SIGHUP};
const int ending_signals[] = {SIGQUIT, SIGPIPE, SIGALRM,   SIGUSR1, SIGUSR2,
                              SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS};
const int crash_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// The calling thread, and a signal sent to one thread of this process; where
// the system has no threads to tell apart (the web page), 0 and nothing.
pid_t thread_id() {
#ifdef SYS_gettid
    return pid_t(syscall(SYS_gettid));
#else
    return 0;
#endif
}

void signal_thread(pid_t thread, int sig) {
#ifdef SYS_tgkill
    syscall(SYS_tgkill, getpid(), thread, sig);
#else
    (void)thread;
    raise(sig);
#endif
}

// A fault of the instruction that ran (not a signal sent with kill): it
// happens again by itself when the handler returns.
bool is_fault(int sig, const siginfo_t* info) {
    return info != nullptr && info->si_code > 0 &&
           (sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL);
}

// A signal sent to the process may be handled on any of its threads (SDL
// starts some). It is passed on to the thread that runs the program, so that
// the clean-up never runs beside the program, which might make a file in the
// directory being removed. A fault is handled where it happened.
bool passed_to_main_thread(int sig, const siginfo_t* info) {
    const pid_t main_thread = closing_state.main_thread;
    if (main_thread == 0 || thread_id() == main_thread || is_fault(sig, info)) return false;
    signal_thread(main_thread, sig);
    return true;
}

void clean_up_now() {
    dos_exec_end_now();
    dos_remove_run_directory();
    void (*last_words)() = closing_state.last_words;
    closing_state.last_words = nullptr;
    if (last_words != nullptr) last_words();
}

// A fault signal that was sent (kill -SEGV) is no crash: a sanitizer's
// handler would report one that never happened.
bool sent_fault_signal(int sig, const siginfo_t* info) {
    return !is_fault(sig, info) && (sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL);
}

// The signal takes its course as it would have without us: the disposition
// of before is put back (the default for a fault signal that was sent) and
// the signal raised again, which it meets once this handler has returned (a
// fault meets it by happening again).
void take_its_course(int sig, const siginfo_t* info) {
    struct sigaction before {};
    before.sa_handler = SIG_DFL;
    sigemptyset(&before.sa_mask);
    for (unsigned i = 0; i < closing_state.installed && !sent_fault_signal(sig, info); ++i) {
        if (closing_state.signals[i] == sig) before = closing_state.previous[i];
    }
    sigaction(sig, &before, nullptr);
    if (!is_fault(sig, info)) raise(sig);
}

void on_interrupt(int sig, siginfo_t* info, void*) {
    const int saved_errno = errno;
    if (!passed_to_main_thread(sig, info)) {
        closing_state.interrupts = closing_state.interrupts + 1;
        if (closing_state.first_signal == 0) closing_state.first_signal = sig;
        if (closing_state.interrupts == 1) {
            // Asked to end as a user would; the format program is asked too.
            dos_exec_interrupt(sig);
            closing_wake();
        } else {
            clean_up_now();
            take_its_course(sig, info);
        }
    }
    errno = saved_errno;
}

void on_ending(int sig, siginfo_t* info, void*) {
    const int saved_errno = errno;
    if (!passed_to_main_thread(sig, info)) {
        clean_up_now();
        take_its_course(sig, info);
    }
    errno = saved_errno;
}

bool is_default(const struct sigaction& a) {
    return (a.sa_flags & SA_SIGINFO) == 0 && a.sa_handler == SIG_DFL;
}

bool is_ignored(const struct sigaction& a) {
    return (a.sa_flags & SA_SIGINFO) == 0 && a.sa_handler == SIG_IGN;
}

void install(int sig, void (*handler)(int, siginfo_t*, void*), bool over_a_handler) {
    ClosingState& s = closing_state;
    if (s.installed == closing_signal_slots) return;
    struct sigaction now {};
    if (sigaction(sig, nullptr, &now) != 0 || is_ignored(now)) return;
    if (!is_default(now) && !over_a_handler) return;
    struct sigaction a {};
    a.sa_sigaction = handler;
    a.sa_flags = SA_SIGINFO | SA_ONSTACK;
    // While one handler of ours runs the others wait, so the clean-up runs
    // once.
    sigemptyset(&a.sa_mask);
    for (int other : interrupt_signals)
        sigaddset(&a.sa_mask, other);
    for (int other : ending_signals)
        sigaddset(&a.sa_mask, other);
    if (sigaction(sig, &a, &s.previous[s.installed]) == 0) s.signals[s.installed++] = sig;
}

void close_wake() {
    for (int& fd : closing_state.wake) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
}

}  // namespace

void closing_begin(const char* name) {
    closing_end();
    ClosingState& s = closing_state;
    s.name = name != nullptr ? name : "program";
    s.requested = 0;
    s.interrupts = 0;
    s.first_signal = 0;
    s.escs = 0;
    s.last_words = nullptr;
    if (pipe2(s.wake, O_NONBLOCK | O_CLOEXEC) != 0) {
        s.wake[0] = s.wake[1] = -1;
    }
    s.main_thread = thread_id();
    for (int sig : interrupt_signals)
        install(sig, on_interrupt, false);
    for (int sig : ending_signals)
        install(sig, on_ending, false);
    for (int sig : crash_signals)
        install(sig, on_ending, true);
}

void closing_end() {
    ClosingState& s = closing_state;
    while (s.installed > 0) {
        --s.installed;
        sigaction(s.signals[s.installed], &s.previous[s.installed], nullptr);
    }
    s.main_thread = 0;
    s.last_words = nullptr;
    close_wake();
}

int closing_wake_fd() {
    return closing_state.wake[0];
}

void closing_drain() {
    const int fd = closing_state.wake[0];
    if (fd < 0) return;
    char drain[64];
    while (read(fd, drain, sizeof drain) > 0) {
    }
}

void closing_wake() {
    const int fd = closing_state.wake[1];
    if (fd < 0) return;
    const char b = 1;
    const ssize_t n = write(fd, &b, 1);
    (void)n;
}

void closing_set_last_words(void (*last_words)()) {
    closing_state.last_words = last_words;
}

}  // namespace pc
