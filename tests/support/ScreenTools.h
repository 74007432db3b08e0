#pragma once
// The tools of the tests that drive a window on a real X screen: xdotool for
// the pointer and the keyboard, import for the screen's pixels, and the screen
// position of a window's client point as xdotool takes it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/TextConvert.h"
#include "media/image/ImageBuffer.h"
#include "media/image/ImageService.h"
#include "platform/window/TopLevel.h"

namespace TestSupport {

// The reason to skip a test on this machine, empty when the screen and the
// named programs (e.g. "xdotool import") are at hand.
inline std::string missingScreenTools(const std::string& programs) {
    if (std::getenv("DISPLAY") == nullptr) return "needs a display";
    if (std::system(("command -v " + programs + " >/dev/null").c_str()) != 0) return "needs " + programs;
    return {};
}

// Runs xdotool with the actions; a failing run fails the test.
inline void xdotool(const std::string& actions) {
    ASSERT_EQ(std::system(("xdotool " + actions).c_str()), 0) << actions;
}

// "X Y" on the screen of the window's client point.
inline std::string screenPoint(Platform::window::WindowHandle window, int32_t x, int32_t y) {
    Platform::window::Point p{x, y};
    Platform::window::clientToScreen(window, p);
    return std::to_string(p.x) + " " + std::to_string(p.y);
}

// The screen's pixels of the window's client rectangle at (x, y) of the
// size, written to the file and loaded from it; null when it cannot be taken.
inline std::shared_ptr<Media::ImageBuffer> screenshot(Platform::window::WindowHandle window, int32_t x, int32_t y,
                                                      int32_t w, int32_t h, const std::filesystem::path& file) {
    Platform::window::Point origin{x, y};
    Platform::window::clientToScreen(window, origin);
    const std::string command = "import -window root -crop " + std::to_string(w) + "x" + std::to_string(h) + "+" +
                                std::to_string(origin.x) + "+" + std::to_string(origin.y) + " +repage " +
                                file.string() + " 2>/dev/null";
    if (std::system(command.c_str()) != 0) return nullptr;
    return Media::ImageService::get()->loadFromFile(System::utf8ToWide(file.string()));
}

}  // namespace TestSupport
