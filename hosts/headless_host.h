// The headless host: no screen and no keyboard. Keys come from the key script
// (see session.h); once it is used up, every wait types Esc, so any program
// comes to an end. It never sleeps. A program that ends right after a notice
// (a message or a box answered by the last key it read) would leave its user
// with nothing to read, so the notice goes to standard error as one line,
// after the program's name.
#pragma once

#include "pc/host.h"

namespace pc {

// A program still running after this many Escs typed at its waits once the
// script was used up does not end by itself: the run stops with status 3.
constexpr unsigned headless_esc_limit = 1000;
// Likewise a program that asks this many times in a row whether a key is
// waiting, without ever waiting for one, would spin for ever.
constexpr unsigned long headless_poll_limit = 10000000;
constexpr int headless_stop_status = 3;

class HeadlessHost : public Host {
public:
    explicit HeadlessHost(const char* program_name = "program") : name_(program_name) {}

    void start() override;
    void wait_for_key() override;
    void poll() override;
    void finish(int exit_code) override;

private:
    [[noreturn]] void stop(unsigned long count, const char* what);

    const char* name_;
    unsigned escs_ = 0;
    unsigned long polls_ = 0;
};

}  // namespace pc
