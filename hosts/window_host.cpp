// The SDL2 window host. The screen is drawn from the machine's rendered frame
// whenever video memory has changed, at most once per display refresh while
// the program paints, and at once when it waits for a key. Waiting blocks in
// SDL_WaitEvent, so a program that waits for a key uses no CPU; a thread
// that sleeps on the run's wake-up descriptor (hosts/closing.h) pushes an
// event when a signal arrives, so the wait ends then too.
//
// The host makes sure the window can be seen: SDL is pointed at the displays
// the environment names, and a video driver that draws nowhere (SDL falls
// back to "offscreen" when no display answers) is refused. A window the X
// server destroys under it, and a machine without sound, end or silence the
// run quietly.
#include "hosts/window_host.h"

#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#if defined(SDL_VIDEO_DRIVER_X11) && __has_include(<X11/Xlib.h>)
#define NX_WINDOW_X11 1
#include <SDL_syswm.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define NX_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NX_LEAK_CHECKED 1
#endif
#endif

#include "hosts/closing.h"
#include "hosts/window_host_keys.h"
#include "hosts/window_host_layout.h"
#include "pc/machine.h"

namespace pc {

namespace {

// Between polls for keys the program paints; the window is looked at no more
// often than this, so a program that asks for a key after every row it draws
// is not slowed by the window system.
constexpr Uint64 poll_interval_ms = 4;
// The audio device stays open this long after a tone, so a run of beeps does
// not open it for each, and is then closed so that no audio thread runs while
// the program waits.
constexpr Uint64 audio_linger_ms = 1500;
// A tone longer than this is cut: no program sounds one, and the host sleeps
// for the tone's length.
constexpr unsigned longest_tone_ms = 2000;
constexpr int tone_amplitude = 5000;

bool environment_set(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && v[0] != 0;
}

// Video drivers of SDL's that open no window anyone sees.
bool draws_nowhere(const char* driver) {
    return driver == nullptr || std::strcmp(driver, "offscreen") == 0 ||
           std::strcmp(driver, "dummy") == 0;
}

// Unless the user chose SDL's video driver, SDL tries only the displays the
// environment names (an X display, a Wayland one), so that it neither falls
// back to a driver that draws nowhere nor lets a display library complain
// about one that is not there.
void choose_video_drivers() {
    if (environment_set("SDL_VIDEODRIVER")) return;
    std::string drivers;
    if (environment_set("DISPLAY")) drivers = "x11";
    if (environment_set("WAYLAND_DISPLAY")) drivers += drivers.empty() ? "wayland" : ",wayland";
    if (!drivers.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
}

// What the displays the environment names are, for the reason a window
// could not be opened.
std::string displays_named() {
    std::string named;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* v = std::getenv(name);
        if (v == nullptr || v[0] == 0) continue;
        if (!named.empty()) named += ", ";
        named += std::string(name) + "=" + v;
    }
    return named.empty() ? "neither DISPLAY nor WAYLAND_DISPLAY is set" : named;
}

// In a build with the leak check: the libraries loaded for the window stay
// mapped to the end of the process. The check names the library of each
// allocation it reports, which the suppressions of the system's libraries
// (hosts/system_leaks.supp) go by, and SDL unloads the GL driver it loaded
// when it quits.
void keep_libraries_loaded() {
#ifdef NX_LEAK_CHECKED
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* list) {
            if (info->dlpi_name != nullptr && info->dlpi_name[0] != 0)
                static_cast<std::vector<std::string>*>(list)->push_back(info->dlpi_name);
            return 0;
        },
        &names);
    for (const std::string& name : names)
        dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
#endif
}

// ---- Sound -----------------------------------------------------------------------

// ALSA reports a missing card with lines of its own on standard error, which
// say nothing to the user of a speaker that is silent anyway: once SDL has
// loaded it, its messages are sent nowhere.
void quiet_alsa_messages(const char*, int, const char*, int, const char*, ...) {}

void silence_sound_library() {
    const char* driver = SDL_GetCurrentAudioDriver();
    if (driver == nullptr || std::strcmp(driver, "alsa") != 0) return;
    // Kept open: the handler stays set while the library is loaded.
    static void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_NOLOAD);
    if (alsa == nullptr) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (set != nullptr) set(quiet_alsa_messages);
}

// ---- A window destroyed from outside ----------------------------------------------

