#include "platform/window/ModalLoop.h"

#include <glib-unix.h>
#include <glib.h>

#include <utility>

#include "platform/window/GtkRuntime.h"

namespace Platform::window {
namespace {

// UI thread only: the hook is installed and the loops run there.
ModalWait g_wait;
int g_depth = 0;
guint g_source = 0;

gboolean onSignalled(gint, GIOCondition, gpointer) {
    if (g_wait.handle.consumes && !os::tryAcquire(g_wait.handle)) return G_SOURCE_CONTINUE;
    // A copy: the callback may install another hook, or never return.
    const std::function<void()> callback = g_wait.callback;
    if (callback) callback();
    return G_SOURCE_CONTINUE;
}

void watch() {
    if (g_source == 0 && g_wait.callback && g_wait.handle.fd >= 0)
        g_source = g_unix_fd_add(g_wait.handle.fd, G_IO_IN, onSignalled, nullptr);
}

void unwatch() {
    if (g_source != 0) g_source_remove(std::exchange(g_source, 0u));
}

}  // namespace

ModalWait setModalWait(ModalWait wait) {
    const bool watching = g_source != 0;
    unwatch();
    std::swap(g_wait, wait);
    if (watching) watch();
    return wait;
}

ModalLoop::ModalLoop() {
    if (!gtk::onUiThread()) return;
    watching_ = true;
    if (g_depth++ == 0) watch();
}

ModalLoop::~ModalLoop() {
    if (!watching_) return;
    if (--g_depth == 0) unwatch();
}

}  // namespace Platform::window
