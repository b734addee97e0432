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
//   watchclick X Y S REGIONS
//                      takes what the screen shows in each region, clicks X,Y as "click" does,
//                      then for S seconds watches each region for a change from what it showed
//                      before the click (a few pixels or more) and back; REGIONS is
//                      "I:X,Y,W,H;I:X,Y,W,H;..." (a region I may be several rectangles). Answers
//                      "PRESS T I ON T I ON ...": each change, the time of the look that saw it
//                      (the middle of the screen's reading), the region, 1 changed or 0 back
//   quit

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <map>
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

void clickAt(int x, int y, double& pressed)
{
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XSync(display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(30)); // the pointer is there first
    pressed = now();
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
}

struct Box {
    int x, y, w, h;
};

// What the screen shows inside one box around all regions, read again and again: through shared
// memory where the server offers it (a look at a quarter of the screen takes a millisecond).
class ScreenReader {
public:
    explicit ScreenReader(Box box) : box_(box)
    {
        const int screen = DefaultScreen(display);
        if (XShmQueryExtension(display)) {
            image_ = XShmCreateImage(display, DefaultVisual(display, screen), unsigned(DefaultDepth(display, screen)),
                                     ZPixmap, nullptr, &shm_, unsigned(box.w), unsigned(box.h));
            if (image_) {
                shm_.shmid = shmget(IPC_PRIVATE, std::size_t(image_->bytes_per_line) * std::size_t(image_->height), IPC_CREAT | 0600);
                shm_.shmaddr = image_->data = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
                shm_.readOnly = False;
                XShmAttach(display, &shm_);
                XSync(display, False);
                shmctl(shm_.shmid, IPC_RMID, nullptr);
            }
        }
    }
    ~ScreenReader()
    {
        if (image_ && shm_.shmaddr) {
            XShmDetach(display, &shm_);
            XDestroyImage(image_);
            shmdt(shm_.shmaddr);
        }
    }
    // The pixel at x,y of the screen, as last read.
    std::uint32_t at(int x, int y) const
    {
        return std::uint32_t(XGetPixel(image_, x - box_.x, y - box_.y));
    }
    bool read()
    {
        if (image_ && shm_.shmaddr)
            return XShmGetImage(display, DefaultRootWindow(display), image_, box_.x, box_.y, AllPlanes);
        if (image_)
            XDestroyImage(image_);
        image_ = XGetImage(display, DefaultRootWindow(display), box_.x, box_.y, unsigned(box_.w), unsigned(box_.h),
                           AllPlanes, ZPixmap);
        return image_ != nullptr;
    }

private:
    Box box_;
    XImage* image_ = nullptr;
    XShmSegmentInfo shm_{};
};

void watchClick(int x, int y, double seconds, const std::string& spec)
{
    std::map<int, std::vector<Box>> regions;
    std::stringstream parts(spec);
    std::string part;
    while (std::getline(parts, part, ';')) {
        int index = 0;
        Box b{};
        if (std::sscanf(part.c_str(), "%d:%d,%d,%d,%d", &index, &b.x, &b.y, &b.w, &b.h) == 5 && b.w > 0 && b.h > 0)
            regions[index].push_back(b);
    }
    if (regions.empty()) {
        std::printf("none\n");
        return;
    }
    Box all{1 << 30, 1 << 30, 0, 0};
    int right = 0, bottom = 0;
    for (const auto& [index, boxes] : regions) {
        for (const Box& b : boxes) {
            all.x = std::min(all.x, b.x);
            all.y = std::min(all.y, b.y);
            right = std::max(right, b.x + b.w);
            bottom = std::max(bottom, b.y + b.h);
        }
    }
    all.w = right - all.x;
    all.h = bottom - all.y;
    ScreenReader reader(all);
    reader.read();
    std::map<int, std::vector<std::uint32_t>> before;
    for (const auto& [index, boxes] : regions) {
        for (const Box& b : boxes)
            for (int py = b.y; py < b.y + b.h; ++py)
                for (int px = b.x; px < b.x + b.w; ++px)
                    before[index].push_back(reader.at(px, py));
    }
    constexpr int kChangedPixels = 4;
    std::map<int, bool> changed;
    std::string answer;
    double pressed = 0;
    clickAt(x, y, pressed);
    char line[64];
    std::snprintf(line, sizeof line, "%.6f", pressed);
    answer += line;
    while (now() < pressed + seconds) {
        const double asked = now();
        if (!reader.read())
            break;
        const double seen = (asked + now()) / 2;
        for (const auto& [index, boxes] : regions) {
            const std::vector<std::uint32_t>& was = before[index];
            std::size_t i = 0;
            int differing = 0;
            for (const Box& b : boxes)
                for (int py = b.y; py < b.y + b.h; ++py)
                    for (int px = b.x; px < b.x + b.w; ++px)
                        differing += reader.at(px, py) != was[i++];
            const bool now_changed = differing >= kChangedPixels;
            if (now_changed != changed[index]) {
                changed[index] = now_changed;
                std::snprintf(line, sizeof line, " %.6f %d %d", seen, index, now_changed ? 1 : 0);
                answer += line;
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    std::printf("%s\n", answer.c_str());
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
            double pressed = 0;
            clickAt(x, y, pressed);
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
        } else if (command == "watchclick") {
            int x = 0, y = 0;
            double seconds = 1;
            std::string spec;
            in >> x >> y >> seconds >> spec;
            watchClick(x, y, seconds, spec);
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