// X reports requests on a window that another client destroyed as errors,
// whose default handler prints them and ends the process. The host takes
// those errors (and every one on SDL's connection once the window is gone)
// as the window being closed, and learns of the destruction itself from the
// DestroyNotify event. The handler is set before SDL starts, so SDL's own
// handler passes errors on to it and puts it back when SDL quits: requests
// SDL made on the window are answered as late as that. The X library is
// reached through dlsym, so that nothing more is linked.
#ifdef NX_WINDOW_X11
using XErrorHandlerFn = int (*)(Display*, XErrorEvent*);
using SetXErrorHandler = XErrorHandlerFn (*)(XErrorHandlerFn);

struct WatchedXWindow {
    SetXErrorHandler set_handler = nullptr;
    XErrorHandlerFn previous = nullptr;  // the handler before the host's
    Display* display = nullptr;          // SDL's connection and the window on it
    Window window = 0;
    bool gone = false;
};

WatchedXWindow watched;

int on_x_error(Display* display, XErrorEvent* error) {
    // SDL reaches the window through a second connection of its own too.
    if ((watched.window != 0 && error->resourceid == watched.window) ||
        (watched.gone && display == watched.display)) {
        watched.gone = true;
        return 0;
    }
    return watched.previous != nullptr ? watched.previous(display, error) : 0;
}

// Before SDL starts, when it is to try X.
void watch_x_errors() {
    watched = WatchedXWindow{};
    if (!environment_set("DISPLAY")) return;
    // Kept open: the library stays while the host's handler is set in it.
    static void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (x11 == nullptr) return;
    watched.set_handler = reinterpret_cast<SetXErrorHandler>(dlsym(x11, "XSetErrorHandler"));
    if (watched.set_handler != nullptr) watched.previous = watched.set_handler(on_x_error);
}

// Once the window is open: which window to watch, and its DestroyNotify.
void watch_x_window(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (watched.set_handler == nullptr || !SDL_GetWindowWMInfo(window, &info) ||
        info.subsystem != SDL_SYSWM_X11)
        return;
    watched.display = info.info.x11.display;
    watched.window = info.info.x11.window;
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool destroyed_from_outside(const SDL_Event& event) {
    if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr ||
        event.syswm.msg->subsystem != SDL_SYSWM_X11 || watched.window == 0)
        return false;
    const XEvent& x = event.syswm.msg->msg.x11.event;
    if (x.type == DestroyNotify && x.xdestroywindow.window == watched.window) watched.gone = true;
    return watched.gone;
}

bool window_gone() {
    return watched.gone;
}

// After SDL has quit.
void unwatch_x_errors() {
    if (watched.set_handler != nullptr) watched.set_handler(watched.previous);
    watched = WatchedXWindow{};
}
#else
void watch_x_errors() {}
void watch_x_window(SDL_Window*) {}
bool destroyed_from_outside(const SDL_Event&) {
    return false;
}
bool window_gone() {
    return false;
}
void unwatch_x_errors() {}
#endif

// What the desktop offers a window: the display's usable bounds (without the
// panels), else its whole desktop mode; 0 x 0 when neither is known.
Size desktop_space(int display) {
    SDL_Rect usable{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(display, &usable) == 0 && usable.w > 0 && usable.h > 0)
        return Size{unsigned(usable.w), unsigned(usable.h)};
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(display, &mode) == 0 && mode.w > 0 && mode.h > 0)
        return Size{unsigned(mode.w), unsigned(mode.h)};
    return Size{};
}

// Whether the window is on an X server without a window manager (one that
// keeps the EWMH, which puts a window over the whole screen when asked). The
// X library is reached through dlsym, as SDL reaches it, so nothing more is
// linked.
bool without_window_manager(SDL_Window* window) {
#ifdef NX_WINDOW_X11
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    // Kept open: SDL has loaded the library already.
    static void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (x11 == nullptr) return false;
    using InternAtom = Atom (*)(Display*, const char*, Bool);
    using RootOf = Window (*)(Display*);
    using GetProperty = int (*)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*,
                                unsigned long*, unsigned long*, unsigned char**);
    using Free = int (*)(void*);
    auto intern = reinterpret_cast<InternAtom>(dlsym(x11, "XInternAtom"));
    auto root_of = reinterpret_cast<RootOf>(dlsym(x11, "XDefaultRootWindow"));
    auto get = reinterpret_cast<GetProperty>(dlsym(x11, "XGetWindowProperty"));
    auto free_data = reinterpret_cast<Free>(dlsym(x11, "XFree"));
    if (intern == nullptr || root_of == nullptr || get == nullptr || free_data == nullptr)
        return false;
    Display* display = info.info.x11.display;
    // A window manager names its own window in this property of the root.
    Atom check = intern(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return true;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    constexpr Atom window_type = 33; // XA_WINDOW
    int got = get(display, root_of(display), check, 0, 1, False, window_type, &type, &format,
                  &count, &after, &data);
    bool found = got == Success && count == 1 && data != nullptr;
    if (data != nullptr) free_data(data);
    return !found;
#else
    (void)window;
    return false;
#endif
}

