// Another program holding the clipboard, for the menu tests: it owns the
// CLIPBOARD selection with a line of text and answers every request for it
// (its targets, the text) at once; after a line "hold" on its standard input
// it keeps the requests that come unanswered, printing "asked" for each, until
// a line "answer". Opening a popup of the editor's menu bar reads the
// clipboard, so a held request keeps the editor inside that read for as long
// as the test wants. It prints "ready" once it owns the clipboard and ends
// when its standard input closes.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

Display* g_display = nullptr;
Atom g_targets, g_utf8, g_text;
const char kText[] = "clipboard owner text";

void answer(const XSelectionRequestEvent& request) {
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = request.display;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    const Atom property = request.property != None ? request.property : request.target;
    reply.property = property;
    if (request.target == g_targets) {
        const Atom offered[] = {g_targets, g_utf8, XA_STRING, g_text};
        XChangeProperty(g_display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(offered), 4);
    } else if (request.target == g_utf8 || request.target == XA_STRING || request.target == g_text) {
        XChangeProperty(g_display, request.requestor, property, request.target == g_text ? g_utf8 : request.target, 8,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(kText),
                        static_cast<int>(std::strlen(kText)));
    } else {
        reply.property = None;
    }
    XSendEvent(g_display, request.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
    XFlush(g_display);
}

}  // namespace

int main() {
    g_display = XOpenDisplay(nullptr);
    if (g_display == nullptr) {
        std::fprintf(stderr, "clipboard-owner: no display\n");
        return 1;
    }
    g_targets = XInternAtom(g_display, "TARGETS", False);
    g_utf8 = XInternAtom(g_display, "UTF8_STRING", False);
    g_text = XInternAtom(g_display, "TEXT", False);
    const Atom clipboard = XInternAtom(g_display, "CLIPBOARD", False);
    const Window window = XCreateSimpleWindow(g_display, DefaultRootWindow(g_display), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(g_display, clipboard, window, CurrentTime);
    if (XGetSelectionOwner(g_display, clipboard) != window) {
        std::fprintf(stderr, "clipboard-owner: the clipboard was not taken\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);

    bool holding = false;
    std::vector<XSelectionRequestEvent> held;
    std::string line;
    for (;;) {
        while (XPending(g_display) > 0) {
            XEvent event;
            XNextEvent(g_display, &event);
            if (event.type == SelectionClear) return 0;
            if (event.type != SelectionRequest) continue;
            if (!holding) {
                answer(event.xselectionrequest);
                continue;
            }
            held.push_back(event.xselectionrequest);
            std::printf("asked\n");
            std::fflush(stdout);
        }
        pollfd fds[2] = {{ConnectionNumber(g_display), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) return 1;
        if ((fds[1].revents & (POLLIN | POLLHUP)) == 0) continue;
        char buffer[256];
        const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) return 0;
        line.append(buffer, static_cast<size_t>(got));
        for (size_t end; (end = line.find('\n')) != std::string::npos; line.erase(0, end + 1)) {
            const std::string command = line.substr(0, end);
            if (command == "hold") holding = true;
            if (command == "answer") {
                holding = false;
                for (const auto& request : held) answer(request);
                held.clear();
            }
        }
    }
}
