// The window view: the screen in an SDL2 window, loaded on demand.
#include "views/window.h"

#include <cstdlib>

namespace views {

bool display_server_named() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x != nullptr && *x != '\0') || (wayland != nullptr && *wayland != '\0');
}

}  // namespace views

#if KURVO_WINDOW_VIEW

// In builds with the address sanitizer: the D-Bus library that SDL starts
// keeps a buffer it never frees, which the leak checker would report at
// the end of every run that opened a window. It is not this program's.
#if defined(__SANITIZE_ADDRESS__)
extern "C" __attribute__((used, visibility("default"))) const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}
// ... and says nothing of it, so that standard error stays the program's.
extern "C" __attribute__((used, visibility("default"))) const char* __lsan_default_options() {
    return "print_suppressions=0";
}
#endif

#define SDL_MAIN_HANDLED
#include <SDL2/SDL.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "host/library.h"
#include "host/messages.h"
#include "host/signals.h"
#include "views/fitting.h"

namespace views {

using platform::rgb;
using platform::screen_image;

namespace {

// The SDL library as the view uses it: the few functions it calls, looked
// up in the library at the first window (SDL's headers give only their
// types), and whether they have been.
struct sdl_library {
    bool loaded = false;
    decltype(&SDL_SetHint) set_hint;
    decltype(&SDL_InitSubSystem) init_subsystem;
    decltype(&SDL_GetError) get_error;
    decltype(&SDL_GetCurrentVideoDriver) get_current_video_driver;
    decltype(&SDL_GetDisplayUsableBounds) get_usable_bounds;
    decltype(&SDL_CreateWindow) create_window;
    decltype(&SDL_DestroyWindow) destroy_window;
    decltype(&SDL_RaiseWindow) raise_window;
    decltype(&SDL_GetWindowSurface) get_window_surface;
    decltype(&SDL_UpdateWindowSurface) update_window_surface;
    decltype(&SDL_LockSurface) lock_surface;
    decltype(&SDL_UnlockSurface) unlock_surface;
    decltype(&SDL_MapRGB) map_rgb;
    decltype(&SDL_WaitEvent) wait_event;
};

sdl_library sdl;

template <typename F>
bool look_up(host::library library, const char* name, F& f) {
    f = reinterpret_cast<F>(host::library_function(library, name));
    return f != nullptr;
}

// Loads the library once; it stays loaded, and its video subsystem once
// started stays up, for the rest of the run: SDL's video drivers unload the
// libraries they opened when shut down, and what those libraries keep
// (a bus connection among it) would then be lost rather than freed. A
// second window starts nothing again.
// On failure, why is in reason.
bool load_sdl(std::string& reason) {
    if (sdl.loaded) return true;
    const host::library library = host::load_library(host::sdl2_library_file());
    if (!library.is_loaded()) {
        reason = std::string("SDL2 (") + host::sdl2_library_file() + ") could not be loaded";
        return false;
    }
    const bool all = look_up(library, "SDL_SetHint", sdl.set_hint) &&
                     look_up(library, "SDL_InitSubSystem", sdl.init_subsystem) &&
                     look_up(library, "SDL_GetError", sdl.get_error) &&
                     look_up(library, "SDL_GetCurrentVideoDriver", sdl.get_current_video_driver) &&
                     look_up(library, "SDL_GetDisplayUsableBounds", sdl.get_usable_bounds) &&
                     look_up(library, "SDL_CreateWindow", sdl.create_window) &&
                     look_up(library, "SDL_DestroyWindow", sdl.destroy_window) &&
                     look_up(library, "SDL_RaiseWindow", sdl.raise_window) &&
                     look_up(library, "SDL_GetWindowSurface", sdl.get_window_surface) &&
                     look_up(library, "SDL_UpdateWindowSurface", sdl.update_window_surface) &&
                     look_up(library, "SDL_LockSurface", sdl.lock_surface) &&
                     look_up(library, "SDL_UnlockSurface", sdl.unlock_surface) &&
                     look_up(library, "SDL_MapRGB", sdl.map_rgb) &&
                     look_up(library, "SDL_WaitEvent", sdl.wait_event);
    if (!all) {
        reason = "the SDL2 library lacks a function the window needs";
        return false;
    }
    sdl.loaded = true;
    return true;
}

// The window the view shows, and what it shows.
struct window_state {
    SDL_Window* window = nullptr;
    screen_image shown;  // kept for redrawing after exposure or resizing
};

window_state win;

// Why no window opened, on standard error when the caller wants it said.
void report_failure(bool report, std::string_view reason) {
    if (report) host::write_error("kurvo: cannot open a window: " + std::string(reason) + "\n");
}

// SDL's own words for what failed last.
std::string_view sdl_error() {
    const char* error = sdl.get_error();
    return error != nullptr ? error : "";
}

void redraw() {
    SDL_Surface* surface = sdl.get_window_surface(win.window);
    if (surface == nullptr) return;
    const bool locked = SDL_MUSTLOCK(surface);
    if (locked && sdl.lock_surface(surface) != 0) return;
    std::array<uint32_t, 4> colors{};
    for (size_t i = 0; i < colors.size(); ++i) {
        const rgb& c = win.shown.palette[i];
        colors[i] = sdl.map_rgb(surface->format, c.r, c.g, c.b);
    }
    const pixel_memory memory{static_cast<uint8_t*>(surface->pixels), surface->w, surface->h,
                              surface->pitch, surface->format->BytesPerPixel};
    draw_to_fit(win.shown, colors, sdl.map_rgb(surface->format, 0, 0, 0), memory);
    if (locked) sdl.unlock_surface(surface);
    sdl.update_window_surface(win.window);
}

// The key a PC would read for a key pressed in the window: ASCII keys as
// themselves (letters with Shift or Caps Lock in capitals, Ctrl and a letter
// as its control code), other keys 0 (the PC's extended-key code); -2 for
// keys that are no key on their own (Shift, Ctrl, ...).
int pc_key(const SDL_Keysym& k) {
    switch (k.sym) {
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
    case SDLK_LCTRL:
    case SDLK_RCTRL:
    case SDLK_LALT:
    case SDLK_RALT:
    case SDLK_LGUI:
    case SDLK_RGUI:
    case SDLK_CAPSLOCK:
    case SDLK_NUMLOCKCLEAR:
    case SDLK_SCROLLLOCK:
    case SDLK_MODE:
        return -2;
    case SDLK_KP_ENTER:
        return '\r';
    default:
        break;
    }
    if (k.sym < 0 || k.sym > 127) return 0;
    int key = k.sym;
    if (key >= 'a' && key <= 'z') {
        if ((k.mod & KMOD_CTRL) != 0) return key - 'a' + 1;
        if (((k.mod & KMOD_SHIFT) != 0) != ((k.mod & KMOD_CAPS) != 0)) key = key - 'a' + 'A';
    }
    return key;
}

// Closes the window if one is open. When the person closes it, it goes at
// once, and the waits still to come in graphics mode answer at once.
void close_window() {
    if (win.window != nullptr) sdl.destroy_window(win.window);
    win.window = nullptr;
    win.shown = {};
}

bool open_window(int16_t mode, bool report) {
    close_window();  // a window still open from an earlier graphics mode
    std::string reason;
    if (!display_server_named()) {
        report_failure(report, "no display server (DISPLAY and WAYLAND_DISPLAY are not set)");
        return false;
    }
    if (!load_sdl(reason)) {
        report_failure(report, reason);
        return false;
    }
    // SDL must leave Ctrl-C and SIGTERM to the program, which restores the
    // terminal and ends the run.
    sdl.set_hint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The picture is drawn into the window's own frame buffer. An
    // accelerated one would make SDL destroy the window and make it again
    // with other properties when it is first drawn: the window would blink,
    // and a window manager or test holding it would lose it.
    sdl.set_hint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // The display servers the environment names, and no others (an
    // SDL_VIDEODRIVER setting of the user's still comes first).
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    sdl.set_hint(SDL_HINT_VIDEODRIVER,
                 wayland != nullptr && *wayland != '\0' ? "wayland,x11" : "x11");
    if (sdl.init_subsystem(SDL_INIT_VIDEO) != 0) {
        report_failure(report, sdl_error());
        return false;
    }
    // Only a window on a display server can be seen and answered; SDL's
    // other drivers (a console's frame buffer, off-screen, dummy) would
    // leave the key wait waiting for a key nobody can give.
    const char* driver = sdl.get_current_video_driver();
    if (driver == nullptr ||
        (std::strcmp(driver, "x11") != 0 && std::strcmp(driver, "wayland") != 0)) {
        report_failure(report, "SDL found no display server (driver " +
                                   std::string(driver != nullptr ? driver : "none") + ")");
        return false;
    }

    // The screen of the mode about to be shown, blank until the first wait,
    // in a window sized for the desktop's usable area.
    screen_image blank = blank_screen(mode);
    SDL_Rect desk{0, 0, 1024, 768};
    sdl.get_usable_bounds(0, &desk);
    const size2 size = opening_window_size(blank, desk.w, desk.h);
    win.window =
        sdl.create_window("KURVO", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                          size.height, SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    if (win.window == nullptr) {
        report_failure(report, sdl_error());
        return false;
    }
    win.shown = std::move(blank);
    sdl.raise_window(win.window);
    redraw();
    return true;
}

bool open_reporting(int16_t mode) { return open_window(mode, true); }

int await_window_key(const screen_image& screen) {
    if (win.window == nullptr) return -1;
    win.shown = screen;
    redraw();
    SDL_Event e;
    while (sdl.wait_event(&e) != 0) {
        switch (e.type) {
        case SDL_QUIT:
            close_window();
            return -1;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                close_window();
                return -1;
            }
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                redraw();
            break;
        case SDL_KEYDOWN: {
            if (e.key.repeat != 0) break;
            // Ctrl-C in the window interrupts the program as in the
            // terminal.
            if (e.key.keysym.sym == SDLK_c && (e.key.keysym.mod & KMOD_CTRL) != 0)
                host::interrupt_program();
            const int key = pc_key(e.key.keysym);
            if (key != -2) return key;
            break;
        }
        default:
            break;
        }
    }
    return -1;  // the event queue failed: nothing more can be answered here
}

constexpr platform::view the_window_view{"window", open_reporting, await_window_key, close_window};

}  // namespace

void reset_window() {
    close_window();
    win = window_state{};
    // The library itself stays loaded (see load_sdl); the next window looks
    // its functions up again.
    sdl = sdl_library{};
}

const platform::view* window_view() { return &the_window_view; }

bool open_window_quietly(int16_t mode) { return open_window(mode, false); }

}  // namespace views

#else

namespace views {

const platform::view* window_view() { return nullptr; }

bool open_window_quietly(int16_t) { return false; }

void reset_window() {}

}  // namespace views

#endif
