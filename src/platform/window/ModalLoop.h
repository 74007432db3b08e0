#pragma once
#include <functional>

#include "platform/os/Wait.h"

// What every modal loop of the layer watches besides its messages: the
// loops of message boxes, file dialogs, dialog windows and popup menus on the
// UI thread. The program's main loop waits on its own handles; a modal loop
// runs in its place until the question is answered, so a handle that must be
// served whatever is on screen (the request to end the program) is installed
// here as well.
namespace Platform::window {

struct ModalWait {
    os::WaitHandle handle;
    // Runs on the UI thread, inside the modal loop, each time the handle is
    // signalled there (a consuming handle is taken first).
    std::function<void()> callback;
};

// Installs the handle watched by every modal loop from its next pass on;
// one without a callback watches nothing. Returns the one installed before.
ModalWait setModalWait(ModalWait wait);

// The span of one modal loop (layer-internal): while the outermost one runs
// on the UI thread, the installed handle is watched by the thread's loop.
class ModalLoop {
public:
    ModalLoop();
    ~ModalLoop();
    ModalLoop(const ModalLoop&) = delete;
    ModalLoop& operator=(const ModalLoop&) = delete;

private:
    bool watching_ = false;
};

}  // namespace Platform::window
