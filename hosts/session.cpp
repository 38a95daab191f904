#include "hosts/session.h"

#include <cstdio>
#include <utility>

#include "hosts/closing.h"
#include "pc/machine.h"

namespace pc {

Session::Session(Host& shown_on, SessionSettings settings)
    : host_(shown_on), settings_(std::move(settings)) {}

void Session::start() {
    host_.start();
    type_ahead();
}

void Session::take_screenshot() {
    const std::string& pattern = settings_.screenshot;
    if (pattern.empty()) return;
    std::string path = shot_path(pattern, shots_++);
    std::string error;
    if (write_screenshot(path, settings_.screenshot_form, &error)) {
        trace("screenshot %s", path.c_str());
        return;
    }
    shot_failed_ = true;
    if (error != last_error_) {
        std::fprintf(stderr, "%s: %s\n", settings_.name, error.c_str());
        last_error_ = error;
    }
}

// Types the typed-ahead keys that follow in the script. The queue traces
// every key as it enters and as the program takes it.
void Session::type_ahead() {
    const KeyScript& keys = settings_.keys;
    while (next_key_ < keys.size() && keys[next_key_].ahead)
        key_push(keys[next_key_++].key);
}

bool Session::end_run() {
    if (waits_ == 0) take_screenshot();
    return !shot_failed_;
}

void Session::wait_for_key() {
    ++waits_;
    take_screenshot();
    trace("key wait");
    if (closing()) {
        closing_type_esc();
        return;
    }
    const KeyScript& keys = settings_.keys;
    if (next_key_ < keys.size()) {
        key_push(keys[next_key_++].key);
        type_ahead();
        return;
    }
    host_.wait_for_key();
    // The host returns without a key when the run was asked to end meanwhile.
    if (!key_available() && closing()) closing_type_esc();
}

// A program that paints or builds asks between rows whether a key is
// waiting: the Esc typed then stops it at once.
void Session::poll() {
    if (closing()) {
        closing_type_esc();
        return;
    }
    host_.poll();
}

}  // namespace pc
