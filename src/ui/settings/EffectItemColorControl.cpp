/*
 * Shows a colour item and takes changes to it by two paths. Typed code runs through applyHexText
 * as steps of a gesture that beginAction opens and endEdit closes, and it reaches the twin effects
 * too. Presets and screen picks go through setColorBytes, a single commit on the shown item. The
 * picking flag spans startScreenPick and procPickColor, and updateValue reads it to choose between
 * the prompt and the decimal components.
 */
#include "ui/settings/EffectItemColorControl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/Log.h"
#include "core/TextConvert.h"
#include "core/TranslateService.h"
#include "edit/EditGesture.h"
#include "edit/EditService.h"
#include "edit/UndoService.h"
#include "edit/UpdateSection.h"
#include "effect/EffectBase.h"
#include "platform/draw2d/Brush.h"
#include "effect/PresetColorDefine.h"
#include "ui/framework/EffectListMenu.h"
#include "ui/framework/PopupMenu.h"
#include "ui/framework/StyleMetrics.h"
#include "platform/window/TopLevel.h"
#include "ui/framework/WindowMouseService.h"
#include "ui/framework/WindowService.h"
#include "ui/settings/EffectColorSettingComponent.h"
#include "ui/settings/ItemControlText.h"
#include "ui/settings/SettingPanelState.h"

