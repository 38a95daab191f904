/*
 * Counts polls in a row that find no key; a wait or an available key sets the count back to zero,
 * and reaching the limit ends the program with its own exit status.
 */
#include "hosts/headless_host.h"

#include <cstdio>

#include "pc/machine.h"

namespace pc {

void HeadlessHost::start() {
    polls_ = 0;
}

void HeadlessHost::wait_for_key() {
    polls_ = 0;
    closing_type_esc();
}

void HeadlessHost::poll() {
    if (key_available()) {
        polls_ = 0;
        return;
    }
    // The count rises before the test, so poll number 10000000 itself stops the run.
    if (++polls_ >= headless_poll_limit) stop(polls_, "polls for a key without a wait");
}

void HeadlessHost::finish(int) {
    if (const char* notice = standing_notice()) std::fprintf(stderr, "%s: %s\n", name_, notice);
}

void HeadlessHost::stop(unsigned long count, const char* what) {
    std::fprintf(stderr, "%s: the program did not end after %lu %s; stopped\n", name_, count,
                 what);
    program_exit(headless_stop_status);
}

}  // namespace pc
