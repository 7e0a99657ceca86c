/*
 * Runs a virtual X server as a child process and drives the windows of other programs on it. A
 * caller starts the server, opens a connection to its display, waits for a window by title, then
 * resizes, reads, types into or closes it. Those programs draw and close in their own time, so the
 * waits look again at short intervals until the state is reached or a deadline passes. Windows may
 * vanish between two requests, so start_x_server installs an error handler for the whole process
 * that lets such requests fail quietly. Keys do not use the connection: a separate tool, given the
 * display's name, sends them.
 */
#include "tests/views/x_server.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

namespace view_test {

namespace {

using clock_type = std::chrono::steady_clock;

// Reading a window that is being unmapped or resized can fail; such errors
// are noted, not fatal.
int x_errors = 0;
// Replaces Xlib's default handler, which prints the error and exits the process. Xlib ignores the
// value returned; the failed call reports its own failure, as XGetImage does with null.
int note_x_error(Display*, XErrorEvent*) {
    ++x_errors;
    return 0;
}

}  // namespace

namespace {

Display* dpy(x_display d) { return static_cast<Display*>(d); }

}  // namespace

// Null when the display can't be opened; close_display accepts that null, the other functions here
// hand it straight to Xlib.
x_display open_display(const std::string& name) { return XOpenDisplay(name.c_str()); }

void close_display(x_display display) {
    if (display != nullptr) XCloseDisplay(dpy(display));
}

void resize_window(x_display display, x_window window, int width, int height) {
    // At the top left, so that the whole window stays on the screen where
    // its pixels can be read.
    XMoveResizeWindow(dpy(display), window, 0, 0, static_cast<unsigned>(width),
                      static_cast<unsigned>(height));
    // Waits until the server has handled the request. The window's own program may still have to
    // redraw, so its pixels need wait_for_pixels afterwards. False keeps queued events.
    XSync(dpy(display), False);
}

// On failure the result has pid -1 and the reason in why_not. On success the caller owns the child
// process and must pass the result to stop_x_server.
x_server start_x_server() {
    x_server server;
    const std::string xvfb_path = find_program("Xvfb");
    const char* xvfb = xvfb_path.c_str();
    if (xvfb_path.empty()) {
        server.why_not = "Xvfb is not installed";
        return server;
    }
    int fds[2];
    if (::pipe(fds) != 0) {
        server.why_not = "no pipe";
        return server;
    }
    // The path was looked up before the fork, so the child only rearranges descriptors and
    // executes. Its own process group keeps a Ctrl-C at the terminal from reaching the server.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The server writes the display number it took to descriptor 3.
        ::dup2(fds[1], 3);
        const int null_fd = ::open("/dev/null", O_RDWR);
        ::dup2(null_fd, 0);
        ::dup2(null_fd, 1);
        ::dup2(null_fd, 2);
        ::setpgid(0, 0);
        ::execl(xvfb, xvfb, "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                "-noreset", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        server.why_not = "no fork";
        return server;
    }
    // Set before the wait for the number, so that stop_x_server can end the child if none comes.
    // The parent has closed its writing end by now, so a server that dies early gives end of file
    // on the pipe.
    server.pid = pid;
    const std::string number =
        read_line_before(fds[0], clock_type::now() + std::chrono::seconds(10));
    ::close(fds[0]);
    // The newline shows that the number arrived whole; a partial one, such as "1" of "12", must
    // not be used. stop_x_server resets pid and display number but leaves why_not for the caller.
    if (number.find('\n') == std::string::npos) {
        server.why_not = "Xvfb did not start";
        stop_x_server(server);
        return server;
    }
    server.display_number = std::stoi(number);
    XSetErrorHandler(note_x_error);
    return server;
}

// Asks with SIGTERM, looks every 10 ms for up to 5 seconds, then kills. Either way the child is
// waited for, so no zombie stays. The check for a positive pid matters: kill with -1 would signal
// every process it may. Resetting pid makes a second call harmless.
void stop_x_server(x_server& server) {
    if (server.pid > 0) {
        ::kill(server.pid, SIGTERM);
        const auto deadline = clock_type::now() + std::chrono::seconds(5);
        int status = 0;
        while (::waitpid(server.pid, &status, WNOHANG) != server.pid) {
            if (clock_type::now() >= deadline) {
                ::kill(server.pid, SIGKILL);
                ::waitpid(server.pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    server.pid = -1;
    server.display_number = -1;
}

// Looks only at direct children of the root, so a window that a window manager put inside a frame
// would not be found. An unmapped window counts as absent, even if its title matches.
x_window find_window(x_display d, const char* title) {
    Display* display = dpy(d);
    Window root_return, parent;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root_return, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && found == 0; ++i) {
            char* name = nullptr;
            XWindowAttributes a;
            if (XFetchName(display, children[i], &name) && name != nullptr) {
                if (std::strcmp(name, title) == 0 &&
                    XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable)
                    found = children[i];
                // The name is Xlib's allocation and is freed whether or not it matched.
                XFree(name);
            }
        }
        if (children != nullptr) XFree(children);
    }
    return found;
}

x_window wait_for_window(x_display display, const char* title) {
    const auto deadline = clock_type::now() + std::chrono::seconds(10);
    for (;;) {
        XSync(dpy(display), False);
        if (const x_window w = find_window(display, title)) return w;
        if (clock_type::now() >= deadline) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Also true for a window that still exists but is unmapped, since find_window passes over it.
bool wait_for_no_window(x_display display, const char* title) {
    const auto deadline = clock_type::now() + std::chrono::seconds(10);
    for (;;) {
        XSync(dpy(display), False);
        if (find_window(display, title) == 0) return true;
        if (clock_type::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

namespace {

// Returns 0 by 0 with no pixels when the window can't be read. The size is set only once the image
// is there, so size and pixels agree.
window_pixels read_window(Display* display, Window window) {
    window_pixels out;
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, window, &a)) return out;
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(a.width),
                              static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
    if (image == nullptr) return out;
    out.width = a.width;
    out.height = a.height;
    out.pixels.resize(static_cast<size_t>(a.width) * a.height);
    // Scales a channel of any width to 0 to 255. With mask 0xf800 the shift is 11 and top is 31,
    // so a value of 16 gives 16 * 255 / 31 = 131. A zero mask has to return first, as the search
    // for its lowest set bit would not end.
    auto channel = [](unsigned long pixel, unsigned long mask) {
        if (mask == 0) return uint8_t{0};
        int shift = 0;
        while (((mask >> shift) & 1) == 0) ++shift;
        const unsigned long v = (pixel & mask) >> shift, top = mask >> shift;
        return static_cast<uint8_t>(v * 255 / top);
    };
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            out.pixels[static_cast<size_t>(y) * a.width + x] = {channel(p, image->red_mask),
                                                                channel(p, image->green_mask),
                                                                channel(p, image->blue_mask)};
        }
    XDestroyImage(image);
    return out;
}

}  // namespace

namespace {

// Reads the window again and again until done says the pixels are what
// was awaited, or 10 seconds have passed; the last reading either way.
window_pixels poll_window(x_display display, x_window window,
                          const std::function<bool(window_pixels&)>& done) {
    const auto deadline = clock_type::now() + std::chrono::seconds(10);
    window_pixels got;
    for (;;) {
        XSync(dpy(display), False);
        got = read_window(dpy(display), window);
        // done comes before the deadline check, so the last reading is examined too. It takes the
        // reading by reference and can leave its findings in what is returned.
        if (done(got) || clock_type::now() >= deadline) return got;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
}

}  // namespace

window_pixels wait_for_pixels(x_display display, x_window window, const std::vector<rgb>& expected,
                              int width, int height) {
    // A reading of another size leaves wrong at -1, which tells a caller that the size never
    // matched, as opposed to a count of differing pixels.
    return poll_window(display, window, [&](window_pixels& got) {
        if (got.width != width || got.height != height || got.pixels.size() != expected.size())
            return false;
        got.wrong = 0;
        // The count goes up only for differing pixels, and its old value of 0 marks the first. In
        // a width of 4, index 6 is x 2, y 1.
        for (size_t i = 0; i < expected.size(); ++i)
            if (!same_color(got.pixels[i], expected[i]) && got.wrong++ == 0) {
                got.first_wrong_x = static_cast<int>(i % static_cast<size_t>(width));
                got.first_wrong_y = static_cast<int>(i / static_cast<size_t>(width));
            }
        return got.wrong == 0;
    });
}

window_pixels wait_for_picture(x_display display, x_window window) {
    // A failed reading has no pixels and so counts as still black; polling goes on.
    return poll_window(display, window, [](window_pixels& got) {
        for (const rgb& p : got.pixels)
            if (!same_color(p, rgb{0, 0, 0})) return true;
        return false;
    });
}

bool send_key(const std::string& display_name, x_window window, const char* keys) {
    const std::string xdotool = find_program("xdotool");
    if (xdotool.empty()) return false;
    // The tool is told which display to use through its environment. If focusing fails, no key is
    // sent.
    const std::vector<std::string> env{"DISPLAY=" + display_name};
    // Focus first (xdotool ends only once the server has it), then the keys
    // through the server's test extension, as a keyboard would type them.
    // Waiting for the focus to change (--sync) could wait for ever when the
    // window has it already.
    return run_tool({xdotool, "windowfocus", std::to_string(window)}, env) &&
           run_tool({xdotool, "key", keys}, env);
}

// Sends the window manager protocol's delete request, which the window's program acts on itself.
// Nothing here waits for that; wait_for_no_window does.
void ask_to_close(x_display d, x_window window) {
    Display* display = dpy(d);
    XEvent e;
    std::memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    // Format 32 means the data is read as longs, the l member filled below.
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &e);
    XFlush(display);
}

// Null except between a suite's set-up and tear-down.
x_server* x_server_suite::server_ = nullptr;

}  // namespace view_test
