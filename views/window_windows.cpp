// The window view on Windows: the screen in a plain Win32 window, drawn
// with StretchDIBits from the fitted picture, the key from WM_CHAR and
// WM_KEYDOWN; nothing to load and no library to ship.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <windows.h>

#include "host/messages.h"
#include "host/signals.h"
#include "views/fitting.h"
#include "views/window.h"

namespace views {

using platform::rgb;
using platform::screen_image;

// A console program on the desktop of its window station: a window can be
// shown there unless the station is a service's, which nobody sees.
bool display_server_named() {
    USEROBJECTFLAGS flags{};
    HWINSTA station = ::GetProcessWindowStation();
    return station != nullptr &&
           ::GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof flags, nullptr) != 0 &&
           (flags.dwFlags & WSF_VISIBLE) != 0;
}

namespace {

constexpr wchar_t window_class[] = L"KURVO screen";

// The window the view shows, what it shows, and the key a message brought.
struct window_state {
    HWND window = nullptr;
    screen_image shown;  // kept for redrawing after exposure or resizing
    int key = -2;        // -2: none yet
    bool closed = false;
    std::vector<uint32_t> pixels;  // the client area as 32-bit BGR pixels, top row first
};

window_state win;
bool class_registered = false;

void report_failure(bool report, std::string_view reason) {
    if (report) host::write_error("kurvo: cannot open a window: " + std::string(reason) + "\n");
}

// The system's words for the last error, as UTF-8.
std::string last_error_text() {
    wchar_t* text = nullptr;
    const DWORD n = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, ::GetLastError(), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string out;
    for (DWORD i = 0; i < n; ++i)
        if (text[i] >= 0x20 && text[i] < 0x7F) out += static_cast<char>(text[i]);
    if (text != nullptr) ::LocalFree(text);
    return out.empty() ? "the system gave no window" : out;
}

// The picture fitted into the client area (draw_to_fit: each screen pixel a
// block of whole window pixels, or the screen shrunk), drawn 1:1.
void paint(HDC dc) {
    RECT client{};
    ::GetClientRect(win.window, &client);
    const int w = client.right - client.left, h = client.bottom - client.top;
    if (w <= 0 || h <= 0 || win.shown.index.empty()) return;
    win.pixels.assign(static_cast<std::size_t>(w) * h, 0);
    std::array<uint32_t, 4> colors{};
    for (std::size_t i = 0; i < colors.size(); ++i) {
        const rgb& c = win.shown.palette[i];
        colors[i] = (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
    }
    const pixel_memory memory{reinterpret_cast<uint8_t*>(win.pixels.data()), w, h, w * 4, 4};
    draw_to_fit(win.shown, colors, 0, memory);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    ::StretchDIBits(dc, 0, 0, w, h, 0, 0, w, h, win.pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY);
}

// The key a PC would read: ASCII characters as themselves (WM_CHAR already
// gives capitals with Shift or Caps Lock and a letter with Ctrl as its
// control code), other characters and keys without one 0 (the PC's
// extended-key code).
LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(window, &ps);
        paint(dc);
        ::EndPaint(window, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;  // paint covers the whole client area
    case WM_SIZE:
        ::InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_CHAR:
        if ((l & (1 << 30)) != 0) return 0;  // a key held down repeats
        // Ctrl-C in the window interrupts the program as at the console.
        if (w == 3) host::interrupt_program();
        win.key = w < 128 ? static_cast<int>(w) : 0;
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        if ((l & (1 << 30)) != 0) break;
        switch (w) {
        case VK_SHIFT:
        case VK_CONTROL:
        case VK_MENU:
        case VK_LWIN:
        case VK_RWIN:
        case VK_CAPITAL:
        case VK_NUMLOCK:
        case VK_SCROLL:
            break;
        default:
            // A key with a character comes again as WM_CHAR.
            if (::MapVirtualKeyW(static_cast<UINT>(w), MAPVK_VK_TO_CHAR) == 0) win.key = 0;
        }
        break;
    }
    case WM_CLOSE:
        win.closed = true;
        return 0;
    default:
        break;
    }
    return ::DefWindowProcW(window, message, w, l);
}

void close_window() {
    if (win.window != nullptr) ::DestroyWindow(win.window);
    win.window = nullptr;
    win.shown = {};
    win.closed = false;
}

bool open_window(int16_t mode, bool report) {
    close_window();  // a window still open from an earlier graphics mode
    if (!display_server_named()) {
        report_failure(report, "no desktop to show a window on");
        return false;
    }
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    if (!class_registered) {
        WNDCLASSEXW c{};
        c.cbSize = sizeof c;
        c.lpfnWndProc = window_procedure;
        c.hInstance = instance;
        c.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        c.lpszClassName = window_class;
        if (::RegisterClassExW(&c) == 0) {
            report_failure(report, last_error_text());
            return false;
        }
        class_registered = true;
    }

    // The screen of the mode about to be shown, blank until the first wait,
    // in a window sized for the desktop's work area.
    screen_image blank = blank_screen(mode);
    RECT desk{0, 0, 1024, 768};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &desk, 0);
    const size2 size = opening_window_size(blank, desk.right - desk.left, desk.bottom - desk.top);
    RECT frame{0, 0, size.width, size.height};
    constexpr DWORD style = WS_OVERLAPPEDWINDOW;
    ::AdjustWindowRectEx(&frame, style, FALSE, 0);
    win.shown = std::move(blank);
    win.window = ::CreateWindowExW(0, window_class, L"KURVO", style, CW_USEDEFAULT, CW_USEDEFAULT,
                                   frame.right - frame.left, frame.bottom - frame.top, nullptr,
                                   nullptr, instance, nullptr);
    if (win.window == nullptr) {
        win.shown = {};
        report_failure(report, last_error_text());
        return false;
    }
    ::ShowWindow(win.window, SW_SHOWNORMAL);
    ::SetForegroundWindow(win.window);
    ::UpdateWindow(win.window);
    return true;
}

bool open_reporting(int16_t mode) { return open_window(mode, true); }

int await_window_key(const screen_image& screen) {
    if (win.window == nullptr) return -1;
    win.shown = screen;
    ::InvalidateRect(win.window, nullptr, FALSE);
    ::UpdateWindow(win.window);
    win.key = -2;
    MSG message;
    while (win.key == -2 && !win.closed) {
        const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
        if (got <= 0) break;  // the queue failed: nothing more can be answered here
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    if (win.closed) {
        close_window();
        return -1;
    }
    return win.key >= 0 ? win.key : -1;
}

constexpr platform::view the_window_view{"window", open_reporting, await_window_key, close_window};

}  // namespace

void reset_window() {
    close_window();
    win = window_state{};
}

const platform::view* window_view() { return &the_window_view; }

bool open_window_quietly(int16_t mode) { return open_window(mode, false); }

}  // namespace views