namespace Component {

namespace {

// Returns 0 to 15 for a digit of either case and -1 for other characters, which lets parseCode
// test both halves of a pair by sign.
int hexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

// Six hexadecimal digits to three bytes; false for anything else.
bool parseCode(const std::wstring& text, EffectItemColorControl::Bytes& out) {
    if (text.size() != 6) return false;
    for (size_t i = 0; i < 3; ++i) {
        const int high = hexDigit(text[i * 2]), low = hexDigit(text[i * 2 + 1]);
        // A bad digit in a later pair leaves the earlier bytes already written, so out counts only
        // when the result is true.
        if (high < 0 || low < 0) return false;
        // For "ff8000" the pairs give 15 * 16 + 15 = 255, 8 * 16 + 0 = 128 and 0.
        out[i] = static_cast<uint8_t>(high * 16 + low);
    }
    return true;
}

std::wstring formatted(const wchar_t* format, int a, int b, int c) {
    // For byte values the longest text made here is "255,255,255", 11 characters and the
    // terminator, well within the 32.
    wchar_t text[32];
    std::swprintf(text, 32, format, a, b, c);
    return text;
}

// Rounds to the nearest byte and clamps: 0.5 gives 127.5 and so 128, while 1.2 gives 306 and is
// held at 255.
uint8_t toByte(float x) { return static_cast<uint8_t>(std::clamp(std::lround(x * 255.0f), 0L, 255L)); }

}  // namespace

EffectItemColorControl::EffectItemColorControl(Window::ControlContainer& parent, EffectSetting& owner,
                                               const std::shared_ptr<Effect::EffectBase>& edited,
                                               Effect::EffectItemColor& colour)
    : EffectItemControl(parent, owner, edited, colour, Window::SettingItemRowHeight),
      nameButton(frame, Window::SettingItemHeaderWidth, itemLabel(colour)),
      hexInput(frame, Window::SettingItemHeaderWidth + Window::SettingItemMarginWidth, 0,
               Window::SettingItemHeaderWidth, 0),
      pickButton(frame, 2 * Window::SettingItemHeaderWidth + 2, 0, Window::SettingItemHeight, 0,
                 Window::StyleBitmapList::Pipette),
      swatch(frame, 2 * Window::SettingItemHeaderWidth + 2 + Window::SettingItemHeight, 0, Window::SettingItemHeight,
             0),
      valueText(frame, 2 * Window::SettingItemHeaderWidth + 2 + 2 * Window::SettingItemHeight + Window::SettingItemMarginWidth,
                0, 0, 0, {}, Control::TextControl::LeftMiddle) {
    nameButton.clickAction = [this](Control::ButtonControl&) { showPresetMenu(); };
    // The icon binds the colour setting panel to this row.
    nameButton.setIcon(Window::StyleBitmapList::ColorWheel);
    nameButton.iconToolTipText = Translate::translated(Translate::TranslateService::Table::Message, L"色を編集");
    nameButton.iconAction = [this](Control::ButtonControl&) {
        if (EffectColorSettingComponent* panel = EffectColorSettingComponent::get()) panel->setTarget(object(), item);
    };
    // The pattern takes six letters or digits, or nothing at all; whether they are hexadecimal is
    // decided later by parseCode.
    hexInput.setPattern(L"^([0-9a-zA-Z]{6}|)$");
    hexInput.edit.setInputFilter(L"[0-9a-zA-Z]");
    // Only this variant can be empty, so only it needs a text for the empty entry.
    if (colour.type == Effect::EffectItem::kColorUnset)
        hexInput.placeholderText = Translate::translated(Translate::TranslateService::Table::Effect, L"未指定");
    hexInput.edit.setGroup(panel().focusChain());
    hexInput.beginAction = [this](Control::ButtonInputControl&) { beginGesture(true); };
    hexInput.changeAction = [this](Control::ButtonInputControl& input) { applyHexText(input.valueText); };
    hexInput.endAction = [this](Control::ButtonInputControl&) { endEdit(); };
    pickButton.toolTipText = Translate::translated(Translate::TranslateService::Table::Message, L"画面上から色を取得");
    pickButton.backgroundBrush = Window::StyleBrushList::Background;
    pickButton.clickAction = [this](Control::ButtonControl&) { startScreenPick(); };
    swatch.paintAction = [this](Control::RectControl& rect) { paintSwatch(rect); };
    updateValue();
}

EffectItemColorControl::~EffectItemColorControl() {
    if (picking) {
        // The pick ends with the row: the router forgets it.
        picking = false;
        // The router keeps a plain pointer to the row, which would dangle after this. It is
        // cleared only if it still names this row, so a pick begun by another row goes on.
        if (Window::WindowMouseService* router = Window::WindowMouseService::get();
            router != nullptr && router->colorPickTarget == this)
            router->colorPickTarget = nullptr;
    }
}

std::shared_ptr<EffectItemBaseControl> EffectItemColorControl::create(Effect::EffectItem& item,
                                                                      Window::ControlContainer& parent,
                                                                      EffectSetting& block,
                                                                      const std::shared_ptr<Effect::EffectBase>& effect) {
    auto* colour = item.to<Effect::EffectItemColor>();
    if (colour == nullptr) return nullptr;
    return std::make_shared<EffectItemColorControl>(parent, block, effect, *colour);
}

void EffectItemColorControl::updateValue() {
    // The padding to two digits keeps the code at six characters, as parseCode requires: 5, 128, 0
    // becomes "058000". An unset colour shows an empty entry.
    const std::wstring code =
        item->unset != 0 ? std::wstring() : formatted(L"%02x%02x%02x", item->red, item->green, item->blue);
    hexInput.valueText = code;
    hexInput.edit.setText(code);
    hexInput.face.invalidate();
    std::wstring shown;
    // While a pick is running the prompt takes the place of the components, even if the item has a
    // colour.
    if (picking)
        shown = Translate::translated(Translate::TranslateService::Table::Message, L"マウスクリックで色を取得");
    else if (item->unset == 0)
        shown = formatted(L"%d,%d,%d", item->red, item->green, item->blue);
    if (shown != valueText.text) {
        valueText.text = std::move(shown);
        valueText.invalidate();
    }
    swatch.invalidate();
}

void EffectItemColorControl::applyHexText(const std::wstring& text) {
    // Read before applyStep runs, so that it tells whether the call itself came from within a
    // gesture.
    const bool whole = !inGesture();
    applyStep(
        [this, &text](Edit::UpdateSection&) {
            Bytes bytes{};
            bool changed = false;
            // Empty text means "no colour" only for the unset variant. Any other text that is not
            // a full code, such as "ff80" halfway through typing, leaves the item as it was.
            if (item->type == Effect::EffectItem::kColorUnset && text.empty()) {
                item->red = item->green = item->blue = 0;
                item->unset = 1;
                changed = true;
            } else if (parseCode(text, bytes)) {
                item->red = bytes[0];
                item->green = bytes[1];
                item->blue = bytes[2];
                item->unset = 0;
                changed = true;
            }
            const auto twins = changed ? getTwinEffects() : std::vector<std::shared_ptr<Effect::EffectBase>>{};
            if (twins.empty()) return;
            const auto& own = effect()->items;
            // Twins are matched by the item's position first, then by type and name, because an
            // effect at the same place in the selection need not have the same items.
            const auto at = std::find(own.begin(), own.end(), static_cast<Effect::EffectItem*>(item)) - own.begin();
            for (const auto& twin : twins) {
                if (at >= static_cast<std::ptrdiff_t>(twin->items.size())) continue;
                Effect::EffectItem* other = twin->items[static_cast<size_t>(at)];
                if (other->type != item->type || other->name != item->name) continue;
                auto* colour = dynamic_cast<Effect::EffectItemColor*>(other);
                if (colour == nullptr) continue;
                colour->red = item->red;
                colour->green = item->green;
                colour->blue = item->blue;
                // The unset mark travels with the components; without it an emptied colour would
                // arrive at the twin as plain black.
                colour->unset = item->unset;
            }
            valueText.text =
                item->unset != 0 ? std::wstring() : formatted(L"%d,%d,%d", item->red, item->green, item->blue);
            valueText.invalidate();
            swatch.invalidate();
            if (EffectColorSettingComponent* panel = EffectColorSettingComponent::get()) panel->updateColor();
        },
        true, false);
    // A change outside typing is a whole edit of its own: the row shows what it stored.
    if (whole) updateValue();
}

void EffectItemColorControl::endEdit() {
    // Outside a gesture there is nothing to close, and the row is left as it is.
    if (!inGesture()) return;
    endGesture();
    // Puts the stored code back in the entry, so unfinished text like "12" does not stay there
    // after the edit ends.
    updateValue();
}

void EffectItemColorControl::setColorBytes(std::optional<Bytes> bytes) {
    commitWithoutEvent(*this, [this, bytes](Edit::UpdateSection& scope) {
        // Raised with or without bytes, so the colour panel is refreshed also after a pick that
        // brought no colour.
        Edit::raise(scope, Edit::Refresh::ColourPanel);
        if (bytes) {
            item->red = (*bytes)[0];
            item->green = (*bytes)[1];
            item->blue = (*bytes)[2];
            // Must be cleared along with storing the bytes, or updateValue and paintSwatch would
            // still treat the item as empty.
            item->unset = 0;
        }
        updateValue();
    });
}

void EffectItemColorControl::showPresetMenu() {
    Window::PopupMenu menu;
    Menu::addPresetColorMenu(menu, [this](const Effect::PresetColorDefine& preset) {
        // Presets hold their components as floats, so each is converted to a byte before it takes
        // the same path as a screen pick.
        setColorBytes(Bytes{toByte(preset.color.r), toByte(preset.color.g), toByte(preset.color.b)});
    });
    menu.show();
}

void EffectItemColorControl::startScreenPick() {
    Window::WindowMouseService* router = Window::WindowMouseService::get();
    // Without a router no click could be delivered, so the row does not enter the picking state
    // and the colour is kept.
    if (router == nullptr) return;
    // Set before the commit below, whose updateValue puts up the prompt only when this flag is on.
    picking = true;
    router->beginColorPick(this);
    commitWithoutEvent(*this, [this](Edit::UpdateSection& scope) {
        Edit::raise(scope, Edit::Refresh::ColourPanel);
        // A colour of the unset variant is emptied as the pick begins, so a pick that ends without
        // a colour leaves it unset. Other colours keep their value until a new one arrives.
        if (item->type == Effect::EffectItem::kColorUnset && item->unset == 0) {
            item->red = item->green = item->blue = 0;
            item->unset = 1;
        }
        updateValue();
    });
}

void EffectItemColorControl::procPickColor(const uint8_t* rgb) {
    // Cleared first, because setColorBytes calls updateValue, which would otherwise show the
    // prompt again.
    picking = false;
    // A null pointer means that no colour was taken; it becomes an empty optional, and the item's
    // components are not touched.
    setColorBytes(rgb != nullptr ? std::optional<Bytes>(Bytes{rgb[0], rgb[1], rgb[2]}) : std::nullopt);
}

// Weighs the components into a brightness from 0 to 1, then moves 0.66 away from it and clamps to
// 0.2 to 0.8. Black gives 0.66 and white 0.34; a brightness of 0.49 gives 1.15, held at 0.8, and
// 0.5 gives -0.16, held at 0.2.
float EffectItemColorControl::contrastGrey(uint8_t r, uint8_t g, uint8_t b) {
    const float l = (0.299f * r + 0.587f * g + 0.114f * b) / 255.0f;
    return std::clamp(l < 0.5f ? l + 0.66f : l - 0.66f, 0.2f, 0.8f);
}

void EffectItemColorControl::logButtonPlace() {
    const Window::WindowService* windows = Window::WindowService::get();
    const Window::MouseRect& icon = nameButton.iconRect;
    // An icon without a size has not been given a place yet, and without a window there is nothing
    // to convert its corner with.
    if (windows == nullptr || windows->window == nullptr || icon.w <= 0 || icon.h <= 0) return;
    Platform::window::Point corner{icon.x, icon.y};
    (void)Platform::window::clientToScreen(windows->window, corner);
    const std::array<int32_t, 4> place{corner.x, corner.y, icon.w, icon.h};
    // Painting is frequent, so a place is logged only when it differs from the last one. The
    // stored place starts as all zeros, which cannot match here because the width and height are
    // above zero.
    if (place == loggedButton_) return;
    loggedButton_ = place;
    System::Log::verbose("Component::EffectItemColorControl", "colour row [%s] window button at %d,%d %dx%d on the screen",
                         System::wideToUtf8(item->name).c_str(), place[0], place[1], place[2], place[3]);
}

void EffectItemColorControl::procPaint() {
    EffectItemControl::procPaint();
    // Checked at every paint, so an icon that moved is noticed at the next repaint of the row.
    logButtonPlace();
}

void EffectItemColorControl::paintSwatch(Control::RectControl& rect) {
    const int32_t w = rect.fullRect.w, h = rect.fullRect.h;
    if (item->unset != 0) {
        // An unset colour gets only a fixed grey frame and no fill, which tells it apart from
        // black.
        const Platform::draw2d::SolidColorBrush grey({0.66f, 0.66f, 0.66f, 1.0f});
        rect.drawRectangle(0, 0, w, h, grey, 1, nullptr);
        return;
    }
    const Platform::draw2d::SolidColorBrush fill(
        {item->red / 255.0f, item->green / 255.0f, item->blue / 255.0f, 1.0f});
    // The fill starts one pixel in from the corner, and the outline is drawn after it in a grey
    // chosen to stand out from the fill.
    rect.fillRectangle(1, 1, w - 1, h - 1, fill);
    const float v = contrastGrey(item->red, item->green, item->blue);
    const Platform::draw2d::SolidColorBrush outline({v, v, v, 1.0f});
    rect.drawRectangle(0, 0, w, h, outline, 1, nullptr);
}

}  // namespace Component
