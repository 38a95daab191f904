// A host puts the emulated PC in front of someone: the headless host (key
// scripts and screenshots), and the window and terminal hosts. The machine
// calls the host when the program waits for a key, polls for one, sounds a
// tone or ends; the host never calls into the program.
#pragma once

#include <string>

namespace pc {

class Host {
public:
    virtual ~Host() = default;

    // The program is about to start (the machine is reset).
    virtual void start() {}
    // The program waits for a key and none is queued: block until one is
    // (push it with key_push) without spinning.
    virtual void wait_for_key() = 0;
    // The program asks whether a key is waiting: deliver typed keys, present
    // the screen if due; never block.
    virtual void poll() {}
    // A tone of the given frequency (Hz) for the given milliseconds.
    virtual void tone(unsigned hz, unsigned milliseconds) { (void)hz; (void)milliseconds; }
    // The program ends with this code: restore what the host took over.
    virtual void finish(int exit_code) { (void)exit_code; }
    // Console output (DOS character output), already with CR LF. The default
    // writes it to standard output, a CR before a LF left out.
    virtual void console(char ch);
    // Another program (the format program) is about to run and may write to
    // the screen the user looks at: the host lets it have that screen, and
    // takes it back, showing the program's screen whole again, when it ended.
    virtual void other_program_starts() {}
    virtual void other_program_ended() {}
    // Whether the text a program leaves on a text screen stays in view after
    // the end by itself (the terminal keeps it); when not, run_program prints
    // those rows on standard output.
    virtual bool keeps_text_after_exit() const { return false; }
};

void set_host(Host* host);  // nullptr: nobody at the keyboard, every wait gets Esc
Host& host();

}  // namespace pc
