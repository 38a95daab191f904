// The run of one program as the hosts see it: the key script and the
// screenshots, shared by every host. pc::wait_for_key() and pc::poll_keys()
// (machine.h) are defined here: the keyboard services call them when the
// program waits for a key or asks whether one is waiting.
//
// A scripted key arrives only when the program waits, so the painting before
// it runs to its end. Keys marked typed ahead are queued together with the key
// before them (leading ones before the program starts), so they are already
// waiting while the program paints after that key. Once the script is used
// up, the host delivers keys (the headless host types Esc).
#pragma once

#include <string>

#include "pc/keyscript.h"
#include "pc/screenshot.h"

namespace pc {

struct SessionSettings {
    const char* name = "program";   // for messages on standard error
    KeyScript keys;
    std::string screenshot;         // file name or pattern with %d; empty: none
    ShotForm screenshot_form = ShotForm::png;
};

// Call after machine_reset and set_host, before the program runs.
void session_start(const SessionSettings& settings);

// Call after the program has ended: a program that never waited for a key
// gets one screenshot of its last screen. False when any screenshot failed.
bool session_finish();

// How many times the program waited for a key in this run.
unsigned session_waits();

}  // namespace pc
