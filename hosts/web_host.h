// The web host: the emulated screen on a canvas of the page, keys from the
// browser's keyboard events, the speaker through Web Audio. The program runs
// on the page's own thread; its key wait is an asynchronous wait (emscripten's
// Asyncify) on a promise that the next key event resolves, so a program that
// waits for a key costs nothing. The page's side is web/nxview_page.js.
// Built only by emscripten.
#pragma once

#include <memory>

#include "pc/host.h"

namespace pc {

std::unique_ptr<Host> make_web_host(const char* name);

}  // namespace pc