// The keys the window takes for itself: Alt+Return and F11 switch between
// the window and the whole screen.
bool fullscreen_key(const SDL_KeyboardEvent& key) {
    SDL_Keycode sym = key.keysym.sym;
    if (sym == SDLK_F11) return true;
    return (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (key.keysym.mod & KMOD_ALT) != 0;
}

class WindowHost : public Host {
  public:
    WindowHost(const char* name, std::string title) : name_(name), title_(std::move(title)) {}
    ~WindowHost() override { close_all(); }

    bool open(std::string* error);

    void start() override;
    void wait_for_key() override;
    void poll() override;
    void tone(unsigned hz, unsigned milliseconds) override;
    void finish(int exit_code) override;

  private:
    void handle(const SDL_Event& event);
    void key_down(const SDL_KeyboardEvent& key);
    void wheel(const SDL_MouseWheelEvent& wheel);
    void toggle_fullscreen();
    void update_live_shift(Uint16 mod);
    void present();
    void start_signal_watch();
    void stop_signal_watch();
    bool audio_ready();
    void audio_error(const char* why);
    void close_audio_if_done(Uint64 now);
    void close_all();

    const char* name_;
    std::string title_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    Frame frame_;
    unsigned texture_width_ = 0, texture_height_ = 0;
    uint64_t shown_generation_ = ~uint64_t(0);
    bool redraw_ = true;      // the window needs drawing whatever the screen did
    bool user_sized_ = false; // the user resized the window: keep that size
    bool fullscreen_ = false;
    bool by_hand_ = false;   // no window manager: the whole screen is a borderless window
    SDL_Rect windowed_{};    // where the window was before, when by hand
    bool restoring_ = false; // back from the whole screen, to the size before
    float wheel_x_ = 0, wheel_y_ = 0; // wheel turns not yet a whole notch
    // Shift as of the last key event handled: SDL's own state is that of the
    // last event it read, which may lie after a wheel event still to handle.
    bool shift_held_ = false;
    Size asked_size_;         // the size the host last gave the window
    Uint64 refresh_ms_ = 16;
    Uint64 last_present_ = 0;
    Uint64 last_poll_ = 0;
    std::thread signal_watch_;
    int stop_watch_[2] = {-1, -1};  // written to end the watching thread

    SDL_AudioDeviceID audio_ = 0;
    SDL_AudioSpec audio_spec_{};
    bool audio_failed_ = false;
    bool audio_error_said_ = false;
    Uint64 audio_close_at_ = 0;
    unsigned wave_phase_ = 0;
};

bool WindowHost::open(std::string* error) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // The run's own handlers take the signals (hosts/closing.h).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    choose_video_drivers();
    watch_x_errors();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        unwatch_x_errors();
        *error = "the window could not be opened: no display answered (" + displays_named() +
                 "; SDL: " + SDL_GetError() + ")";
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (draws_nowhere(driver)) {
        *error = std::string("the window could not be opened: SDL's video driver \"") +
                 (driver != nullptr ? driver : "none") + "\" shows nothing (" + displays_named() +
                 ")";
        SDL_Quit();
        unwatch_x_errors();
        return false;
    }
    // The programs start in a text mode: 80 x 25 cells of the 8 x 12 font.
    asked_size_ = window_size_for(640, 300, desktop_space(0));
    window_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               int(asked_size_.width), int(asked_size_.height),
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window_ != nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ == nullptr && window_ != nullptr)
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_ == nullptr) {
        *error = std::string("the window could not be opened: ") + SDL_GetError();
        bool had_window = window_ != nullptr;
        close_all();  // quits SDL with the window
        if (!had_window) {
            SDL_Quit();
            unwatch_x_errors();
        }
        return false;
    }
    watch_x_window(window_);
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0)
        refresh_ms_ = std::max<Uint64>(1, 1000 / Uint64(mode.refresh_rate));
    // Keys are taken from key presses; text input (and an input method) is
    // not wanted.
    SDL_StopTextInput();
    start_signal_watch();
    return true;
}

