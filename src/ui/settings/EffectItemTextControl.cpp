/*
 * Ties a multi-line entry with a scroll bar to a text item. Typing runs applyText, which commits
 * the entry's text to the item, while procPaint and textUndoKeys bring item text back into the
 * entry. Undo and redo keys are caught by the entry's key filter and sent to the undo service for
 * this item alone.
 */
#include "ui/settings/EffectItemTextControl.h"

#include "edit/EditGesture.h"
#include "edit/UndoService.h"
#include "edit/UpdateSection.h"
#include "platform/window/KeyMap.h"
#include "ui/framework/ShortcutList.h"
#include "ui/framework/StyleMetrics.h"

namespace Component {

namespace {

// The default codes of the undo (Ctrl+Z) and redo (Ctrl+Shift+Z) commands.
constexpr int32_t kUndoCode = Window::Shortcut::keyCode(Platform::window::keyOf('Z'), Window::Shortcut::CtrlFlag);
constexpr int32_t kRedoCode =
    Window::Shortcut::keyCode(Platform::window::keyOf('Z'), Window::Shortcut::CtrlFlag | Window::Shortcut::ShiftFlag);

}  // namespace

EffectItemTextControl::EffectItemTextControl(Window::ControlContainer& parent, EffectSetting& owner,
                                             const std::shared_ptr<Effect::EffectBase>& edited,
                                             Effect::EffectItemText& text)
    : EffectItemControl(parent, owner, edited, text, Window::SettingItemRowHeight * 4),
      entry(frame, 0, -Window::ScrollBarSize),
      scrollBar(frame, -Window::ScrollBarSize, 0, Window::ScrollBarSize, 0) {
    // Variation selectors, U+FE00 to U+FE0F, are kept out of the text.
    entry.setInputFilter(L"[^\uFE00-\uFE0F]");
    scrollBar.bind(entry);
    // The text goes in before onChange is set, so filling the entry can't be taken for an edit and
    // committed.
    entry.setText(text.text);
    entry.onChange = [this](Control::EditControl&) { applyText(); };
    entry.keyFilter = [this](int32_t key) { return textUndoKeys(key); };
}

std::shared_ptr<EffectItemBaseControl> EffectItemTextControl::create(Effect::EffectItem& item,
                                                                     Window::ControlContainer& parent,
                                                                     EffectSetting& block,
                                                                     const std::shared_ptr<Effect::EffectBase>& effect) {
    auto* text = item.to<Effect::EffectItemText>();
    if (text == nullptr) return nullptr;
    return std::make_shared<EffectItemTextControl>(parent, block, effect, *text);
}

void EffectItemTextControl::procPaint() {
    // Comparing sizes spares a scan of the whole text at each paint.
    if (item->text.size() != entry.text.size()) entry.setText(item->text);
    EffectItemBaseControl::procPaint();
}

void EffectItemTextControl::applyText() {
    commitChange([&](Edit::UpdateSection& scope) {
        Edit::raise(scope, Edit::Refresh::TextPanel);
        item->text = entry.text;
    });
}

bool EffectItemTextControl::textUndoKeys(int32_t key) {
    Window::ShortcutList* shortcuts = Window::ShortcutList::get();
    // Comparing default codes lets the two constants stand for the commands rather than for fixed
    // keys. Without a shortcut list the code is 0, which matches neither, so the key is passed on.
    const int32_t code = shortcuts != nullptr ? shortcuts->toDefaultCode(static_cast<uint32_t>(key)) : 0;
    if (code != kUndoCode && code != kRedoCode) return false;
    Undo::UndoService* undo = Undo::UndoService::get();
    // The key still counts as handled when there is no undo service, though nothing is stepped.
    if (undo == nullptr) return true;
    // The text may change under the entry: keep the effect while it does.
    const std::shared_ptr<Effect::EffectBase> kept = effect();
    const bool stepped = code == kUndoCode ? undo->undoText(*item) : undo->redoText(*item);
    if (stepped && entry.text != item->text) entry.setText(item->text);
    return true;
}

}  // namespace Component
