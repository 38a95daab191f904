// The run of one program as the hosts see it: the key script and the
// screenshots, shared by every host. The session stands between the machine
// and the host that shows the screen: the machine calls it when the program
// waits for a key, and it types the scripted keys, takes the screenshots and
// passes everything else on to that host.
//
// A scripted key arrives only when the program waits, so the painting before
// it runs to its end. Keys marked typed ahead are queued together with the key
// before them (leading ones before the program starts), so they are already
// waiting while the program paints after that key. Once the script is used
// up, the host delivers keys (the headless host types Esc). A run asked to
// end (hosts/closing.h) gets Esc at every wait and poll instead, the script
// given up.
#pragma once

#include <string>

#include "hosts/keyscript.h"
#include "hosts/screenshot.h"
#include "pc/host.h"

namespace pc {

struct SessionSettings {
    const char* name = "program";   // for messages on standard error
    KeyScript keys;
    std::string screenshot;         // file name or pattern with %d; empty: none
    ShotForm screenshot_form = ShotForm::png;
};

class Session : public Host {
public:
    // Install after machine_reset; start() types the leading typed-ahead keys.
    Session(Host& shown_on, SessionSettings settings);

    void start() override;
    void wait_for_key() override;
    void poll() override;
    void tone(unsigned hz, unsigned milliseconds) override { host_.tone(hz, milliseconds); }
    void finish(int exit_code) override { host_.finish(exit_code); }
    void console(char ch) override { host_.console(ch); }
    void other_program_starts() override { host_.other_program_starts(); }
    void other_program_ended() override { host_.other_program_ended(); }
    bool keeps_text_after_exit() const override { return host_.keeps_text_after_exit(); }

    // Call after the program has ended: a program that never waited for a key
    // gets one screenshot of its last screen. False when any screenshot failed.
    bool end_run();

    // How many times the program waited for a key in this run.
    unsigned waits() const { return waits_; }

private:
    void take_screenshot();
    void type_ahead();

    Host& host_;
    SessionSettings settings_;
    size_t next_key_ = 0;   // the first script key not yet typed
    unsigned waits_ = 0;
    unsigned shots_ = 0;    // screenshots taken, the number of the next one
    bool shot_failed_ = false;
    std::string last_error_;   // the last failure reported, not repeated at each wait
};

}  // namespace pc
