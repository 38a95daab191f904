#include "pc/host.h"

#include <cstdio>

#include "pc/headless_host.h"

namespace pc {

namespace {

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
    static HeadlessHost fallback;
    return current_host != nullptr ? *current_host : fallback;
}

}  // namespace pc
