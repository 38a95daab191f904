// The web host. The page keeps the keys typed in a queue of its own and hands
// them over one at a time, whenever the BIOS queue is empty, so no key typed
// ahead is dropped by a full BIOS queue. While the program paints or builds
// without waiting, it lets the page have its thread now and then, to show the
// screen and take keys; while it waits, nothing runs.
#include "hosts/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdio>

#include "hosts/closing.h"
#include "hosts/web_host_keys.h"
#include "hosts/window_host_layout.h"
#include "pc/machine.h"

namespace {

// The page's side (Module.page in web/nxview_page.js). A key crosses as
// character | scan code << 8 | shift flags << 16.
EM_JS(void, page_present, (const uint8_t* rgb, unsigned width, unsigned height),
      { Module.page.present(rgb, width, height); });
EM_ASYNC_JS(int, page_next_key, (), { return await Module.page.nextKey(); });
EM_JS(int, page_take_key, (), { return Module.page.takeKey(); });
EM_JS(int, page_held, (), { return Module.page.held(); });
EM_JS(int, page_closing, (), { return Module.page.closing() ? 1 : 0; });
EM_ASYNC_JS(void, page_pause, (unsigned milliseconds), { await Module.page.pause(milliseconds); });
EM_JS(void, page_tone, (unsigned hz, unsigned milliseconds),
      { Module.page.tone(hz, milliseconds); });

// What page_next_key answers when the user has closed the program.
constexpr int closing_answer = -2;

}  // namespace

namespace pc {

namespace {

// How long the program may run without letting the page have its thread.
constexpr double yield_interval_ms = 25;
// A tone longer than this is cut: no program sounds one, and the program
// waits for the tone's length.
constexpr unsigned longest_tone_ms = 2000;

Key key_from_page(int k) {
    return Key{uint8_t(k & 0xFF), uint8_t((k >> 8) & 0xFF), uint8_t((k >> 16) & 0xFF)};
}

class WebHost : public Host {
  public:
    WebHost() = default;

    void start() override;
    void wait_for_key() override;
    void poll() override;
    void tone(unsigned hz, unsigned milliseconds) override;
    void finish(int exit_code) override;

  private:
    void present();
    void take_key();

    Frame frame_;
    uint64_t shown_generation_ = ~uint64_t(0);
    double last_yield_ = 0;
};

void WebHost::start() {
    shown_generation_ = ~uint64_t(0);
    last_yield_ = emscripten_get_now();
    key_set_live_shift(uint8_t(page_held()));
}

void WebHost::present() {
    if (video_generation() == shown_generation_) return;
    render_frame(&frame_);
    shown_generation_ = video_generation();
    page_present(frame_.rgb.data(), frame_.width, frame_.height);
}

// The next key the page holds goes into the empty BIOS queue. When the user
// has closed the program, the run is asked to end (hosts/closing.h): the
// session types Esc until it has.
void WebHost::take_key() {
    key_set_live_shift(uint8_t(page_held()));
    if (page_closing()) closing_request();
    if (key_available() || closing()) return;
    int k = page_take_key();
    if (k >= 0) key_push(key_from_page(k));
}

void WebHost::poll() {
    take_key();
    if (closing()) return;
    double now = emscripten_get_now();
    if (now - last_yield_ < yield_interval_ms) return;
    present();
    page_pause(0);
    last_yield_ = emscripten_get_now();
    take_key();
}

void WebHost::wait_for_key() {
    present();
    take_key();
    while (!key_available() && !closing()) {
        int k = page_next_key();
        if (k == closing_answer)
            closing_request();
        else if (k >= 0)
            key_push(key_from_page(k));
        key_set_live_shift(uint8_t(page_held()));
    }
    last_yield_ = emscripten_get_now();
}

// The speaker driven by timer channel 2: a square wave at the tone's
// frequency for its length. The program waited that long on the real
// machine, so it waits here too, without holding the page's thread.
void WebHost::tone(unsigned hz, unsigned milliseconds) {
    unsigned ms = std::min(milliseconds, longest_tone_ms);
    if (ms == 0) return;
    present();
    page_tone(hz, ms);
    page_pause(ms);
    last_yield_ = emscripten_get_now();
}

// The last screen stays on the canvas.
void WebHost::finish(int) {
    present();
}

}  // namespace

std::unique_ptr<Host> make_web_host(const char*) {
    return std::make_unique<WebHost>();
}

}  // namespace pc

// Called by the page.
extern "C" {

// The key a keyboard event gives the BIOS, as page_next_key hands it over;
// -1 for one that gives nothing, which the page leaves to the browser.
EMSCRIPTEN_KEEPALIVE int nx_browser_key(const char* code, const char* key, int held) {
    pc::Key k;
    if (!pc::browser_key(code, key, pc::held_from_flags(uint8_t(held)), &k)) return -1;
    return k.ch | k.scan << 8 | k.shift << 16;
}

// The size of the screen on the page, in device pixels: the monitor's shape
// in whole multiples where the space holds them (window_host_layout.h).
EMSCRIPTEN_KEEPALIVE unsigned nx_screen_width(unsigned frame_width, unsigned frame_height,
                                              unsigned space_width, unsigned space_height) {
    return pc::place_screen(frame_width, frame_height, space_width, space_height).width;
}

EMSCRIPTEN_KEEPALIVE unsigned nx_screen_height(unsigned frame_width, unsigned frame_height,
                                               unsigned space_width, unsigned space_height) {
    return pc::place_screen(frame_width, frame_height, space_width, space_height).height;
}

}  // extern "C"
