#pragma once
#include <functional>
#include <string>

// What the program hooks into the window layer's input, installed at
// start-up by the layer above: a hook told before any modal question or popup
// takes the mouse and keyboard, and a hook that records the arrival of every
// key and button event. UI thread only.
namespace Platform::window {

// Told when a message box, a file dialog, a dialog window or a popup menu
// opens (shown or answered by a scripted hook alike), after the window
// holding the mouse capture has lost it: the program's input router ends the
// press, the drag and the hover it tracks, and hides its tip, so the press
// that opened the question leaves nothing behind. Returns the previous hook.
using ModalEntryHook = std::function<void()>;
ModalEntryHook setModalEntryHook(ModalEntryHook hook);
// What every modal entry of the layer does first.
void enterModal();

// Told of every key press and release, button press and release, wheel
// step and close request the display delivers to any window of the program,
// with one line naming it, before anything acts on it. Returns the previous
// hook.
using InputLogHook = std::function<void(const std::string& line)>;
InputLogHook setInputLogHook(InputLogHook hook);

}  // namespace Platform::window
