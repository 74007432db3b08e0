/*
 * Holds one colour as RGB and as HSV and keeps it in step with a colour item of an object in the
 * scene. Choices made in the panel enter through setColor or setHsv, and applyColor then stores
 * them in the item. Edit notices arrive in followEdit, which reads the item again or binds another
 * one. target holds the binding; while it is empty the panel still works, but stores nothing. A
 * drag's steps go between beginUndoRecord and endUndoRecord or cancelUndoRecord, so that they form
 * one record.
 */
#include "ui/settings/EffectColorSettingComponent.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/EventService.h"
#include "core/Log.h"
#include "core/SettingService.h"
#include "core/TextConvert.h"
#include "core/TranslateService.h"
#include "edit/EditGesture.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UndoService.h"
#include "edit/UpdateSection.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemColor.h"
#include "media/gpu/ResourceService.h"
#include "media/gpu/TextFormat.h"
#include "platform/window/Menu.h"
#include "platform/window/SystemMetrics.h"
#include "platform/window/TopLevel.h"
#include "ui/dialogs/DialogItemInteger.h"
#include "ui/dialogs/DialogTemplate.h"
#include "ui/framework/BaseMenu.h"
#include "ui/framework/PopupMenu.h"
#include "ui/framework/StyleMetrics.h"
#include "ui/framework/ToolTips.h"
#include "ui/framework/WindowMouseService.h"
#include "ui/framework/WindowService.h"
#include "ui/settings/EffectColorCircleControl.h"
#include "ui/settings/EffectColorInputHSVControl.h"
#include "ui/settings/EffectColorInputRGBControl.h"
#include "ui/settings/EffectColorPaletteControl.h"
#include "ui/settings/EffectColorPreviewControl.h"
#include "ui/settings/EffectColorSettingHeader.h"