void WindowHost::start() {
    redraw_ = true;
    shift_held_ = (SDL_GetModState() & KMOD_SHIFT) != 0;
    update_live_shift(SDL_GetModState());
}

// The thread sleeps until a signal has arrived or the window closes; it
// takes no signal itself, so the handlers run on the program's thread.
void WindowHost::start_signal_watch() {
    if (closing_wake_fd() < 0 || pipe2(stop_watch_, O_CLOEXEC) != 0) return;
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &old);
    const int wake = closing_wake_fd();
    const int stop = stop_watch_[0];
    signal_watch_ = std::thread([wake, stop] {
        pollfd fds[2] = {{wake, POLLIN, 0}, {stop, POLLIN, 0}};
        for (;;) {
            if (::poll(fds, 2, -1) < 0) continue;
            if ((fds[1].revents | fds[0].revents) & (POLLHUP | POLLERR | POLLNVAL) ||
                fds[1].revents & POLLIN)
                return;
            if (fds[0].revents & POLLIN) {
                closing_drain();
                SDL_Event e{};
                e.type = SDL_USEREVENT;
                SDL_PushEvent(&e);
            }
        }
    });
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

void WindowHost::stop_signal_watch() {
    if (stop_watch_[1] >= 0) {
        const char b = 1;
        const ssize_t n = write(stop_watch_[1], &b, 1);
        (void)n;
    }
    if (signal_watch_.joinable()) signal_watch_.join();
    for (int& fd : stop_watch_) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
}

void WindowHost::close_all() {
    stop_signal_watch();
    if (window_ != nullptr) keep_libraries_loaded();
    if (audio_ != 0) SDL_CloseAudioDevice(audio_);
    audio_ = 0;
    if (window_gone()) {
        // The X server has freed the window already. Its renderer, texture
        // and SDL itself are left to the end of the process, which follows:
        // freeing them would have the GL driver work on a drawable that no
        // longer exists.
        texture_ = nullptr;
        renderer_ = nullptr;
        window_ = nullptr;
        return;
    }
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        SDL_Quit();
        unwatch_x_errors();
    }
}

void WindowHost::finish(int) {
    close_all();
}

// ---- Drawing ---------------------------------------------------------------------

void WindowHost::present() {
    if (renderer_ == nullptr || window_gone()) return;
    render_frame(&frame_);
    shown_generation_ = video_generation();
    redraw_ = false;
    last_present_ = SDL_GetTicks64();
    if (frame_.width == 0 || frame_.height == 0) return;
    if (texture_ == nullptr || frame_.width != texture_width_ || frame_.height != texture_height_) {
        if (texture_ != nullptr) SDL_DestroyTexture(texture_);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING,
                                     int(frame_.width), int(frame_.height));
        texture_width_ = frame_.width;
        texture_height_ = frame_.height;
        // A new mode gets the window size that suits it, unless the user has
        // chosen a size of their own.
        // The whole screen stays the whole screen.
        Uint32 flags = SDL_GetWindowFlags(window_);
        if (!user_sized_ && !fullscreen_ &&
            (flags & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_FULLSCREEN)) == 0) {
            Size want = window_size_for(frame_.width, frame_.height,
                                        desktop_space(SDL_GetWindowDisplayIndex(window_)));
            restoring_ = false;
            if (want.width != asked_size_.width || want.height != asked_size_.height) {
                asked_size_ = want;
                SDL_SetWindowSize(window_, int(want.width), int(want.height));
            }
        }
    }
    if (texture_ == nullptr) return;
    SDL_UpdateTexture(texture_, nullptr, frame_.rgb.data(), int(frame_.width * 3));
    int out_w = 0, out_h = 0;
    SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
    Placement p = place_screen(frame_.width, frame_.height, unsigned(std::max(out_w, 1)),
                               unsigned(std::max(out_h, 1)));
    SDL_Rect target{int(p.x), int(p.y), int(p.width), int(p.height)};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &target);
    SDL_RenderPresent(renderer_);
}

