// The headless host: no screen and no keyboard. Keys come from the key script
// (see session.h); once it is used up, every wait types Esc, so any program
// comes to an end (hosts/closing.h stops one that does not). It never sleeps.
// A program that ends right after a notice (a message or a box answered by
// the last key it read) would leave its user with nothing to read, so the
// notice goes to standard error as one line, after the program's name.
#pragma once

#include "hosts/closing.h"
#include "pc/host.h"

namespace pc {

// A program that asks this many times in a row whether a key is waiting,
// without ever waiting for one, would spin for ever: the run stops with
// headless_stop_status.
constexpr unsigned long headless_poll_limit = 10000000;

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
    unsigned long polls_ = 0;
};

}  // namespace pc
