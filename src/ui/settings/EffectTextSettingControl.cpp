/*
 * Edits the text item of one effect in a large text box and helps with its inline tags. setTarget
 * and clearTarget bind and release the item, refreshFromItem picks up changes made elsewhere, and
 * commitText writes edits back as undoable steps. Ctrl+Space opens a menu chosen by the tag around
 * the caret: findTagAround and fieldAt locate the value, and a choice comes back through
 * replaceField or insertTag into commitText. object_, effect_ and item_ change together; item_ is
 * a raw pointer, so effect_ is held beside it.
 */
#include "ui/settings/EffectTextSettingControl.h"

#include <algorithm>

#include "core/SettingService.h"
#include "core/TranslateService.h"
#include "edit/EditGesture.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/UndoService.h"
#include "edit/UpdateSection.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemText.h"
#include "effect/PresetColorDefine.h"
#include "media/gpu/FontManager.h"
#include "media/gpu/ResourceService.h"
#include "platform/window/KeyMap.h"
#include "ui/framework/EffectListMenu.h"
#include "ui/framework/PopupMenu.h"
#include "ui/framework/ShortcutList.h"
#include "ui/framework/WindowMouseService.h"

namespace Component {

namespace W = Platform::window;
using Router = Window::WindowMouseService;

namespace {

// The default codes of the undo (Ctrl+Z) and redo (Ctrl+Shift+Z) commands.
constexpr int32_t kUndoCode = Window::Shortcut::keyCode(Platform::window::keyOf('Z'), Window::Shortcut::CtrlFlag);
constexpr int32_t kRedoCode =
    Window::Shortcut::keyCode(Platform::window::keyOf('Z'), Window::Shortcut::CtrlFlag | Window::Shortcut::ShiftFlag);
constexpr int32_t kSpace = Window::Shortcut::keyCode(W::kVkSpace);

// Line breaks and tabs are below 32 too, so a tag is not recognised across lines.
bool isControl(wchar_t c) { return c < 32; }

}  // namespace

EffectTextSettingControl::EffectTextSettingControl(Window::WindowControl& parent, int32_t x, int32_t w)
    : EditControl(parent, x, w), tagPattern_(L"^<[#@srwcp?].*>$", std::regex::ECMAScript) {
    tags = {
        {L"色変更(&C)", L"<#ffffff>", L"<#>"},       {L"サイズ変更(&S)", L"<s40>", L"<s>"},
        {L"フォント変更(&F)", L"<@メイリオ>", L"<@>"}, {L"表示速度変更(&R)", L"<r8>", L"<r>"},
        {L"表示ウェイト(&W)", L"<w2>", L""},          {L"表示クリア(&E)", L"<c2>", L""},
        {L"座標指定(&P)", L"<p+0,+0>", L""},
    };
    if (Resource::ResourceService* resources = Resource::ResourceService::get())
        if (Resource::TextFormat* format = resources->textFormats[Resource::ResourceService::kTextEdit].get())
            textFormat = format;
    // The pattern matches any character but U+FE00 to U+FE0F, the Unicode variation selectors.
    setInputFilter(L"[^\uFE00-\uFE0F]");
    enabled = false;
    updateTextLayout();
    onChange = [this](Control::EditControl&) { commitText(); };
    keyFilter = [this](int32_t key) { return handleKey(key); };
}

EffectTextSettingControl::~EffectTextSettingControl() {
    // The base EditControl is destroyed after this class's members, and both callbacks point back
    // into this object, so they are dropped first.
    onChange = nullptr;
    keyFilter = nullptr;
}

// ---- the bound item

bool EffectTextSettingControl::setTarget(std::shared_ptr<Edit::Object> object,
                                         std::shared_ptr<Effect::EffectBase> effect, Effect::EffectItemText* item) {
    // Binding the same item again leaves the caret, selection and scroll position as they are.
    if (object == object_ && effect == effect_ && item == item_) return false;
    object_ = std::move(object);
    effect_ = std::move(effect);
    item_ = item;
    text = item_ != nullptr ? item_->text : std::wstring();
    updateTextLayout();
    caret = anchor = 0;
    selectionStart = selectionEnd = 0;
    updateScroll();
    enabled = true;
    invalidate();
    return true;
}

bool EffectTextSettingControl::clearTarget() {
    if (item_ == nullptr && !object_ && !effect_) return false;
    object_.reset();
    effect_.reset();
    // Released before the text is emptied: with item_ null commitText returns at once, so the
    // empty text cannot overwrite the item's.
    item_ = nullptr;
    text.clear();
    updateTextLayout();
    caret = anchor = 0;
    selectionStart = selectionEnd = 0;
    updateScroll();
    if (focused) setFocus(false);
    enabled = false;
    invalidate();
    return true;
}

void EffectTextSettingControl::refreshFromItem() {
    if (item_ == nullptr) return;
    // The binding ends when the object is gone from the layers (layer -1) or its list no longer
    // holds the effect.
    const bool onLayer = object_ && object_->layer != -1;
    const bool holdsEffect =
        onLayer && std::find(object_->effects.begin(), object_->effects.end(), effect_) != object_->effects.end();
    if (!holdsEffect) {
        clearTarget();
        return;
    }
    if (text == item_->text) return;
    text = item_->text;
    updateTextLayout();
    anchor = std::clamp(anchor, 0, length);
    selectionStart = std::clamp(selectionStart, 0, length);
    selectionEnd = std::clamp(selectionEnd, 0, length);
    // A shortened text can swallow the selection: with 8 to 12 selected and 5 characters left,
    // both ends clamp to 5, and the empty range is reset to 0.
    if (selectionStart >= selectionEnd) selectionStart = selectionEnd = 0;
    updateScroll();
    invalidate();
}

void EffectTextSettingControl::commitText() {
    if (item_ == nullptr || Edit::EditService::instance() == nullptr) return;
    // The change may rebuild panels that share the effect: keep it meanwhile.
    const std::shared_ptr<Effect::EffectBase> effect = effect_;
    const std::shared_ptr<Edit::Object> object = object_;
    // item_ may be cleared while the edit runs, so the callbacks work on this copy.
    Effect::EffectItemText* item = item_;
    Edit::EditGesture::once(
        Edit::Refresh::ItemValue, object, [&](Undo::UndoService& undo) { undo.addEffectUndoUpdate(effect); },
        [&](Edit::UpdateSection& scope) {
            item->text = text;
            // The text is stored either way; notify only decides whether the effect is told, and
            // by then the new text is in place.
            if (item->notify == 0) return;
            Effect::ItemEvent event;
            event.kind = Effect::ItemEvent::kItemChanged;
            event.scope = &scope;
            event.object = object;
            event.effect = effect;
            event.item = item;
            (void)effect->itemEvent(event);
        });
}

// ---- tags

void EffectTextSettingControl::insertTag(const std::wstring& open, const std::wstring& close) {
    if (item_ == nullptr) return;
    int32_t at = std::clamp(caret, 0, length);
    if (hasSelection()) {
        const int32_t s = selectionStart, e = selectionEnd;
        // The close goes in first, because inserting the open at s would shift e. With 1 to 3
        // selected, the close lands at 3 and then the open at 1. Without a selection the close is
        // left out.
        if (!close.empty()) text.insert(size_t(e), close);
        text.insert(size_t(s), open);
        at = s;
    } else {
        text.insert(size_t(at), open);
    }
    updateTextLayout();
    const auto size = static_cast<int32_t>(open.size());
    // A whole tag gets only its value selected, ready to be typed over: the s40 tag inserted at 1
    // is 5 characters long, so 3 to 5 is selected, which is the 40. Other text is selected in
    // full.
    if (std::regex_match(open, tagPattern_))
        select(at + 2, at + size - 1, at + 2);
    else
        select(at, at + size, at);
    showEdited();
    commitText();
}

void EffectTextSettingControl::showEdited() {
    caretVisible = true;
    restartCaretTimer();
    updateScroll();
    updateImePosition();
    invalidate();
    if (Router* router = Router::get()) {
        router->currentCursor = &Router::MouseCursor::Arrow;
        router->applyCursor();
    }
}

// Returns the positions of the brackets around the caret. For a five-character tag at 1 to 5,
// carets 2 to 5 give (1, 5), while 1, before the opening bracket, and 6, past the closing one,
// give none. Both scans stop at another bracket or a control character, so an unclosed tag is not
// matched.
std::optional<std::pair<int32_t, int32_t>> EffectTextSettingControl::findTagAround(int32_t c) const {
    if (c < 0 || c >= length || text[size_t(c)] == L'<') return std::nullopt;
    int32_t i = c;
    while (i > 0) {
        const wchar_t ch = text[size_t(i)];
        if (isControl(ch) || ch == L'<' || (ch == L'>' && i != c)) break;
        --i;
    }
    if (text[size_t(i)] != L'<') return std::nullopt;
    int32_t j = c;
    while (j < length - 1) {
        const wchar_t ch = text[size_t(j)];
        if (isControl(ch) || ch == L'>' || (ch == L'<' && j != c)) break;
        ++j;
    }
    if (text[size_t(j)] != L'>') return std::nullopt;
    return std::make_pair(i, j);
}

// Walks the comma-separated values after the tag's letter and returns the caret's one, end
// exclusive. For a tag at 0 holding s40,abcdef the comma is at 4: caret 3 gives 2 to 4 with index
// 0, caret 6 gives 5 to 11 with index 1. An empty value before a comma is passed over, and the
// search goes on with the next one.
EffectTextSettingControl::Field EffectTextSettingControl::fieldAt(int32_t tagStart, int32_t tagEnd) const {
    Field field{tagStart + 2, tagEnd, 0};
    for (int32_t k = tagStart + 2; k < tagEnd; ++k) {
        if (text[size_t(k)] != L',') continue;
        if (caret <= k && field.start < k) {
            field.end = k;
            return field;
        }
        field.start = k + 1;
        ++field.index;
    }
    return field;
}

// Relies on the selection openMenu has made. A value without brackets fails the tag pattern, so
// insertTag leaves all of it selected.
void EffectTextSettingControl::replaceField(const std::wstring& value) {
    if (item_ == nullptr || !hasSelection()) return;
    deleteSelection();
    insertTag(value, L"");
}

// ---- keys and menus

bool EffectTextSettingControl::handleKey(int32_t key) {
    if (item_ == nullptr) return false;
    // kSpace carries no modifier flag, so Ctrl is asked for separately; the high bit of the key
    // state means the key is down.
    if (key == kSpace && (W::getKeyState(W::kVkControl) & 0x8000) != 0) {
        openMenu();
        return true;
    }
    Window::ShortcutList* shortcuts = Window::ShortcutList::get();
    // Mapping the key back to the command's default code lets undo and redo follow changed
    // shortcuts. Without a shortcut list the code is 0, which matches neither.
    const int32_t code = shortcuts != nullptr ? shortcuts->toDefaultCode(static_cast<uint32_t>(key)) : 0;
    if (code != kUndoCode && code != kRedoCode) return false;
    if (Undo::UndoService* undo = Undo::UndoService::get()) {
        // The step may unbind the editor: keep what it works on meanwhile.
        const std::shared_ptr<Effect::EffectBase> effect = effect_;
        const std::shared_ptr<Edit::Object> object = object_;
        if (code == kUndoCode)
            (void)undo->undoText(*item_);
        else
            (void)undo->redoText(*item_);
    }
    return true;
}

void EffectTextSettingControl::openMenu() {
    const std::optional<std::pair<int32_t, int32_t>> tag = findTagAround(caret);
    if (!tag) {
        openTagMenu();
        return;
    }
    const wchar_t letter = tag->first + 1 < length ? text[size_t(tag->first + 1)] : L'\0';
    const Field field = fieldAt(tag->first, tag->second);
    // A # tag offers colours in its first two fields; fonts belong to the first field of an @ tag
    // and the second of an s tag. A caret elsewhere, such as on the size in an s tag, gets the
    // general tag menu.
    const bool colour = letter == L'#' && field.index <= 1;
    const bool font = (letter == L'@' && field.index == 0) || (letter == L's' && field.index == 1);
    if (!colour && !font) {
        openTagMenu();
        return;
    }
    // Selected before the menu opens, because replaceField acts on the selection.
    select(field.start, field.end, field.start);
    showEdited();
    // What the menu works on stays alive should a choice unbind the editor.
    const std::shared_ptr<Effect::EffectBase> effect = effect_;
    Window::PopupMenu menu;
    if (colour) {
        // The colour tags take the preset colours as their digits.
        Menu::addPresetColorMenu(menu, [this](const Effect::PresetColorDefine& preset) {
            replaceField(Media::rgbToText(Media::rgbToBytes(preset.color.r, preset.color.g, preset.color.b)));
        });
    } else {
        std::wstring family;
        if (const Setting::SettingService* settings = Setting::SettingService::get())
            family = settings->font.getValue("DefaultFamily").toString(L"Yu Gothic UI");
        Menu::addFontMenu(menu, [this](const Media::FontDefine& chosen) { replaceField(chosen.fontName); }, family);
    }
    menu.show();
}

void EffectTextSettingControl::openTagMenu() {
    const Translate::TranslateService* translation = Translate::TranslateService::get();
    Window::PopupMenu menu;
    for (const Tag& tag : tags) {
        const std::wstring label = translation != nullptr ? translation->getMenuText(tag.label) : tag.label;
        menu.insertItem(label + L"\t" + tag.open, [this, tag] { insertTag(tag.open, tag.close); });
    }
    // Held until show returns, since a choice runs insertTag, whose commit may unbind the editor.
    const std::shared_ptr<Effect::EffectBase> effect = effect_;
    menu.show();
}

}  // namespace Component