// ---- Events ----------------------------------------------------------------------

// The keys held as an event gives them: a key's own event carries the state
// at its press, which SDL's live state may already have left behind when a
// burst of events is taken in one go.
HeldKeys held_keys(Uint16 m) {
    HeldKeys h;
    h.right_shift = (m & KMOD_RSHIFT) != 0;
    h.left_shift = (m & KMOD_LSHIFT) != 0;
    h.ctrl = (m & KMOD_CTRL) != 0;
    h.alt = (m & KMOD_ALT) != 0;
    h.num_lock = (m & KMOD_NUM) != 0;
    h.caps_lock = (m & KMOD_CAPS) != 0;
    return h;
}

void WindowHost::update_live_shift(Uint16 mod) {
    key_set_live_shift(bios_shift_flags(held_keys(mod)));
}

bool keypad_of(SDL_Scancode code, PadKey* key) {
    switch (code) {
    case SDL_SCANCODE_KP_0:
        *key = PadKey::d0;
        return true;
    case SDL_SCANCODE_KP_1:
        *key = PadKey::d1;
        return true;
    case SDL_SCANCODE_KP_2:
        *key = PadKey::d2;
        return true;
    case SDL_SCANCODE_KP_3:
        *key = PadKey::d3;
        return true;
    case SDL_SCANCODE_KP_4:
        *key = PadKey::d4;
        return true;
    case SDL_SCANCODE_KP_5:
        *key = PadKey::d5;
        return true;
    case SDL_SCANCODE_KP_6:
        *key = PadKey::d6;
        return true;
    case SDL_SCANCODE_KP_7:
        *key = PadKey::d7;
        return true;
    case SDL_SCANCODE_KP_8:
        *key = PadKey::d8;
        return true;
    case SDL_SCANCODE_KP_9:
        *key = PadKey::d9;
        return true;
    case SDL_SCANCODE_KP_PERIOD:
        *key = PadKey::period;
        return true;
    case SDL_SCANCODE_KP_PLUS:
        *key = PadKey::plus;
        return true;
    case SDL_SCANCODE_KP_MINUS:
        *key = PadKey::minus;
        return true;
    case SDL_SCANCODE_KP_MULTIPLY:
        *key = PadKey::star;
        return true;
    case SDL_SCANCODE_KP_DIVIDE:
        *key = PadKey::slash;
        return true;
    case SDL_SCANCODE_KP_ENTER:
        *key = PadKey::enter;
        return true;
    default:
        return false;
    }
}

// The key-script name of a key of the main keyboard.
const char* name_of(SDL_Keycode sym) {
    switch (sym) {
    case SDLK_RETURN:
        return "Return";
    case SDLK_ESCAPE:
        return "Esc";
    case SDLK_SPACE:
        return "Space";
    case SDLK_TAB:
        return "Tab";
    case SDLK_BACKSPACE:
        return "Backspace";
    case SDLK_UP:
        return "Up";
    case SDLK_DOWN:
        return "Down";
    case SDLK_LEFT:
        return "Left";
    case SDLK_RIGHT:
        return "Right";
    case SDLK_HOME:
        return "Home";
    case SDLK_END:
        return "End";
    case SDLK_PAGEUP:
        return "PgUp";
    case SDLK_PAGEDOWN:
        return "PgDn";
    case SDLK_INSERT:
        return "Ins";
    case SDLK_DELETE:
        return "Del";
    case SDLK_F1:
        return "F1";
    case SDLK_F2:
        return "F2";
    case SDLK_F3:
        return "F3";
    case SDLK_F4:
        return "F4";
    case SDLK_F5:
        return "F5";
    case SDLK_F6:
        return "F6";
    case SDLK_F7:
        return "F7";
    case SDLK_F8:
        return "F8";
    case SDLK_F9:
        return "F9";
    case SDLK_F10:
        return "F10";
    default:
        return nullptr;
    }
}

void WindowHost::key_down(const SDL_KeyboardEvent& event) {
    HeldKeys held = held_keys(event.keysym.mod);
    Key key;
    bool typed = false;
    PadKey pad;
    if (keypad_of(event.keysym.scancode, &pad)) {
        typed = keypad_key(pad, held, &key);
    } else if (const char* name = name_of(event.keysym.sym)) {
        typed = main_key(name, held, &key);
    } else if (event.keysym.sym > 0x20 && event.keysym.sym < 0x7F) {
        // The key's own character, as the layout gives it unshifted.
        char name[2] = {char(event.keysym.sym), 0};
        typed = main_key(name, held, &key);
    }
    if (typed) key_push(key);
}

