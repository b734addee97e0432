// Drives an X server as a user would, through XTest, and watches its windows, for the desktop
// benchmark. Reads one command a line on standard input and answers one line on standard output;
// times are CLOCK_MONOTONIC in seconds, the clock that Python's time.monotonic() reads.
//
//   click X Y          pointer to X,Y (root), button 1 pressed and released; answers the press's time
//   key KEYS           e.g. "alt+v": answers the time of the key's press
//   keymap KEYS S      the key, then waits at most S seconds for a new viewable top-level window;
//                      answers "PRESS MAPPED" (MAPPED -1 when none came)
//   wait NAME S        waits at most S seconds for a viewable window whose title holds NAME;
//                      answers "X Y W H" of its client area, or "none"
//   quit

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

Display* display = nullptr;

double now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

int ignoreErrors(Display*, XErrorEvent*) { return 0; }

std::set<Window> viewableTopLevels()
{
    std::set<Window> result;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return result;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a{};
        if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable && a.c_class == InputOutput)
            result.insert(children[i]);
    }
    if (children)
        XFree(children);
    return result;
}

// The client window under a top-level (the window manager's frame) whose title holds `name`.
bool findTitled(Window w, const std::string& name, Window& found)
{
    char* title = nullptr;
    if (XFetchName(display, w, &title) && title) {
        const bool match = std::strstr(title, name.c_str()) != nullptr;
        XFree(title);
        if (match) {
            XWindowAttributes a{};
            if (XGetWindowAttributes(display, w, &a) && a.map_state == IsViewable) {
                found = w;
                return true;
            }
        }
    }
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, w, &root, &parent, &children, &count))
        return false;
    bool any = false;
    for (unsigned i = 0; i < count && !any; ++i)
        any = findTitled(children[i], name, found);
    if (children)
        XFree(children);
    return any;
}

void pressKeys(const std::string& keys)
{
    std::vector<KeyCode> codes;
    std::stringstream parts(keys);
    std::string part;
    while (std::getline(parts, part, '+')) {
        std::string sym = part;
        if (sym == "alt") sym = "Alt_L";
        else if (sym == "ctrl") sym = "Control_L";
        else if (sym == "shift") sym = "Shift_L";
        codes.push_back(XKeysymToKeycode(display, XStringToKeysym(sym.c_str())));
    }
    for (KeyCode c : codes)
        XTestFakeKeyEvent(display, c, True, CurrentTime);
    for (auto c = codes.rbegin(); c != codes.rend(); ++c)
        XTestFakeKeyEvent(display, *c, False, CurrentTime);
}

} // namespace

int main()
{
    display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "roz_xprobe: no X display\n");
        return 1;
    }
    XSetErrorHandler(ignoreErrors);
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string command;
        in >> command;
        if (command == "click") {
            int x = 0, y = 0;
            in >> x >> y;
            XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
            XSync(display, False);
            std::this_thread::sleep_for(std::chrono::milliseconds(30)); // the pointer is there first
            const double pressed = now();
            XTestFakeButtonEvent(display, 1, True, CurrentTime);
            XTestFakeButtonEvent(display, 1, False, CurrentTime);
            XSync(display, False);
            std::printf("%.6f\n", pressed);
        } else if (command == "key") {
            std::string keys;
            in >> keys;
            const double pressed = now();
            pressKeys(keys);
            XSync(display, False);
            std::printf("%.6f\n", pressed);
        } else if (command == "keymap") {
            std::string keys;
            double seconds = 5;
            in >> keys >> seconds;
            const std::set<Window> before = viewableTopLevels();
            const double pressed = now();
            pressKeys(keys);
            XSync(display, False);
            double mapped = -1;
            while (now() < pressed + seconds) {
                const std::set<Window> after = viewableTopLevels();
                bool fresh = false;
                for (Window w : after)
                    fresh |= before.count(w) == 0;
                if (fresh) {
                    mapped = now();
                    break;
                }
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
            std::printf("%.6f %.6f\n", pressed, mapped);
        } else if (command == "wait") {
            std::string name;
            double seconds = 10;
            in >> name >> seconds;
            for (char& c : name)
                if (c == '_') c = ' ';
            const double until = now() + seconds;
            Window found = 0;
            while (!findTitled(DefaultRootWindow(display), name, found) && now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            XWindowAttributes a{};
            Window child = 0;
            int x = 0, y = 0;
            if (found && XGetWindowAttributes(display, found, &a)
                && XTranslateCoordinates(display, found, DefaultRootWindow(display), 0, 0, &x, &y, &child))
                std::printf("%d %d %d %d\n", x, y, a.width, a.height);
            else
                std::printf("none\n");
        } else if (command == "quit") {
            break;
        } else {
            std::printf("?\n");
        }
        std::fflush(stdout);
    }
    XCloseDisplay(display);
    return 0;
}
