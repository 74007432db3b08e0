#pragma once
#include <functional>
#include <string>

// The texts the layer draws, told to a watcher as they are drawn: the whole
// text, whether it was cut with the ellipsis sign, where its laid-out box
// landed and the clip it was drawn in. Drawn pixels cannot be read back as
// text, so tests that check what a window shows (its language, a name cut
// to its column) set a watcher; the program never does, and drawing is the
// same with or without one.
namespace Platform::draw2d {

struct DrawnText {
    std::string text;         // UTF-8, as laid out (before any cut)
    bool ellipsized = false;  // cut at the layout's width, ending in the sign
    // The laid-out box as drawn (after the cut) and the clip's bounds, in
    // the target's device pixels.
    float left = 0, top = 0, right = 0, bottom = 0;
    float clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;
};

// Called on the drawing thread, inside the layer's lock: it must not draw.
using TextWatcher = std::function<void(const DrawnText&)>;
// Sets the watcher (empty: none) and returns the previous one.
TextWatcher setTextWatcher(TextWatcher watcher);
// Whether a watcher is set, and telling it of a drawn text.
bool watchingTexts();
void tellDrawnText(const DrawnText& text);

}  // namespace Platform::draw2d
