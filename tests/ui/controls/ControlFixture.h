#pragma once
// The main window with one stand-in panel whose rectangle is the container
// of the controls under test, a style whose button colours differ, and the
// router driven by messages (support/RouterDriver.h).
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <filesystem>

#include "support/RouterDriver.h"
#include "ui/controls/ExtraColours.h"
#include "ui/controls/ControlContainer.h"
#include "ui/framework/DockFixture.h"

class ControlWindow : public DockWindow {
protected:
    void SetUp() override {
        DockWindow::SetUp();
        stopServices();
        addStyleColours(install() / "style.conf",
                        std::string(kButtonColours) +
                            "Grouping=182838\nTrackBarRange=603030\nFrameRangeSelect=306030\n"
                            "ZoomGauge=a0a000\nZoomGaugeHover=ffff00\nZoomGaugeOff=404000\nZoomGaugeOffHover=606000\n");
        addStyleLines(install() / "style.conf", "Font", "Control=12,DejaVu Sans\n");
        // The shipped icons beside the style, for the bitmap buttons.
        std::filesystem::copy(std::filesystem::current_path() / "icons", install() / "icons",
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::skip_existing);
        startServices();
        container.updateChildLayout();
        waitForWindowReady();
    }
    bool withTextFormats() const override { return true; }

    // Waits until the shown window has its size and the keyboard focus, both
    // of which the toolkit gives it later, from its main loop, and until the
    // screen has said all it has to say about them. The size message lays
    // the window out and paints it over whole, the controls of this
    // container (in no panel) included. The focus may come twice: first
    // from the screen, whose focus follows the pointer into a new window
    // (with no window manager), then taken away and given again as the
    // window's own request is carried out, which takes the focus from the
    // focused control. On a busy machine any of these may come in the middle
    // of a test, after a control was focused or drawn. Focus asked for
    // before the window is on the screen is lost: it is asked for again
    // until the window has it; then a round trip to the screen brings every
    // event it made for the requests before, and they are handled.
    void waitForWindowReady() {
        namespace W = Platform::window;
        TestSupport::pumpUntil([this] { return service != nullptr && service->layoutWidth > 0; },
                               "the main window's first size");
        TestSupport::pumpUntil(
            [this] {
                if (W::getFocus() == service->window) return true;
                W::setFocus(service->window);
                return false;
            },
            "the main window's keyboard focus");
        gdk_display_sync(gdk_display_get_default());
        TestSupport::pumpUntil([] { return !gtk_events_pending(); }, "the screen's events handled");
    }

    Window::MouseRect panel{20, 40, 600, 400};
    Window::ControlContainer container{0, &panel, &panel};
    TestSupport::RouterDriver driver;
};
