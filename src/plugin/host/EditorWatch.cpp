/*
 * A detached thread sleeps until the command pipe hangs up, then ends the process if a command is
 * being served. If the host is idle, it waits for the next command or for ending(), whichever
 * comes first.
 */
#include "plugin/host/EditorWatch.h"

#include <cstdlib>
#include <thread>

#include "platform/os/Pipe.h"

namespace Plugin::Host {

EditorWatch::EditorWatch(int commandFd) : state_(std::make_shared<State>()) {
    std::thread([state = state_, commandFd] {
        if (Platform::failed(Platform::os::waitHangUp(commandFd))) return;
        std::unique_lock lock(state->mutex);
        state->changed.wait(lock, [&] { return state->busy || state->ending; });
        // _Exit runs no destructors or exit handlers, which could wait on the stuck call.
        if (!state->ending) std::_Exit(0);
    }).detach();
}

void EditorWatch::setBusy(bool busy) {
    {
        const std::lock_guard lock(state_->mutex);
        state_->busy = busy;
    }
    state_->changed.notify_all();
}

void EditorWatch::ending() {
    {
        const std::lock_guard lock(state_->mutex);
        state_->ending = true;
    }
    state_->changed.notify_all();
}

EditorWatch::Command::Command(EditorWatch& watch) : watch_(watch) { watch_.setBusy(true); }

EditorWatch::Command::~Command() { watch_.setBusy(false); }

}  // namespace Plugin::Host
