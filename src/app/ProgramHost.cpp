#include "app/ProgramHost.h"

#include <utility>

#include "core/EventService.h"
#include "edit/EditService.h"
#include "edit/ReadSection.h"
#include "edit/Scene.h"
#include "effect/EffectBase.h"
#include "media/figure/FigureData.h"
#include "media/figure/FigureList.h"
#include "media/gpu/Direct2DService.h"
#include "media/gpu/RenderBuffer.h"
#include "media/gpu/ResourceService.h"
#include "platform/window/Pointer.h"
#include "platform/window/SystemMetrics.h"
#include "platform/window/TopLevel.h"
#include "plugin/InputService.h"
#include "render/MoviePlayer.h"
#include "render/RenderService.h"
#include "render/RenderVideoWorker.h"
#include "ui/dialogs/DialogItemNumber.h"
#include "ui/dialogs/DialogTemplate.h"
#include "ui/dialogs/EditServiceDialogs.h"
#include "ui/dialogs/ShowError.h"
#include "ui/framework/FooterBar.h"
#include "ui/framework/ToolTips.h"
#include "ui/framework/WindowService.h"
#include "ui/panels/EditComponent.h"
#include "ui/panels/EditLayerObjectControl.h"
#include "ui/panels/PreviewEditComponent.h"
#include "ui/settings/EffectTimeSettingComponent.h"
#include "ui/settings/SettingComponent.h"

namespace App {

namespace {

using Edit::EditCommand::ViewSwitch;

// Where the display switches of the edit commands are kept: the video
// render worker's "Render.video" settings.
int32_t& switchField(Render::RenderVideoWorker& video, ViewSwitch which) {
    switch (which) {
    case ViewSwitch::CameraGrid: return video.cameraGrid;
    case ViewSwitch::CameraFreeView: return video.cameraFreeView;
    default: return video.visibleClippingObject;
    }
}

}  // namespace

ProgramHost& ProgramHost::instance() {
    static ProgramHost host;
    return host;
}

ProgramHost::ProgramHost() { renewDialogs(); }

void ProgramHost::renewDialogs() {
    dialogs_ = std::make_shared<Dialog::EditServiceDialogs>();
    // Loading and saving show their text in the footer bar's progress place.
    dialogs_->footerText = [](const std::wstring& text) {
        Window::WindowService* windows = Window::WindowService::get();
        if (windows && windows->footer) windows->footer->setProgress(text, nullptr, 0.0f);
    };
}

ProgramHost::~ProgramHost() = default;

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

Edit::EditDialogs* ProgramHost::dialogs() { return dialogs_.get(); }

Edit::KeyHoldRouter* ProgramHost::keyHoldRouter() {
    const Component::EditComponent* timeline = Component::EditComponent::get();
    return timeline ? timeline->keyHoldRouter().get() : nullptr;
}

std::shared_ptr<Media::ImageBuffer> ProgramHost::readFrameImage(Media::RenderBuffer& buffer, int32_t format) {
    return buffer.createImageBuffer(format, true);
}

// The one-number question of the movement settings, in a dialog of one field.
bool ProgramHost::inputNumber(const std::wstring& title, const std::wstring& label, double& value, double minimum,
                              double maximum) {
    Dialog::DialogTemplate dialog(title.c_str());
    const Dialog::DialogItemNumber* item = dialog.addItem(label.c_str(), value, minimum, maximum);
    if (!dialog.create()) return false;
    value = item->value;
    return true;
}

// The time-control panel follows a movement change of the item it shows.
void ProgramHost::followTimeControl(const std::shared_ptr<Edit::Object>& object, Effect::EffectItemNumber& item) {
    if (auto* panel = Component::EffectTimeSettingComponent::get()) panel->followMovementChange(object, item);
}

std::optional<int32_t> ProgramHost::readViewSwitch(ViewSwitch which) {
    Render::RenderService* render = Render::RenderService::get();
    if (!render) return std::nullopt;
    return switchField(render->video(), which);
}

bool ProgramHost::storeViewSwitch(ViewSwitch which, int32_t value) {
    Render::RenderService* render = Render::RenderService::get();
    if (!render) return false;
    switchField(render->video(), which) = value;
    return true;
}

// A paste from the menu or a key lands under the pointer over the object area.
std::optional<Edit::EditCommand::PastePoint> ProgramHost::pointerPosition() {
    const Component::EditComponent* timeline = Component::EditComponent::get();
    if (!timeline || !timeline->objectArea) return std::nullopt;
    return timeline->objectArea->pastePoint();
}

// A scene's details show below the pointer until it moves on: the tip
// follows the cursor, so the next move or press takes it down rather than
// leaving it over the rows below.
void ProgramHost::showInfoTip(const std::wstring& text) {
    Platform::window::Point at{};
    if (!Platform::window::getCursorPos(at)) return;
    at.y += Platform::window::getSystemMetrics(Platform::window::kSmCyCursor);
    Window::ToolTips::show(at, text.c_str(), -1);
}

// A key anchor clicked in the preview: the object settings panel shows its section.
void ProgramHost::showSection(const Edit::Object& /*object*/, int32_t frame) {
    if (Component::SettingComponent* panel = Component::SettingComponent::get()) panel->updateSection(frame);
}

// The preview's pictures, made on the UI thread with the panel; the anchor
// passes only hand them on. The panel lets no pass of its own outlive it.
const void* ProgramHost::clippingIcon(bool visible) {
    const Component::PreviewEditComponent* preview = Component::PreviewEditComponent::get();
    return preview != nullptr ? preview->clippingIcon(visible) : nullptr;
}

const void* ProgramHost::cameraIcon(int32_t kind) {
    const Component::PreviewEditComponent* preview = Component::PreviewEditComponent::get();
    return preview != nullptr ? preview->cameraIcon(kind) : nullptr;
}

// The model's questions in the warning box with OK and Cancel.
bool ProgramHost::askQuestion(const std::wstring& question) { return Dialog::showConfirm(question); }

// The installed font families, once the 2-D drawing service has read them.
void ProgramHost::fontFamilies(std::vector<std::wstring>& names, std::wstring& defaultName) {
    if (const Media::Direct2DService* d2d = Media::Direct2DService::get())
        d2d->fontManager.familyNames(names, defaultName);
}

// The names of the resource service's figure list in their order (the index
// projects store): the built-in figures, then the figure files.
void ProgramHost::figureNames(std::vector<std::wstring>& names) {
    const Resource::ResourceService* resources = Resource::ResourceService::get();
    if (!resources || !resources->figures) return;
    for (const Resource::FigureData& figure : resources->figures->figures) names.push_back(figure.name);
}

void ProgramHost::projectCleared() {
    if (Plugin::InputService* input = Plugin::InputService::get()) input->forgetGivenUp();
}

void ProgramHost::stopPlayback() {
    if (Render::RenderService* render = Render::RenderService::get()) render->player().stop();
}

}  // namespace App
