// (.cc, not .cpp: every .cpp under tests/ belongs to a test program.)
// A stand-in host for the pipe-process tests. Its ends come as hexadecimal
// descriptor numbers on the command line; VELMO_PIPE_CHILD_MODE picks what it does:
//   echo  - sends every framed block (4-byte length, bytes) back until the pipe closes
//   hang  - reads until the pipe closes, then never ends by itself
//   mutex - takes the mutex whose descriptor comes as the first block, says "held",
//           releases it when the next block arrives, then echoes
//   exit  - ends at once with code 3
//   window - as mutex, showing a window titled VELMO_PIPE_CHILD_TITLE at 0,0
//           (200 x 200) meanwhile; on the block "watch" it says "covered" once
//           another top-level window of that title lies over it (with a
//           window manager: the frame holding it over this one's), clicks the
//           pointer near its lower left corner and says "raised" once this
//           one lies above it again ("not ..." after two minutes); the window of
//           another title when VELMO_PIPE_CHILD_CLICK names one. With
//           VELMO_PIPE_CHILD_PID set the window bears the child's process id.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <pthread.h>
#include <time.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int g_in = -1, g_out = -1;

bool readAll(void* buffer, size_t size) {
    auto* p = static_cast<char*>(buffer);
    while (size > 0) {
        const ssize_t n = read(g_in, p, size);
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool writeAll(const void* buffer, size_t size) {
    const auto* p = static_cast<const char*>(buffer);
    while (size > 0) {
        const ssize_t n = write(g_out, p, size);
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool readBlock(std::string& block) {
    uint32_t size = 0;
    if (!readAll(&size, sizeof size)) return false;
    block.resize(size);
    return size == 0 || readAll(block.data(), size);
}

bool writeBlock(const std::string& block) {
    const auto size = static_cast<uint32_t>(block.size());
    return writeAll(&size, sizeof size) && writeAll(block.data(), block.size());
}

// Whether the window or a window under it (two levels at most: the frame a
// window manager puts around a window holds it) other than `except` bears the title.
bool bears(Display* display, Window window, const char* title, Window except, int depth) {
    if (window != except) {
        char* name = nullptr;
        if (XFetchName(display, window, &name) && name != nullptr) {
            const bool same = std::strcmp(name, title) == 0;
            XFree(name);
            if (same) return true;
        }
    }
    if (depth == 0) return false;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    bool found = false;
    if (XQueryTree(display, window, &root, &parent, &children, &count))
        for (unsigned int i = 0; i < count && !found; ++i) found = bears(display, children[i], title, except, depth - 1);
    if (children != nullptr) XFree(children);
    return found;
}

// The child of the root that holds the window: the window itself, or the
// window manager's frame around it.
Window holderOf(Display* display, Window window) {
    for (;;) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, window, &root, &parent, &children, &count)) return window;
        if (children != nullptr) XFree(children);
        if (parent == root || parent == 0) return window;
        window = parent;
    }
}

// The other mapped top-level window with the title (the child of the root
// that holds it), and whether the window lies above it in the stacking.
bool above(Display* display, Window window, const char* title, Window& other) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    other = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return false;
    const Window holder = holderOf(display, window);
    int own = -1, theirs = -1;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable) continue;
        if (children[i] == holder) {
            own = static_cast<int>(i);
            continue;
        }
        if (bears(display, children[i], title, window, 2)) {
            theirs = static_cast<int>(i);
            other = children[i];
        }
    }
    if (children != nullptr) XFree(children);
    return own > theirs && theirs >= 0;
}

// Waits (two minutes at most: a busy machine) until the window's lying above the other is as asked.
bool waitAbove(Display* display, Window window, const char* title, bool wanted, Window& other) {
    for (int i = 0; i < 12000; ++i) {
        if (above(display, window, title, other) == wanted && other != 0) return true;
        const timespec tick{0, 10 * 1000 * 1000};
        nanosleep(&tick, nullptr);
    }
    return false;
}

// A left click of the pointer near the lower left corner of the window (a
// child of the root; a dialog centred over it leaves that corner free),
// delivered by the server to the window lying there.
void click(Display* display, Window window) {
    Window root = 0;
    int x = 0, y = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    if (XGetGeometry(display, window, &root, &x, &y, &width, &height, &border, &depth)) {
        x += 20;
        y += static_cast<int>(height) - 20;
    }
    XTestFakeMotionEvent(display, -1, x, y, 0);
    XTestFakeButtonEvent(display, 1, True, 0);
    XTestFakeButtonEvent(display, 1, False, 0);
    XFlush(display);
}

int showWindow(pthread_mutex_t* mutex) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 7;
    XSetWindowAttributes attributes{};
    attributes.override_redirect = False;
    const Window window = XCreateWindow(display, DefaultRootWindow(display), 0, 0, 200, 200, 0, CopyFromParent,
                                        InputOutput, CopyFromParent, 0, &attributes);
    const char* title = std::getenv("VELMO_PIPE_CHILD_TITLE");
    XStoreName(display, window, title ? title : "");
    if (std::getenv("VELMO_PIPE_CHILD_PID") != nullptr) {
        const unsigned long pid = static_cast<unsigned long>(getpid());
        XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
    }
    // The editor's window: of the same title, unless another is named.
    const char* clicked = std::getenv("VELMO_PIPE_CHILD_CLICK");
    if (clicked == nullptr) clicked = title ? title : "";
    XSelectInput(display, window, StructureNotifyMask);
    XMapWindow(display, window);
    for (XEvent event;;) {
        XNextEvent(display, &event);
        if (event.type == MapNotify) break;
    }
    writeBlock("held");
    std::string block;
    if (!readBlock(block)) return 6;
    if (block == "watch") {
        // The editor's window over this one, clicked, and this one above it again.
        Window editor = 0;
        const bool covered = waitAbove(display, window, clicked, false, editor);
        writeBlock(covered ? "covered" : "not covered");
        if (covered) click(display, editor);
        writeBlock(covered && waitAbove(display, window, clicked, true, editor) ? "raised" : "not raised");
        if (!readBlock(block)) return 6;
    }
    pthread_mutex_unlock(mutex);
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    return 0;
}

void echo() {
    std::string block;
    while (readBlock(block)) writeBlock(block);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    g_in = static_cast<int>(std::strtoull(argv[1], nullptr, 16));
    g_out = static_cast<int>(std::strtoull(argv[2], nullptr, 16));
    const char* mode = std::getenv("VELMO_PIPE_CHILD_MODE");
    const std::string m = mode ? mode : "echo";
    if (m == "exit") return 3;
    if (m == "hang") {
        std::string block;
        while (readBlock(block)) {
        }
        for (;;) pause();
    }
    if (m == "mutex" || m == "window") {
        std::string block;
        if (!readBlock(block)) return 4;
        const int fd = std::atoi(block.c_str());
        void* memory = mmap(nullptr, sizeof(pthread_mutex_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (memory == MAP_FAILED) return 5;
        auto* mutex = static_cast<pthread_mutex_t*>(memory);
        pthread_mutex_lock(mutex);
        if (m == "window") {
            const int shown = showWindow(mutex);
            if (shown != 0) return shown;
            echo();
            return 0;
        }
        writeBlock("held");
        if (!readBlock(block)) return 6;
        pthread_mutex_unlock(mutex);
    }
    echo();
    return 0;
}
