/*
 * Runs the docked panel around one large text editor and decides which text it edits. Edit events
 * arrive in followEdit, which has the editor reread its text and hands the focused object to
 * focusChanged; that binds it when the panel is shown, or may open the panel when it is hidden.
 * findTextItem settles what counts as a text object. The editor holds the binding and writes the
 * edits, while this class looks after layout, painting and the panel's option.
 */
#include "ui/settings/EffectTextSettingComponent.h"

#include <array>
#include <cmath>

#include "core/EventService.h"
#include "core/Log.h"
#include "core/SettingService.h"
#include "edit/EditGesture.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemText.h"
#include "effects/TextInput.h"
#include "platform/window/Menu.h"
#include "platform/window/TopLevel.h"
#include "ui/framework/BaseMenu.h"
#include "ui/framework/StyleMetrics.h"
#include "ui/framework/WindowService.h"

namespace Component {

namespace {

const std::wstring kTitle = L"テキスト編集";
constexpr int32_t kInset = 8;

std::shared_ptr<Edit::Object> focusedObject() {
    const Edit::EditService* edit = Edit::EditService::instance();
    return edit != nullptr && edit->currentScene() ? edit->currentScene()->focusObject : nullptr;
}

}  // namespace

EffectTextSettingComponent::EffectTextSettingComponent()
    : WindowClientRenderTarget(&kTitle, "setting.text", {0.5f, 0.7f, 0.8f, 1.0f, Window::WindowClient::Bottom, false}),
      container_(199, &clientRect, &clientRect),
      settings_("Window.setting.text"),
      showWindowFocusTextObject_(settings_, "ShowWindowFocusTextObject", &showWindowFocusTextObject, 0),
      self_(std::make_shared<EffectTextSettingComponent*>(this)) {
    acceptContextMenu = true;
    // The parameters are reset before the ini file is loaded over them, so they have defined
    // values even without a settings file.
    for (System::Config::Parameter* parameter : settings_.parameters()) parameter->reset();
    if (System::IniFile* ini = Setting::SettingService::mainSettings()) {
        settings_.load(*ini);
        binding_ = std::make_unique<System::Config::ParameterBinding>(settings_, ini);
    }
    const int32_t h = Window::SettingItemHeight;
    const int32_t bar = Window::ScrollBarSize;
    header_ = std::make_unique<EffectTextSettingHeader>(*this, container_, h);
    editArea_ = std::make_unique<Control::LayoutControl>(container_, kInset, h + kInset, -kInset, -kInset);
    editor_ = std::make_unique<EffectTextSettingControl>(*editArea_, 0, -bar);
    scrollBar_ = std::make_unique<Control::EditScrollBarControl>(*editArea_, -bar, 0, bar, 0);
    // Two lines per wheel step, with the line height rounded up first: 18.4 becomes 19 and gives a
    // step of 38. The editor has to exist by now, both for its line height and for bind.
    scrollBar_->wheelStep = 2 * static_cast<int32_t>(std::ceil(editor_->lineHeight()));
    scrollBar_->bind(*editor_);
    container_.updateChildLayout();

    if (Event::EventService* events = Event::EventService::get()) {
        // The destructor does not remove the listener, so it holds only a weak reference and asks
        // alive() on each event; an expired or cleared pointer turns the event into a no-op.
        const std::weak_ptr<EffectTextSettingComponent*> weak = self_;
        auto alive = [weak]() -> EffectTextSettingComponent* {
            const auto self = weak.lock();
            return self ? *self : nullptr;
        };
        events->editListeners.add([alive](Edit::Refresh kinds, const Edit::UpdateSection& scope) {
            if (EffectTextSettingComponent* self = alive()) self->followEdit(kinds, scope);
        });
    }
}

// Cleared before the members are destroyed, so a listener that can still lock self_ meanwhile
// finds null and not a half-destroyed panel.
EffectTextSettingComponent::~EffectTextSettingComponent() { *self_ = nullptr; }

// Only the first effect is looked at, and its first item of a text type wins. The effect comes
// back beside the raw item pointer so that the caller can hold it for as long as it uses the item.
// A null item means there is no text to edit.
EffectTextSettingComponent::Target EffectTextSettingComponent::findTextItem(
    const std::shared_ptr<Edit::Object>& object) {
    Target found;
    if (!object || object->effects.empty()) return found;
    const std::shared_ptr<Effect::EffectBase>& first = object->effects.front();
    // The built-in text source itself, not an effect that shares its name.
    if (dynamic_cast<Effect::TextInput*>(first.get()) == nullptr) return found;
    for (Effect::EffectItem* item : first->items) {
        if (item == nullptr || !Effect::EffectItemText::hasType(item->type)) continue;
        found.effect = first;
        found.item = static_cast<Effect::EffectItemText*>(item);
        break;
    }
    return found;
}

void EffectTextSettingComponent::focusChanged(const std::shared_ptr<Edit::Object>& object) {
    if (shown())
        followFocusObject(object);
    else if (showWindowFocusTextObject != 0)
        showForFocusObject(object);
}

void EffectTextSettingComponent::followFocusObject(const std::shared_ptr<Edit::Object>& object) {
    if (!shown()) return;
    // A null object, or one without a text item, ends up unbinding the editor.
    const Target target = findTextItem(object);
    bool changed = false;
    if (target.item != nullptr)
        changed = editor_->setTarget(object, target.effect, target.item);
    else
        changed = editor_->clearTarget();
    if (!changed) return;
    header_->setBound(editor_->bound());
}

// The object passed in only decides whether to open. The binding happens inside show(true), which
// follows the scene's own focus object.
void EffectTextSettingComponent::showForFocusObject(const std::shared_ptr<Edit::Object>& object) {
    if (shown() || !object || findTextItem(object).item == nullptr) return;
    if (windowService != nullptr) windowService->makeRoomForClient(*this);
    show(true);
    if (windowService != nullptr) windowService->updateLayout();
}

void EffectTextSettingComponent::followEdit(Edit::Refresh kinds, const Edit::UpdateSection& scope) {
    using Edit::Refresh;
    // The reread can unbind the editor by itself when the object or effect is gone, which is why
    // bound() is asked again afterwards.
    if (any(kinds, Refresh::TextPanel) && editor_->bound()) {
        editor_->refreshFromItem();
        if (!editor_->bound()) header_->setBound(false);
    }
    if (any(kinds, Refresh::Scene)) focusChanged(focusedObject());
    // When the edit carries both kinds this runs last, so the scope's focus object has the final
    // say.
    if (any(kinds, Refresh::Focus)) focusChanged(scope.focusObject());
}

void EffectTextSettingComponent::show(bool visible) {
    placement.hide = visible ? 0 : 1;
    updateRect(false);
    // shown() is asked again after updateRect instead of relying on the argument. A hidden panel
    // releases its target, so its editor keeps no object or effect alive.
    if (shown())
        followFocusObject(focusedObject());
    else
        editor_->clearTarget();
}

void EffectTextSettingComponent::addClientMenu(Window::BaseMenu& menu) {
    {
        // The inner block ends the submenu's life before the base class adds its own entries.
        Window::BaseMenu options(menu, L"オプション");
        const Window::BaseMenu::Item item =
            options.insertItem(L"テキストオブジェクトのフォーカス時にウィンドウを表示",
                               [this] { showWindowFocusTextObject = showWindowFocusTextObject != 0 ? 0 : 1; });
        if (showWindowFocusTextObject != 0)
            Platform::window::checkMenuItem(item.menu, static_cast<uint32_t>(item.id), true);
    }
    WindowClientRenderTarget::addClientMenu(menu);
}

void EffectTextSettingComponent::procPaint() {
    // target is the inherited drawing target here, not a Target from findTextItem.
    if (!shown() || target == nullptr) return;
    const DrawScope scope(*this, clientRect.x, clientRect.y, clientRect.x + clientRect.w, clientRect.y + clientRect.h,
                          true);
    if (windowService != nullptr)
        fillRectangle(0, 0, clientRect.w, clientRect.h, windowService->brushes.get(Window::StyleBrushList::Background));
    for (size_t i = 0; i < container_.children.size(); ++i) container_.children[i]->procPaint();
    logPlace();
}

void EffectTextSettingComponent::logPlace() {
    // Where the editor sits on the screen, for whoever watches the log; once per place.
    if (windowService == nullptr || windowService->window == nullptr) return;
    const Window::MouseRect& r = editor_->visibleRect;
    if (r.w <= 0 || r.h <= 0) return;
    Platform::window::Point corner{r.x, r.y};
    (void)Platform::window::clientToScreen(windowService->window, corner);
    const std::array<int32_t, 4> place{corner.x, corner.y, r.w, r.h};
    // This runs on every paint, so an unchanged place stops here. The all-zero start value cannot
    // match, because empty sizes have already returned.
    if (place == loggedPlace_) return;
    loggedPlace_ = place;
    System::Log::verbose("Component::EffectTextSettingComponent", "text editor at %d,%d %dx%d on the screen", place[0],
                         place[1], place[2], place[3]);
}

// The container lays its children out against clientRect, so the base class goes first; the
// editor's scroll is updated last, once the editor has its new size.
void EffectTextSettingComponent::procMove() {
    WindowClientRenderTarget::procMove();
    container_.updateChildLayout();
    editor_->updateScroll();
}

}  // namespace Component
