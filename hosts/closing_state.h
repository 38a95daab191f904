// The state behind hosts/closing.h: what asked the run to end and the
// signal handlers' bookkeeping. The handlers read and write it, so the
// fields they touch are flags of sig_atomic_t.
#pragma once

#include <signal.h>
#include <sys/types.h>

namespace pc {

constexpr unsigned closing_signal_slots = 24;

struct ClosingState {
    const char* name;                    // the program's, for messages
    volatile sig_atomic_t requested;     // the window closed, the terminal gone
    volatile sig_atomic_t interrupts;    // SIGINT, SIGTERM, SIGHUP received
    volatile sig_atomic_t first_signal;  // the first of them
    unsigned escs;                       // Escs typed to end the program
    int wake[2];                         // the handlers write a byte to [1]
    pid_t main_thread;                   // the thread that runs the program
    void (*volatile last_words)();
    int signals[closing_signal_slots];  // the signals with a handler of ours
    struct sigaction previous[closing_signal_slots];
    unsigned installed;
};

extern ClosingState closing_state;

}  // namespace pc
