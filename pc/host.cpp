#include "pc/host.h"

#include <cstdio>

#include "pc/machine.h"

namespace pc {

namespace {

// With no host set (a test that drives the machine alone) nobody sits at
// the keyboard: every wait for a key gets Esc, so any program comes to an end.
class NobodyAtTheKeyboard : public Host {
  public:
    void wait_for_key() override { key_push(Key{27, 0x01, 0}); }
};

Host* current_host = nullptr;
bool pending_cr = false;   // a CR held back to see whether a LF follows

}  // namespace

void Host::console(char ch) {
    // DOS ends lines with CR LF; on this system a line ends with LF alone.
    if (pending_cr && ch != '\n') std::fputc('\r', stdout);
    pending_cr = ch == '\r';
    if (!pending_cr) std::fputc(ch, stdout);
}

void set_host(Host* h) { current_host = h; }

Host& host() {
    static NobodyAtTheKeyboard fallback;
    return current_host != nullptr ? *current_host : fallback;
}

void wait_for_key() {
    host().wait_for_key();
}
void poll_keys() {
    host().poll();
}

}  // namespace pc
