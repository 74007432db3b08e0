#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/window/Message.h"

typedef union _GdkEvent GdkEvent;

namespace Platform::window {

// Top-level windows of other programs on the display.
class ForeignWindows {
public:
    // The title of the window's top-level window (its own, else its owner's); empty when none.
    static std::string titleOf(WindowHandle window);
    // The titles a click on the window brings forward the windows of: its
    // top-level window's, and those of the shown dialogs it owns (the one a
    // plug-in's window was asked from among them).
    static std::vector<std::string> titlesOf(WindowHandle window);
    // Brings to the front every top-level window of another process whose
    // title is one of the texts, and every one of the process pid (none when
    // 0). Under a window manager it is asked as a pager asks (activate, and
    // restack above the others), so that it keeps the stacking it chose
    // for the click; without one the windows are raised directly. Returns
    // how many it asked for; 0 without a display.
    static int32_t raise(const std::vector<std::string>& titles, int32_t pid);
    static int32_t raise(const std::string& title, int32_t pid) {
        return raise(title.empty() ? std::vector<std::string>{} : std::vector<std::string>{title}, pid);
    }

    // While one lives (UI thread), every release of a mouse button and every
    // close request on a window of the program, also on one a modal dialog
    // keeps its input from, and the focus the window manager then gives to
    // the program's windows, bring forward the windows of the titles of the
    // window and those of the process pid.
    class RaiseOnClick {
    public:
        RaiseOnClick(WindowHandle window, int32_t pid);
        ~RaiseOnClick();
        RaiseOnClick(const RaiseOnClick&) = delete;
        RaiseOnClick& operator=(const RaiseOnClick&) = delete;
        // How many clicks (releases and the focus after them) asked for a raise.
        int32_t clicks() const { return clicks_; }

        // Layer-internal: the display event handler's view of every event.
        static void noteEvent(const GdkEvent* event);

    private:
        void clicked();
        std::vector<std::string> titles_;
        int32_t pid_ = 0;
        int32_t clicks_ = 0;
        bool afterClick_ = false;  // a release came; the focus that follows it is the click's too
        RaiseOnClick* outer_ = nullptr;
    };
};

}  // namespace Platform::window