// The wheel scrolls as the arrow keys do: each notch away from the user is
// Up, towards the user Down; with Shift, or a wheel turned sideways, Left and
// Right. They reach the program as those keys, without Shift. Wheels that
// turn in fractions of a notch (touchpads) give a key for each whole notch.
void WindowHost::wheel(const SDL_MouseWheelEvent& w) {
#if SDL_VERSION_ATLEAST(2, 0, 18)
    float dx = w.preciseX, dy = w.preciseY;
#else
    float dx = float(w.x), dy = float(w.y);
#endif
    if (w.direction == SDL_MOUSEWHEEL_FLIPPED) {
        dx = -dx;
        dy = -dy;
    }
    if (shift_held_) {
        dx -= dy; // Shift and the wheel down: Right
        dy = 0;
    }
    wheel_x_ += dx;
    wheel_y_ += dy;
    // A burst of notches beyond what the keyboard queue holds is cut.
    constexpr unsigned most_keys = 16;
    unsigned typed = 0;
    auto type = [&](float* turned, const char* less, const char* more) {
        while ((*turned >= 1 || *turned <= -1) && typed < most_keys) {
            bool positive = *turned > 0;
            *turned += positive ? -1.0f : 1.0f;
            Key key;
            if (main_key(positive ? more : less, HeldKeys{}, &key)) key_push(key);
            ++typed;
        }
        if (*turned >= 1 || *turned <= -1) *turned = 0;
    };
    type(&wheel_y_, "Down", "Up");
    type(&wheel_x_, "Left", "Right");
}

// The window fills the screen, or goes back to the size it had. The window
// manager does that; on an X server without one, the host puts a borderless
// window over the display and back.
void WindowHost::toggle_fullscreen() {
    fullscreen_ = !fullscreen_;
    redraw_ = true;
    if (!fullscreen_) restoring_ = true;
    if (fullscreen_) by_hand_ = without_window_manager(window_);
    if (by_hand_) {
        if (fullscreen_) {
            SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
            SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
            SDL_Rect bounds;
            if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &bounds) != 0) {
                fullscreen_ = false;
                return;
            }
            SDL_SetWindowBordered(window_, SDL_FALSE);
            SDL_SetWindowPosition(window_, bounds.x, bounds.y);
            SDL_SetWindowSize(window_, bounds.w, bounds.h);
            SDL_RaiseWindow(window_);
        } else {
            SDL_SetWindowBordered(window_, SDL_TRUE);
            SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
            SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
            by_hand_ = false;
        }
        return;
    }
    if (SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        fullscreen_ = !fullscreen_;
        restoring_ = false;
    }
}

void WindowHost::handle(const SDL_Event& event) {
    if (destroyed_from_outside(event)) closing_request();
    switch (event.type) {
    case SDL_QUIT: closing_request(); break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: closing_request(); break;
        case SDL_WINDOWEVENT_RESIZED: {
            bool asked = unsigned(event.window.data1) == asked_size_.width &&
                         unsigned(event.window.data2) == asked_size_.height;
            // The whole screen, and the way back from it, are no size of
            // the user's.
            if (asked) restoring_ = false;
            else if (!fullscreen_ && !restoring_) user_sized_ = true;
            redraw_ = true;
            break;
        }
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            redraw_ = true;
            break;
        default:
            break;
        }
        break;
    case SDL_KEYDOWN:
        shift_held_ = (event.key.keysym.mod & KMOD_SHIFT) != 0;
        update_live_shift(event.key.keysym.mod);
        if (fullscreen_key(event.key)) {
            // Never the program's: held down, it does not switch again.
            if (!event.key.repeat) toggle_fullscreen();
        } else if (!closing()) {
            key_down(event.key);
        }
        break;
    case SDL_MOUSEWHEEL:
        if (!closing()) wheel(event.wheel);
        break;
    case SDL_KEYUP:
        shift_held_ = (event.key.keysym.mod & KMOD_SHIFT) != 0;
        update_live_shift(event.key.keysym.mod);
        break;
    default:
        break;
    }
    // A window gone from the screen is closed as if by the user.
    if (window_gone()) closing_request();
    // A closed window goes at once; the program winds down behind it, the
    // session typing Esc until it has ended.
    if (closing() && window_ != nullptr && !window_gone()) SDL_HideWindow(window_);
}

