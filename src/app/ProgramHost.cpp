#include "app/ProgramHost.h"

#include <utility>

#include "core/EventService.h"
#include "edit/EditService.h"
#include "edit/ReadSection.h"
#include "edit/Scene.h"
#include "effect/EffectBase.h"
#include "ui/framework/WindowService.h"
#include "ui/panels/timeline/ObjectAliasSave.h"

namespace App {

ProgramHost& ProgramHost::instance() {
    static ProgramHost host;
    return host;
}

// The render workers' read scope: the project lock held shared, then the
// current scene, which changes only under the lock held exclusively.
std::unique_ptr<Edit::ReadSection> ProgramHost::openCurrentScene() {
    Edit::EditService* edit = Edit::EditService::instance();
    if (!edit) return nullptr;
    auto read = std::make_unique<Edit::ReadSection>(edit->lock(), nullptr, Event::EventService::get());
    read->scene = edit->currentScene();
    return read;
}

// Asked by the caches from a render thread, whose read scope holds the project lock.
std::shared_ptr<Edit::Scene> ProgramHost::findScene(int32_t id) {
    Edit::EditService* edit = Edit::EditService::instance();
    return edit && id != 0 ? edit->project().getScene(id) : nullptr;
}

void ProgramHost::registerWaitHandle(const Platform::os::WaitHandle& handle, std::function<void()> tick) {
    if (Window::WindowService* windows = Window::WindowService::get())
        windows->registerWaitHandle(handle, std::move(tick));
}

void ProgramHost::unregisterWaitHandle(const Platform::os::WaitHandle& handle) {
    if (Window::WindowService* windows = Window::WindowService::get()) windows->unregisterWaitHandle(handle);
}

const Window::Host& ProgramHost::panels() {
    if (panelsFilled_) return panels_;
    panelsFilled_ = true;
    // The first block saves the whole object (without its frames, as it is not
    // saved from the timeline); any other block its own effect.
    panels_.saveAlias = [](const std::shared_ptr<Edit::Object>& object,
                           const std::shared_ptr<Effect::EffectBase>& effect) {
        if (!object) return;
        if (effect)
            (void)Component::saveEffectAlias(object, *effect);
        else
            (void)Component::saveObjectAlias(object, false);
    };
    return panels_;
}

}  // namespace App
