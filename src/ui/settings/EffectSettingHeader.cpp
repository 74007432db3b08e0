/*
 * Builds, drives and paints the header row of one effect block. The constructor lays the
 * right-hand buttons out hidden, then setUp shows the ones the block's effect calls for and wires
 * their clicks: the checks go through Edit::EditCommand, while folding and switching act on the
 * block itself. updateName composes the title and records whether a script is stopped; procPaint
 * draws the row and then works out how much of the title was visible. The effect is reached
 * through the plain block pointer, so the block has to outlive its header.
 */
#include "ui/settings/EffectSettingHeader.h"

#include "core/TranslateService.h"
#include "edit/Object.h"
#include "edit/ObjectFlagCommands.h"
#include "effect/EffectBase.h"
#include "media/gpu/ResourceService.h"
#include "media/gpu/TextFormat.h"
#include "script/StoppedScripts.h"
#include "ui/controls/ControlInput.h"
#include "ui/framework/StyleMetrics.h"
#include "ui/framework/WindowMouseService.h"
#include "ui/settings/EffectSetting.h"
#include "ui/settings/SettingPanelState.h"

namespace Component {

namespace {

using Bitmaps = Window::StyleBitmapList;
using Effect::EffectBase;

// The fold button's triangles: right-pointing while folded, down-pointing while open.
constexpr float kFolded[] = {0.3f, 0.2f, 0.3f, 0.8f, 0.75f, 0.5f};
constexpr float kOpen[] = {0.2f, 0.3f, 0.8f, 0.3f, 0.5f, 0.75f};
const Control::IconGlyph kFoldedGlyph{kFolded, nullptr, {}};
const Control::IconGlyph kOpenGlyph{kOpen, nullptr, {}};

std::wstring effectName(const EffectBase& effect) {
    return Translate::translated(Translate::TranslateService::Table::Effect, effect.name);
}

}  // namespace

EffectSettingHeader::EffectSettingHeader(Window::WindowControl& parent, EffectSetting& owner)
    : WindowControlRenderTarget(parent, 0, 2, 0, 0),
      block(&owner),
      buttonSize(Window::SettingItemHeight),
      children(priority + 1, &visibleRect, &fullRect),
      row(children, 0, 0, 0, buttonSize),
      foldButton(row, 0, 0, buttonSize, 0, kOpenGlyph, false),
      name(row, buttonSize, 0, 0, 0, L"", Control::TextControl::LeftEllipsis),
      buttonFrame(children, 0, 4, 0, -2),
      enableCheck(buttonFrame, 0, 0, 0, 0),
      lockCheck(buttonFrame, 0, 0, 0, 0, Bitmaps::Lock, Bitmaps::Unlock),
      clippingCheck(buttonFrame, 0, 0, 0, 0, Bitmaps::Clip, Bitmaps::ClipOff),
      cameraCheck(buttonFrame, 0, 0, 0, 0, Bitmaps::CameraOn, Bitmaps::CameraOff),
      switchButton(buttonFrame, 0, 0, 0, 0, Bitmaps::Refresh) {
    // Neither of these takes the mouse itself, so a press on the name or the empty row reaches the
    // header's procLButtonDown and can start the drag.
    service->unregisterMouse(&row);
    service->unregisterMouse(&name);
    for (Window::WindowControl* button : {static_cast<Window::WindowControl*>(&enableCheck),
                                          static_cast<Window::WindowControl*>(&lockCheck),
                                          static_cast<Window::WindowControl*>(&clippingCheck),
                                          static_cast<Window::WindowControl*>(&cameraCheck),
                                          static_cast<Window::WindowControl*>(&switchButton)}) {
        button->visible = false;
        button->layoutX = button->layoutY = button->layoutW = button->layoutH = -1;
    }
    setUp();
}

EffectSettingHeader::~EffectSettingHeader() = default;

// Slots fill from the right edge inwards, so the order of calls in setUp is the order on screen
// from right to left. With a buttonSize of 30 the third call sees buttonCount 2 and gets layoutX
// -90 and layoutW 24; the name's layoutW becomes -90 as well, which keeps it clear of the buttons.
// buttonCount only grows, so placing a button twice would use up two slots.
void EffectSettingHeader::placeButton(Window::WindowControl& button) {
    const int32_t a = buttonSize;
    button.visible = true;
    button.layoutX = -a * (buttonCount + 1);
    button.layoutY = 0;
    button.layoutW = a - 6;
    button.layoutH = 0;
    ++buttonCount;
    name.layoutX = a + 2;
    name.layoutW = -a * buttonCount;
}

void EffectSettingHeader::setUp() {
    EffectSetting& b = *block;
    const EffectBase& effect = *b.effect;
    updateFold();
    foldButton.clickAction = [this](Control::ButtonControl&) {
        // The block goes into a local first, so the steps after createItemControl read nothing
        // through this header.
        EffectSetting& owner = *block;
        owner.effect->hidden = owner.effect->hidden != 0 ? 0 : 1;
        owner.createItemControl();
        if (owner.host.relayout) owner.host.relayout();
    };

    // The enable check: the object's visibility on its first block, the filter's state elsewhere.
    const std::shared_ptr<Edit::Object> object = b.panel->object;
    // Only the tooltip depends on this; the click goes to setEnableEffect either way. A filter
    // does not count as first even at the front of the list.
    const bool firstOfObject =
        object && !object->effects.empty() && object->effects.front() == b.effect && effect.role != EffectBase::kFilter;
    enableCheck.toolTipText = firstOfObject ? L"オブジェクトの表示・非表示" : L"フィルタ効果の有効・無効";
    enableCheck.setCheckState(effect.disabled == 0);
    // The callback reads the panel's object and the block's effect when clicked, not setUp's
    // locals, so it acts on what they are then and holds no reference to the object.
    enableCheck.setCheckAction([this](Control::CheckButtonControl& check) {
        Edit::EditCommand::setEnableEffect(block->panel->object, block->effect, check.checkState);
    });
    placeButton(enableCheck);

    if (effect.media != EffectBase::kAudio) {
        lockCheck.toolTipText = L"プレビュー編集の操作をロック";
        lockCheck.setCheckState(effect.locked != 0);
        lockCheck.setCheckAction([this](Control::CheckButtonControl& check) {
            Edit::EditCommand::setLockEffect(block->panel->object, block->effect, check.checkState);
        });
        placeButton(lockCheck);
    }

    // Three kinds of block can be switched: a filter, one with a paired effect, and a control
    // effect placed as a scene change.
    const bool sceneChange = effect.role == EffectBase::kControl && effect.placement == EffectBase::kSceneChange;
    if (effect.role == EffectBase::kFilter || b.paired || sceneChange) {
        switchButton.toolTipText = effect.role == EffectBase::kFilter
                                       ? L"フィルタ効果を切替\n同じラベルのフィルタに切り替えます"
                                       : L"オブジェクトの切替\n同じラベルのオブジェクトに切り替えます";
        switchButton.clickAction = [this](Control::ButtonControl&) { block->showSwitchMenu(); };
        placeButton(switchButton);
    }

    // Clipping and camera are states of the whole object, so their commands take no effect.
    // Without an object both show unchecked.
    if (b.paired && (b.paired->media == EffectBase::kVideo || b.paired->media == EffectBase::kVideoAudio)) {
        clippingCheck.toolTipText = L"クリッピングオブジェクトの有効・無効\n下位レイヤーのオブジェクトを切り抜きする";
        clippingCheck.setCheckState(object && object->clipping);
        clippingCheck.setCheckAction([this](Control::CheckButtonControl& check) {
            Edit::EditCommand::setEnableClippingObject(block->panel->object, check.checkState);
        });
        placeButton(clippingCheck);
        cameraCheck.toolTipText = L"カメラ制御の対象";
        cameraCheck.setCheckState(object && object->camera);
        cameraCheck.setCheckAction([this](Control::CheckButtonControl& check) {
            Edit::EditCommand::setEnableCameraObject(block->panel->object, check.checkState);
        });
        placeButton(cameraCheck);
    }

    (void)updateName();
}

// Rebuilds the whole title and compares it with the current one, so a script that stops counts as
// a change through its sign alone. Effect A paired with B reads "A [B]", and the sign goes in
// front once either is stopped.
bool EffectSettingHeader::updateName() {
    const EffectSetting& b = *block;
    std::wstring text = effectName(*b.effect);
    if (b.paired) text += L" [" + effectName(*b.paired) + L"]";
    // A script of the block a limit stopped, left out of the picture.
    const std::shared_ptr<Edit::Object>& object = b.panel->object;
    const auto stopped = [&](const EffectBase* effect) {
        return effect != nullptr && object && Plugin::StoppedScripts::stoppedIn(*effect, *object);
    };
    // The sign of a stop, one character wide, leaves the name its room; the
    // block's line under the header says it in words.
    stopped_ = stopped(b.effect.get()) || stopped(b.paired.get());
    if (stopped_) text = L"\u25A0 " + text;
    // stopped_ is already set here, so stopped() is current even when the text stays the same.
    if (text == name.text) return false;
    name.text = std::move(text);
    return true;
}

void EffectSettingHeader::updateFold() { foldButton.setGlyph(block->folded() ? kFoldedGlyph : kOpenGlyph); }

void EffectSettingHeader::procLButtonDown(int32_t x, int32_t y) {
    // The header's empty parts start the block's reorder drag.
    if (!Window::ControlInput::passCapture(*this, *block)) return;
    // The position goes from header to window coordinates and from there to the block's. A press
    // at (5, 3) in a header at (10, 50) of a block at (10, 40) arrives as (5, 13).
    block->procLButtonDown(x + fullRect.x - block->fullRect.x, y + fullRect.y - block->fullRect.y);
}

void EffectSettingHeader::procMouseEnter() { invalidate(); }

void EffectSettingHeader::procMouseLeave() { invalidate(); }

void EffectSettingHeader::procPaint() {
    if (!canPaint()) return;
    const ControlScope scope(*this);
    const Window::StyleBrushList::Index background = block->backgroundBrush(hovered);
    // A highlighted block keeps its two leftmost pixels free of this fill, so what lies beneath
    // stays visible there.
    if (block->highlighted())
        fillRectangle(2, 0, fullRect.w - 2, fullRect.h, brush(background));
    else
        fillRectangle(0, 0, fullRect.w, fullRect.h, brush(background));
    // The buttons need the current brush before they are painted, or they would show the previous
    // hover state's colour.
    foldButton.backgroundBrush = background;
    switchButton.backgroundBrush = background;
    for (Control::CheckButtonControl* check : {static_cast<Control::CheckButtonControl*>(&enableCheck),
                                               static_cast<Control::CheckButtonControl*>(&lockCheck),
                                               static_cast<Control::CheckButtonControl*>(&clippingCheck),
                                               static_cast<Control::CheckButtonControl*>(&cameraCheck)})
        check->checkBrush = background;
    for (size_t i = 0; i < children.children.size(); ++i) {
        Window::WindowControl* child = children.children[i];
        if (child->visible) child->procPaint();
    }
    measureShownName();
}

void EffectSettingHeader::measureShownName() {
    if (!name.drawnTrimmed) {
        shownName_ = name.text;
        // No real width is -1, so the next trimmed drawing is measured anew.
        measuredWidth_ = -1;
        return;
    }
    // Each trial below builds a text layout, so a repaint with the same text and width keeps the
    // earlier result.
    if (measuredText_ == name.text && measuredWidth_ == name.fullRect.w) return;
    measuredText_ = name.text;
    measuredWidth_ = name.fullRect.w;
    // The longest start that fits with the sign in the width the name is
    // cut at.
    Resource::ResourceService* resources = Resource::ResourceService::get();
    if (resources == nullptr || name.textFormat >= resources->textFormats.size()) return;
    Resource::TextFormat& format = *resources->textFormats[name.textFormat];
    const float limit = static_cast<float>(name.fullRect.w - 4);
    const auto fits = [&](size_t length) {
        const std::wstring start = name.text.substr(0, length) + L"\u2026";
        Resource::TextLayout layout;
        layout.create(format, start.c_str(), static_cast<int32_t>(start.size()));
        return layout.getSize().width <= limit;
    };
    // Binary search for the longest start that fits, on the premise that a longer start is never
    // narrower. Rounding middle up keeps it moving: at low 3 and high 4 it tries 4, where rounding
    // down would try 3 forever. Length 0 is not tried, so when nothing fits the result is the
    // ellipsis alone.
    size_t low = 0, high = name.text.size();
    while (low < high) {
        const size_t middle = (low + high + 1) / 2;
        if (fits(middle))
            low = middle;
        else
            high = middle - 1;
    }
    shownName_ = name.text.substr(0, low) + L"\u2026";
}

void EffectSettingHeader::procMove() { children.updateChildLayout(); }

}  // namespace Component
