// Asking the program to end: the request of a host's user, and the Esc keys
// typed for it. The signals are in closing_signals.cpp.
#include "hosts/closing.h"

#include <cstdio>

#include "hosts/closing_state.h"
#include "pc/machine.h"

namespace pc {

void closing_request() {
    closing_state.requested = 1;
}

bool closing() {
    return closing_state.requested != 0 || closing_state.interrupts != 0;
}

int closing_signal() {
    return closing_state.first_signal;
}

bool closing_type_esc() {
    if (key_available()) return false;
    if (closing_state.escs >= headless_esc_limit) {
        std::fprintf(stderr, "%s: the program did not end after %u Esc keys; stopped\n",
                     closing_state.name, closing_state.escs);
        program_exit(headless_stop_status);
    }
    ++closing_state.escs;
    key_push(Key{27, 0x01, 0});
    return true;
}

}  // namespace pc
