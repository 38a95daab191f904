/*
 * Feeds scripted keys to the program and photographs the screen at each wait, with all progress
 * kept in one file-wide Session. Starting a session clears that state and queues the leading
 * typed-ahead keys. Each wait then takes its picture, and pushes the next scripted key with its
 * typed-ahead followers or passes the wait to the host.
 */
#include "pc/session.h"

#include <cstdio>

#include "pc/host.h"
#include "pc/machine.h"

namespace pc {

namespace {

struct Session {
    SessionSettings settings;
    size_t next_key = 0;       // the first script key not yet typed
    unsigned waits = 0;
    unsigned shots = 0;        // screenshots taken, the number of the next one
    bool shot_failed = false;
    std::string last_error;    // the last failure reported, not repeated at each wait
};

Session session;

void trace_key(const char* what, const Key& k) {
    trace("%s ch=0x%02X scan=0x%02X shift=0x%02X", what, k.ch, k.scan, k.shift);
}

void take_screenshot() {
    const std::string& pattern = session.settings.screenshot;
    if (pattern.empty()) return;
    // The number advances even if the write fails, so later files keep their places.
    std::string path = shot_path(pattern, session.shots++);
    std::string error;
    if (write_screenshot(path, session.settings.screenshot_form, &error)) {
        trace("screenshot %s", path.c_str());
        return;
    }
    // Stays set for the run, so a later success does not hide the failure from session_finish.
    session.shot_failed = true;
    if (error != session.last_error) {
        std::fprintf(stderr, "%s: %s\n", session.settings.name, error.c_str());
        session.last_error = error;
    }
}

// Types the typed-ahead keys that follow in the script.
void type_ahead() {
    const KeyScript& keys = session.settings.keys;
    while (session.next_key < keys.size() && keys[session.next_key].ahead) {
        const Key& k = keys[session.next_key++].key;
        key_push(k);
        trace_key("key typed ahead", k);
    }
}

}  // namespace

void session_start(const SessionSettings& settings) {
    // Must come before the settings are copied and type_ahead runs, as both fill the new state.
    session = Session{};
    session.settings = settings;
    type_ahead();
}

bool session_finish() {
    if (session.waits == 0) take_screenshot();
    return !session.shot_failed;
}

unsigned session_waits() { return session.waits; }

void wait_for_key() {
    ++session.waits;
    take_screenshot();
    trace("key wait");
    const KeyScript& keys = session.settings.keys;
    if (session.next_key < keys.size()) {
        const Key& k = keys[session.next_key++].key;
        key_push(k);
        trace_key("key delivered", k);
        type_ahead();
        return;
    }
    // The key is only peeked at for the trace and stays queued for the program.
    host().wait_for_key();
    if (key_available()) trace_key("key delivered", key_peek());
}

void poll_keys() { host().poll(); }

}  // namespace pc
