// Ending a run as a user would, for every host. The program is asked to end
// by typing Esc at each of its waits and polls until it has ended: when the
// window is closed, when the terminal has gone, and when SIGINT, SIGTERM or
// SIGHUP arrives. So it cleans up as after a key: work files deleted, a
// conversion's files deleted, hotkey writing nothing. A second such signal
// ends the run at once. Either way the run's own directory (pc/machine.h)
// is removed and a format program still running is ended with the signal
// and waited for; a run a signal ended exits with 128 + its number.
//
// The signals that would end the process by default (a crash, SIGQUIT,
// SIGPIPE, ...) still end it, after the same clean-up. The session types the
// Esc keys (hosts/session.h); the hosts only say when their user has gone,
// and wake up from their waits when a signal arrives.
#pragma once

namespace pc {

// A program still running after this many Escs, typed once the key script
// was used up or the run was asked to end, does not end by itself: the run
// stops with status 3.
constexpr unsigned headless_esc_limit = 1000;
constexpr int headless_stop_status = 3;

// Sets up for one run of the program called name: nothing asked yet, the
// signal handlers installed, the wake-up descriptor made. closing_end puts
// back the handlers there were before.
void closing_begin(const char* name);
void closing_end();

// The user has ended the run: the window was closed, the terminal hung up.
void closing_request();
// Whether the program is being asked to end.
bool closing();
// The first of SIGINT, SIGTERM and SIGHUP that arrived in the run, else 0.
int closing_signal();
// Types Esc for the program, unless a key is waiting already; true when it
// typed one. After headless_esc_limit of them the program is stopped.
bool closing_type_esc();

// Readable once a signal has arrived, for a host that blocks in poll();
// closing_drain empties it again. -1 when it could not be made.
int closing_wake_fd();
void closing_drain();
// Makes it readable; safe in a signal handler (for the host's own).
void closing_wake();
// Called in a signal handler just before the process dies of a signal, for
// the host to give back what it took over (the terminal); it may only make
// async-signal-safe calls. nullptr for none.
void closing_set_last_words(void (*last_words)());

}  // namespace pc
