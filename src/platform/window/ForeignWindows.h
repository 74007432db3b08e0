#pragma once
#include <cstdint>
#include <string>

#include "platform/window/Message.h"

namespace Platform::window {

// Top-level windows of other programs on the display.
class ForeignWindows {
public:
    // The title of the window's top-level window (its own, else its owner's); empty when none.
    static std::string titleOf(WindowHandle window);
    // Brings to the front every top-level window of another process whose
    // title is the text (none when empty), and every one of the process pid
    // (none when 0). Returns how many it raised; 0 without a display.
    static int32_t raise(const std::string& title, int32_t pid);
};

}  // namespace Platform::window