void WindowHost::poll() {
    if (closing()) return;
    Uint64 now = SDL_GetTicks64();
    if (now - last_poll_ < poll_interval_ms) return;
    last_poll_ = now;
    SDL_Event event;
    while (SDL_PollEvent(&event))
        handle(event);
    close_audio_if_done(now);
    if ((redraw_ || video_generation() != shown_generation_) && now - last_present_ >= refresh_ms_)
        present();
}

void WindowHost::wait_for_key() {
    if (redraw_ || video_generation() != shown_generation_) present();
    while (!key_available() && !closing()) {
        SDL_Event event;
        bool got;
        if (audio_ != 0) {
            Uint64 now = SDL_GetTicks64();
            Uint64 left = audio_close_at_ > now ? audio_close_at_ - now : 0;
            got = SDL_WaitEventTimeout(&event, int(std::min<Uint64>(left, 1000)) + 1) != 0;
        } else {
            got = SDL_WaitEvent(&event) != 0;
        }
        if (got) {
            handle(event);
            while (SDL_PollEvent(&event))
                handle(event);
        }
        close_audio_if_done(SDL_GetTicks64());
        if (redraw_ || video_generation() != shown_generation_) present();
    }
}

// ---- Speaker ---------------------------------------------------------------------

// The sound device is opened when the first tone sounds. A machine without
// one (no sound server, no card) leaves the speaker silent without a word.
bool WindowHost::audio_ready() {
    if (audio_ != 0) return true;
    if (audio_failed_) return false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        audio_failed_ = true;
        return false;
    }
    silence_sound_library();
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 1024;
    audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &audio_spec_, 0);
    if (audio_ == 0) {
        // No sound device: the speaker stays silent.
        audio_failed_ = true;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

// The device took no sound: said once, and the speaker is silent from then on.
void WindowHost::audio_error(const char* why) {
    if (!audio_error_said_) std::fprintf(stderr, "%s: the speaker is silent: %s\n", name_, why);
    audio_error_said_ = true;
    audio_failed_ = true;
    SDL_CloseAudioDevice(audio_);
    audio_ = 0;
}

void WindowHost::close_audio_if_done(Uint64 now) {
    if (audio_ == 0 || now < audio_close_at_) return;
    SDL_CloseAudioDevice(audio_);
    audio_ = 0;
}

// The speaker driven by timer channel 2 in square-wave mode: a square wave at
// the tone's frequency, for its length. The program waited that long on the
// real machine, so the host does too.
void WindowHost::tone(unsigned hz, unsigned milliseconds) {
    unsigned ms = std::min(milliseconds, longest_tone_ms);
    if (ms == 0) return;
    if (audio_ready() && hz > 0 && hz * 2 <= unsigned(audio_spec_.freq)) {
        static Sint16 chunk[2048];
        unsigned rate = unsigned(audio_spec_.freq);
        unsigned long samples = (unsigned long)rate * ms / 1000;
        unsigned half_period = std::max(1u, rate / (2 * hz));
        while (samples > 0) {
            unsigned n = unsigned(std::min<unsigned long>(samples, sizeof chunk / sizeof chunk[0]));
            for (unsigned i = 0; i < n; ++i) {
                chunk[i] =
                    Sint16((wave_phase_ / half_period) % 2 ? -tone_amplitude : tone_amplitude);
                ++wave_phase_;
            }
            if (SDL_QueueAudio(audio_, chunk, n * sizeof chunk[0]) != 0) {
                audio_error(SDL_GetError());
                break;
            }
            samples -= n;
        }
        if (audio_ != 0) SDL_PauseAudioDevice(audio_, 0);
    }
    SDL_Delay(ms);
    if (audio_ != 0) audio_close_at_ = SDL_GetTicks64() + audio_linger_ms;
}

} // namespace

} // namespace pc

// The entry of the window module (see window_module.cpp): the window, or
// nullptr with the reason in *error.
extern "C" __attribute__((visibility("default"))) pc::Host* nx_window_host_open(
    const char* name, const std::string* title, std::string* error) {
    auto host = std::make_unique<pc::WindowHost>(name, *title);
    if (!host->open(error)) return nullptr;
    return host.release();
}