namespace Component {

namespace {

const std::wstring kTitle = L"色設定";

// Maps 0 to 255 onto 0 to 1, so 51 becomes 0.2. The last component is fixed at 1.
Media::ColorRgba fromBytes(uint8_t r, uint8_t g, uint8_t b) {
    return {float(r) / 255, float(g) / 255, float(b) / 255, 1};
}

// A tip below the pointer for three seconds.
void tipAtCursor(const wchar_t* text) {
    Platform::window::Point at{};
    if (!Platform::window::getCursorPos(at)) return;
    at.y += Platform::window::getSystemMetrics(Platform::window::kSmCyCursor);
    Window::ToolTips::show(at, Translate::translated(Translate::TranslateService::Table::Message, text), 3000);
}

// No edit service, no scene and no focused object all give null, so callers have one case to test.
std::shared_ptr<Edit::Object> focusedObject() {
    const Edit::EditService* edit = Edit::EditService::instance();
    return edit != nullptr && edit->currentScene() ? edit->currentScene()->focusObject : nullptr;
}

}  // namespace

EffectColorSettingComponent::EffectColorSettingComponent()
    : WindowClientRenderTarget(&kTitle, "setting.color", {0.8f, 0.7f, 1.0f, 1.0f, Window::WindowClient::Right, false}),
      marginWidth(Window::SettingItemMarginWidth),
      itemHeight(Window::SettingItemHeight),
      settings_("Window.setting.color"),
      circleAngle_(settings_, "ColorCircleAngle", &circleAngle, 60),
      selectPalette_(settings_, "SelectPalette", &selectPalette, L""),
      container_(200, &clientRect, &clientRect),
      self_(std::make_shared<EffectColorSettingComponent*>(this)) {
    // The defaults go in first, so they hold when there is no settings file; the circle's angle is
    // then 60.
    for (System::Config::Parameter* parameter : settings_.parameters()) parameter->reset();
    if (System::IniFile* ini = Setting::SettingService::mainSettings()) {
        settings_.load(*ini);
        binding_ = std::make_unique<System::Config::ParameterBinding>(settings_, ini);
    }
    acceptContextMenu = true;
    header_ = std::make_unique<EffectColorSettingHeader>(container_, *this, itemHeight);
    header_->title.text = Translate::translated(Translate::TranslateService::Table::Menu, kTitle.c_str());
    margin_ = std::make_unique<Control::RectControl>(container_, 0, itemHeight, 0, marginWidth);
    margin_->brush = Window::StyleBrushList::Background;
    service->unregisterMouse(margin_.get());
    preview_ = std::make_unique<EffectColorPreviewControl>(container_, *this);
    rgb_ = std::make_unique<EffectColorInputRGBControl>(container_, *this);
    circle_ = std::make_unique<EffectColorCircleControl>(container_, *this);
    hsv_ = std::make_unique<EffectColorInputHSVControl>(container_, *this);
    palette_ = std::make_unique<EffectColorPaletteControl>(container_, *this);

    if (Event::EventService* events = Event::EventService::get()) {
        // The listener is not removed when the panel goes, so it must not hold a plain pointer to
        // it. It holds a weak pointer to a shared cell, and alive gives null once the cell is gone
        // or the destructor has cleared it.
        const std::weak_ptr<EffectColorSettingComponent*> weak = self_;
        auto alive = [weak]() -> EffectColorSettingComponent* {
            const auto self = weak.lock();
            return self ? *self : nullptr;
        };
        events->editListeners.add([alive](Edit::Refresh kinds, const Edit::UpdateSection& scope) {
            if (EffectColorSettingComponent* self = alive()) self->followEdit(kinds, scope);
        });
    }
    // This needs the loaded name and the finished palette control, so it comes late. The argument
    // is the very string setPalette overwrites, which works because setPalette does not read it
    // after that assignment.
    palette_->setPalette(selectPalette);
    container_.updateChildLayout();
}

EffectColorSettingComponent::~EffectColorSettingComponent() {
    *self_ = nullptr;
    // The cell is cleared before this commit, so an edit notice raised by it no longer reaches the
    // panel.
    gesture_.commit();
    // A screen pick still waiting would keep pointing at the header, which is destroyed with the
    // panel.
    if (Window::WindowMouseService* router = Window::WindowMouseService::get();
        router != nullptr && router->colorPickTarget == header_.get())
        router->colorPickTarget = nullptr;
}

void EffectColorSettingComponent::followEdit(Edit::Refresh kinds, const Edit::UpdateSection& scope) {
    using Edit::Refresh;
    if (any(kinds, Refresh::ColourPanel)) updateColor();
    if (any(kinds, Refresh::Scene)) setFocusObject(focusedObject());
    // Focus is handled last, so a notice of both kinds ends on the object the scope names and not
    // on the one read from the scene.
    if (any(kinds, Refresh::Focus)) setFocusObject(scope.focusObject());
}

// ---- colours

float EffectColorSettingComponent::contrastGrey(const Media::ColorRgba& c) {
    // Weighs the channels into one brightness and moves 0.66 towards the other side. Black gives
    // 0.66 and white 0.34; a brightness of 0.5 would give -0.16 and is raised to 0.2.
    const float l = 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
    return std::clamp(l < 0.5f ? l + 0.66f : l - 0.66f, 0.2f, 0.8f);
}

bool EffectColorSettingComponent::equalBytes(const Media::ColorRgba& a, const Media::ColorRgba& b) {
    // Compares at the precision a colour item stores. The fourth component is not looked at.
    const Media::ColorBytes x = Media::rgbToBytes(a.r, a.g, a.b), y = Media::rgbToBytes(b.r, b.g, b.b);
    return x.r == y.r && x.g == y.g && x.b == y.b;
}

void EffectColorSettingComponent::setColor(const Media::ColorRgba& c) {
    // The same bytes count as no change. Without this test, reading back a colour just stored
    // would replace the finer hue, saturation and value from setHsv with rounded ones.
    if (equalBytes(c, color)) return;
    color = c;
    const Media::ColorHsv hsv = Media::rgbToHsv(c.r, c.g, c.b);
    value = hsv.v;
    // Black has neither hue nor saturation and a grey has no hue, so the earlier numbers are kept.
    // Going from pure blue to black changes only the value, and the hue stays at 240.
    if (hsv.v > 0) {
        saturation = hsv.s;
        if (hsv.s > 0) hue = hsv.h;
    }
}

// Takes the three numbers as given and derives the colour from them, so a hue chosen at zero
// saturation is kept. Like setColor, it neither stores nor repaints.
void EffectColorSettingComponent::setHsv(float h, float s, float v) {
    hue = h;
    saturation = s;
    value = v;
    color = Media::hsvToRgb({hue, saturation, value});
}

Effect::EffectItemColor* EffectColorSettingComponent::colorItem() const {
    return target.item != nullptr ? target.item->to<Effect::EffectItemColor>() : nullptr;
}

void EffectColorSettingComponent::updateColor() {
    // Without a bound item the present colour stays, and only the controls are refreshed from it.
    if (const Effect::EffectItemColor* item = colorItem()) setColor(fromBytes(item->red, item->green, item->blue));
    rgb_->updateValue();
    hsv_->updateValue();
    redrawColor();
}

void EffectColorSettingComponent::applyColor() {
    Effect::EffectItemColor* item = colorItem();
    Edit::EditService* edit = Edit::EditService::instance();
    // With no item to store into, the panel only brings its own controls up to date.
    if (item == nullptr || edit == nullptr) {
        rgb_->updateValue();
        hsv_->updateValue();
        redrawColor();
        return;
    }
    // The undo callback gets its own hold on the effect and does not depend on target, which an
    // edit notice can clear or bind anew.
    const std::shared_ptr<Effect::EffectBase> effect = target.effect;
    const auto store = [&](Edit::UpdateSection&) {
        const Media::ColorBytes bytes = Media::rgbToBytes(color.r, color.g, color.b);
        item->red = bytes.r;
        item->green = bytes.g;
        item->blue = bytes.b;
        // The flag is cleared together with the bytes, as the item now carries a chosen colour.
        item->unset = 0;
    };
    // A step of an open record (a drag's, the swap's) or an undo step of its own.
    if (const Undo::UndoService* undo = Undo::UndoService::get(); undo != nullptr && undo->recording) {
        // The undo data was registered when the record was opened, so only the store is handed
        // over here.
        gesture_.setChangedObject(target.object);
        gesture_.step(store);
        return;
    }
    Edit::EditGesture::once(
        Edit::Refresh::EffectValues, target.object,
        [&](Undo::UndoService& undo) { undo.addEffectUndoUpdate(effect); }, store);
}

void EffectColorSettingComponent::beginUndoRecord() {
    // Without a binding no record is opened, and applyColor then takes its path without an item.
    if (target.empty()) return;
    gesture_.setChangedObject(target.object);
    (void)gesture_.begin([this](Undo::UndoService& undo) { undo.addEffectUndoUpdate(target.effect); });
}

void EffectColorSettingComponent::endUndoRecord() { gesture_.commit(); }

void EffectColorSettingComponent::cancelUndoRecord() {
    if (!gesture_.isOpen()) return;
    // The item has to be restored first, because updateColor reads the panel's colour back from
    // it.
    gesture_.rollback();
    updateColor();
}

void EffectColorSettingComponent::swapOldColor() {
    if (equalBytes(oldColor, color)) return;
    // One undo step takes back both colours.
    Edit::EditGesture swap(Edit::Refresh::EffectValues);
    if (!target.empty())
        (void)swap.begin([this](Undo::UndoService& undo) {
            // Both the panel's colours and the effect are registered before either changes. The
            // applyColor call below then finds the record open and stores as a step of it.
            undo.addColorSettingUndoUpdate(*this);
            undo.addEffectUndoUpdate(target.effect);
        });
    const Media::ColorRgba o = oldColor;
    oldColor = color;
    setColor(o);
    applyColor();
    swap.commit();
}

void EffectColorSettingComponent::redrawColor() {
    preview_->invalidate();
    circle_->invalidate();
    rgb_->invalidate();
    hsv_->invalidate();
}

// ---- the bound item

void EffectColorSettingComponent::setFocusObject(const std::shared_ptr<Edit::Object>& object) {
    // Only the object's first effect is searched, and its first colour item is bound. The test for
    // a shown panel matters because setTarget opens a hidden one, so without it a mere change of
    // focus would bring the panel up.
    if (shown() && object && !object->effects.empty()) {
        for (Effect::EffectItem* item : object->effects.front()->items)
            if (Effect::EffectItemColor::hasType(item->type)) {
                setTarget(object, item->to<Effect::EffectItemColor>());
                updateTitle();
                return;
            }
    }
    // Only the binding and the title go; the colour stays in the panel for further use.
    if (!target.empty()) {
        target.clear();
        updateTitle();
    }
}

void EffectColorSettingComponent::setTarget(const std::shared_ptr<Edit::Object>& object, Effect::EffectItemColor* item) {
    if (!object || item == nullptr) return;
    std::shared_ptr<Effect::EffectBase> holder;
    // The item arrives as a bare pointer, so the effect that contains it is searched for here. An
    // item found in none of the object's effects is refused, and the old binding stays.
    for (const auto& effect : object->effects)
        if (std::find(effect->items.begin(), effect->items.end(), static_cast<Effect::EffectItem*>(item)) !=
            effect->items.end()) {
            holder = effect;
            break;
        }
    if (!holder) return;
    if (target.object != object || target.effect != holder || target.item != item) {
        target.object = object;
        target.effect = holder;
        target.item = item;
    }
    // The item's colour becomes both the old and the present colour. This happens even when the
    // same item is bound again, so the comparison starts afresh.
    oldColor = fromBytes(item->red, item->green, item->blue);
    setColor(oldColor);
    updateTitle();
    rgb_->updateValue();
    hsv_->updateValue();
    redrawColor();
    // Giving a hidden panel a target opens it. Room is made before it is shown, and the layout
    // follows once it counts as shown.
    if (!shown()) {
        if (windowService != nullptr) windowService->makeRoomForClient(*this);
        show(true);
        if (windowService != nullptr) windowService->updateLayout();
    }
}

void EffectColorSettingComponent::updateTitle() {
    Control::TextControl& title = header_->title;
    // The label in the normal text colour tells that an item is bound; otherwise the panel's own
    // name appears dimmed. This also removes the prompt that startScreenPick puts in the title.
    if (!target.empty()) {
        title.text = target.getLabel();
        title.textBrush = Window::StyleBrushList::Text;
    } else {
        title.text = Translate::translated(Translate::TranslateService::Table::Menu, kTitle.c_str());
        title.textBrush = Window::StyleBrushList::TextDisable;
    }
    System::Log::verbose("Component::EffectColorSettingComponent", "colour panel title [%s]",
                         System::wideToUtf8(title.text).c_str());
    header_->invalidate();
}

void EffectColorSettingComponent::showTargetMenu() {
    const std::shared_ptr<Edit::Object> object = focusedObject();
    if (!object) {
        tipAtCursor(L"設定対象のオブジェクトをフォーカスすると表示されます");
        return;
    }
    // Unlike setFocusObject, this gathers the colour items of all the object's effects, so the
    // later ones can be reached as well.
    std::vector<EffectItemRef> refs;
    for (const auto& effect : object->effects)
        for (Effect::EffectItem* item : effect->items)
            if (Effect::EffectItemColor::hasType(item->type)) refs.push_back({object, effect, item});
    if (refs.empty()) {
        tipAtCursor(L"色の設定対象項目がありません");
        return;
    }
    Window::PopupMenu menu;
    for (const EffectItemRef& ref : refs) {
        // The handler copies ref, since refs ends with this function. setTarget searches the
        // object again before it binds.
        const Window::BaseMenu::Item entry = menu.insertItem(ref.getLabel(), [this, ref] {
            setTarget(ref.object, ref.item->to<Effect::EffectItemColor>());
            updateTitle();
        });
        entry.setRadioCheck();
        if (ref.item == target.item)
            Platform::window::checkMenuItem(entry.menu, static_cast<uint32_t>(entry.id), true);
    }
    menu.show();
}

void EffectColorSettingComponent::startScreenPick() {
    Window::WindowMouseService* router = Window::WindowMouseService::get();
    if (router == nullptr) return;
    // The title serves as the prompt until pickedColor calls updateTitle.
    header_->title.text = Translate::translated(Translate::TranslateService::Table::Message, L"マウスクリックで色を取得");
    header_->title.textBrush = Window::StyleBrushList::Text;
    header_->invalidate();
    router->beginColorPick(header_.get());
}

void EffectColorSettingComponent::pickedColor(const uint8_t* rgb) {
    updateTitle();
    // Null means the pick brought no colour. The title is put back before this test, so the prompt
    // goes in that case too.
    if (rgb == nullptr) return;
    setColor(fromBytes(rgb[0], rgb[1], rgb[2]));
    applyColor();
}

void EffectColorSettingComponent::editCircleAngle() {
    Dialog::DialogTemplate dialog(L"カラーサークルの基準角度");
    const Dialog::DialogItemInteger* field = dialog.addInteger(L"基準角度", circleAngle, 0, 360);
    if (!dialog.create()) return;
    circleAngle = field->value;
    // No hue from 0 to 360 equals -1, so the circle cannot take its cached state for current after
    // the angle has changed.
    circle_->cachedHue = -1;
    circle_->invalidate();
}

// ---- window

void EffectColorSettingComponent::addClientMenu(Window::BaseMenu& menu) {
    {
        // The inner block ends the submenu object before the base class adds its own entries.
        Window::BaseMenu options(menu, L"オプション");
        options.insertItem(L"カラーサークルの基準角度", [this] { editCircleAngle(); });
    }
    WindowClientRenderTarget::addClientMenu(menu);
}

void EffectColorSettingComponent::procMove() {
    WindowClientRenderTarget::procMove();
    const int32_t M = marginWidth, Hi = itemHeight, W = clientRect.w, Ht = clientRect.h, R = rgb_->rowPitch;
    // T is where the upper row starts and P the side of the preview, as high as the three slider
    // rows. With a header of 20, a margin of 4 and a pitch of 22, T is 28 and P is 68.
    const int32_t T = Hi + 2 * M, P = 3 * R + 2;
    // The width each slider group gets when both stand beside the preview: for W = 400, M = 4 and
    // P = 68 it is (400 - 12 - 68) / 2 = 160.
    const int32_t A = std::max((W - 3 * M - P) / 2, 1);
    int32_t textWidth = 0;
    if (Resource::ResourceService* resources = Resource::ResourceService::get();
        resources != nullptr && Resource::ResourceService::kControl < resources->textFormats.size() &&
        resources->textFormats[Resource::ResourceService::kControl]) {
        Resource::TextLayout layout;
        // A sample text measures the room a number needs. Without a text format the width counts
        // as 0.
        layout.create(*resources->textFormats[Resource::ResourceService::kControl], L"-999.0", 6);
        textWidth = static_cast<int32_t>(std::ceil(layout.getSize().width));
    }
    // The least width at which a slider group is usable; if A falls below it, the HSV rows give
    // way.
    const int32_t N = Hi + rgb_->rowHeight + textWidth;
    const int32_t K = T + P + M + M / 2;
    // One side length for both the circle and the palette, limited by the height left and by half
    // the width. With Ht = 260, W = 400, M = 4 and K = 102 it is the smaller of 156 and 196, so
    // 156.
    const int32_t Z = std::max(std::min(Ht - M / 2 - K, (W - 2 * M) / 2), 1);
    const auto place = [](Window::WindowControl& c, int32_t x, int32_t y, int32_t w, int32_t h) {
        c.layoutX = x, c.layoutY = y, c.layoutW = w, c.layoutH = h;
    };
    place(*preview_, M, T, P, P);
    if (A >= N) {
        place(*rgb_, M + P, T, A, P);
        // The negative x counts from the right edge: a group of width A then ends one margin short
        // of it.
        place(*hsv_, -(M + A), T, A, P);
        hsv_->visible = true;
    } else {
        place(*rgb_, M + P, T, -M, P);
        place(*hsv_, -1, -1, -1, -1);
        // procPaint paints the children by hand and goes by this flag.
        hsv_->visible = false;
    }
    place(*circle_, M / 2, K, Z, Z);
    place(*palette_, M / 2 + M + Z, K, Z, Z);
    container_.updateChildLayout();
}

void EffectColorSettingComponent::procPaint() {
    if (!shown() || Media::RenderTarget::target == nullptr) return;
    const DrawScope scope(*this, clientRect.x, clientRect.y, clientRect.x + clientRect.w, clientRect.y + clientRect.h,
                          true);
    // The grouping colour is translucent: the background goes under it.
    fillRectangle(0, 0, clientRect.w, clientRect.h, windowService->brushes.get(Window::StyleBrushList::Background));
    fillRectangle(0, 0, clientRect.w, clientRect.h, windowService->brushes.get(Window::StyleBrushList::Grouping));
    // The children follow the two ground layers, which would otherwise cover them.
    header_->procPaint();
    margin_->procPaint();
    preview_->procPaint();
    rgb_->procPaint();
    circle_->procPaint();
    if (hsv_->visible) hsv_->procPaint();
    palette_->procPaint();
    logPlaces();
}

void EffectColorSettingComponent::logPlaces() {
    // Where the circle, the palette, the header and its palette button sit on
    // the screen, for whoever watches the log; once per place.
    if (windowService == nullptr || windowService->window == nullptr) return;
    static constexpr const char* kNames[] = {"colour circle", "colour palette", "colour header",
                                             "colour palette button"};
    const Window::MouseRect* rects[] = {&circle_->fullRect, &palette_->fullRect, &header_->visibleRect,
                                        &header_->paletteButton.visibleRect};
    // Four numbers for each of the four rectangles; the palette's stand at 4 to 7.
    std::array<int32_t, 16> now{};
    for (size_t i = 0; i < 4; ++i) {
        // Only the corner needs converting, since width and height are the same on the screen.
        Platform::window::Point corner{rects[i]->x, rects[i]->y};
        (void)Platform::window::clientToScreen(windowService->window, corner);
        now[4 * i] = corner.x, now[4 * i + 1] = corner.y, now[4 * i + 2] = rects[i]->w, now[4 * i + 3] = rects[i]->h;
    }
    if (now == loggedPlaces_) return;
    loggedPlaces_ = now;
    for (size_t i = 0; i < 4; ++i)
        System::Log::verbose("Component::EffectColorSettingComponent", "%s at %d,%d %dx%d on the screen", kNames[i],
                             now[4 * i], now[4 * i + 1], now[4 * i + 2], now[4 * i + 3]);
}

}  // namespace Component
