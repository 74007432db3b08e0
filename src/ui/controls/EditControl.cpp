/*
 * A text editor that keeps a plain string, a caret, an anchor and a selection as indices into it,
 * and draws them through a text layout. Typing, pasting and deleting change the string, rebuild
 * the layout with updateTextLayout and finish in afterEdit, which scrolls, places the input
 * method, repaints and calls onChange. Arrow keys and the mouse move the caret and then either
 * stretch the selection from the anchor or collapse it. The layout has to be rebuilt before
 * anything is measured, since scrolling, hit tests and the caret's place all read it. Text still
 * being composed is in the layout but not in the string.
 */
#include "ui/controls/EditControl.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "core/Clipboard.h"
#include "core/Exception.h"
#include "core/SettingService.h"
#include "core/TextConvert.h"
#include "media/gpu/ResourceService.h"
#include "platform/draw2d/RenderTarget.h"
#include "platform/draw2d/TextHitTest.h"
#include "platform/window/InputMethod.h"
#include "platform/window/KeyMap.h"
#include "platform/window/MessageQueue.h"
#include "ui/controls/ControlInput.h"
#include "ui/controls/EditScrollBarControl.h"
#include "ui/framework/PopupMenu.h"
#include "ui/framework/WindowMouseService.h"

namespace Control {

namespace W = Platform::window;
namespace D2 = Platform::draw2d;
using Brushes = Window::StyleBrushList;
using Router = Window::WindowMouseService;

namespace {

constexpr std::wstring_view kDelimiters = L" ,(){}[]=+-/*<>#|\"\n\t";

// Just the listed ASCII characters end a word; full-width punctuation counts as part of it.
bool isDelimiter(wchar_t c) { return c <= 255 && kDelimiters.find(c) != std::wstring_view::npos; }
// The high bit tells that the key is down; the low bit is the toggle state and is masked out.
bool held(uint32_t vk) { return (W::getKeyState(vk) & 0x8000) != 0; }
int32_t nearest(float v) { return static_cast<int32_t>(std::lround(v)); }

const std::wregex& lineEndPattern() {
    // The pair comes first in the pattern, so that CR LF turns into one LF and not two.
    static const std::wregex pattern(L"(\r\n|\r)");
    return pattern;
}

uint32_t caretBlinkTime() {
    const Setting::SettingService* settings = Setting::SettingService::get();
    // 500 without the settings service; a setting of 0 or less is raised to 1.
    return static_cast<uint32_t>(std::max(settings != nullptr ? settings->system.caretBlinkTime : 500, 1));
}

}  // namespace

EditControl::EditControl(Window::ControlContainer& owner) : WindowControlRenderTarget(owner, 0, 0, 0, 0) {
    construct();
}

EditControl::EditControl(Window::WindowControl& parent, int32_t x, int32_t w)
    : WindowControlRenderTarget(parent, x, 0, w, 0) {
    construct();
}

void EditControl::construct() {
    if (Resource::ResourceService* resources = Resource::ResourceService::get())
        textFormat = resources->textFormats[Resource::ResourceService::kEditControl].get();
    // The layout comes first: updateScroll measures the caret in it.
    updateTextLayout();
    updateScroll();
}

EditControl::~EditControl() {
    // The timer's callback holds this pointer, so it must not outlive the editor.
    caretTimer.clear();
    onChange = nullptr;
    onScroll = nullptr;
    keyFilter = nullptr;
    // The bar's back pointer is cleared just when it still names this editor; a bar attached to
    // another one is left alone.
    if (scrollBar != nullptr && scrollBar->editor == this) scrollBar->editor = nullptr;
}

// ---- focus ----

void EditControl::restartCaretTimer() {
    // Setting the timer anew starts a full interval. Callers make the caret visible as well, so it
    // stays lit while the user types or moves it.
    caretTimer.set(caretBlinkTime(), [this] {
        caretVisible = !caretVisible;
        invalidate();
    });
}

void EditControl::takeFocus() {
    // The wheel and the right button are accepted while the editor has the focus; procFocusLost
    // takes both back.
    if (scrollBar != nullptr) acceptWheel = true;
    if (menuOnFocus) acceptRightButton = true;
    if (Router* router = Router::get()) router->takeFocus(this);
}

void EditControl::setFocus(bool take) {
    if (!take) {
        // The holder of the focus gives it up through the router, so that the router's target is
        // cleared too. An editor that is not the target just cleans up its own state.
        if (Router* router = Router::get(); router != nullptr && router->focusTarget == this) {
            router->setFocus(nullptr);
        } else {
            procFocusLost(nullptr);
        }
        return;
    }
    caretVisible = true;
    restartCaretTimer();
    takeFocus();
    invalidate();
}

bool EditControl::canFocus() { return visible && enabled; }

void EditControl::procFocusLost(Window::WindowMouse*) {
    if (scrollBar != nullptr) acceptWheel = false;
    if (menuOnFocus) acceptRightButton = false;
    // The selection collapses onto the caret, so a later Shift move starts from there.
    anchor = caret;
    clearSelection();
    caretTimer.clear();
    // Half of a surrogate pair must not join with a unit typed after the focus returns.
    pendingHigh_ = 0;
    if (!composition.empty()) {
        composition.clear();
        // The old layout still contains the composed text.
        updateTextLayout();
    }
    invalidate();
}

// ---- owner operations ----

void EditControl::setText(const std::wstring& value) {
    text = value;
    // Refreshes length and pulls the caret into the new text, which the next lines depend on. With
    // the caret at 10, a new text of 4 characters leaves it at 4. The change is not reported
    // through onChange.
    updateTextLayout();
    anchor = std::clamp(anchor, 0, length);
    clearSelection();
    updateScroll();
    invalidate();
}

void EditControl::select(int32_t start, int32_t end, int32_t caretAt) {
    start = std::clamp(start, 0, length);
    end = std::clamp(end, 0, length);
    caret = setCaret(caretAt);
    // The anchor goes to the end opposite the caret, so that Shift moves stretch from there:
    // select(0, 5, 5) gives anchor 0, while select(0, 5, 0) gives anchor 5.
    anchor = caret == end ? start : end;
    selectionStart = std::min(start, end);
    selectionEnd = std::max(start, end);
    if (selectionStart == selectionEnd) clearSelection();
    updateScroll();
    invalidate();
}

void EditControl::setInputFilter(const std::wstring& pattern) {
    if (pattern.empty()) {
        inputFilter.reset();
        filter_.reset();
        return;
    }
    inputFilter = pattern;
    // A malformed pattern throws std::regex_error. The text already in the editor is not checked
    // against a new filter.
    filter_.emplace(pattern);
}

std::wstring EditControl::selectedText() const {
    if (!hasSelection()) return {};
    return text.substr(size_t(selectionStart), size_t(selectionEnd - selectionStart));
}

// ---- primitives ----

bool EditControl::matchesFilter(const std::wstring& value) const {
    return !filter_ || std::regex_match(value, *filter_);
}

void EditControl::insertText(const std::wstring& value) {
    // Line ends become LF before the caret moves past them, so the caret ends
    // right behind the inserted text.
    std::wstring source = value;
    if (source.find(L'\r') != std::wstring::npos) source = std::regex_replace(source, lineEndPattern(), L"\n");
    std::wstring kept;
    if (filter_) {
        // The matching pieces are kept and joined, the rest is dropped: with the filter [0-9] the
        // text a1b2 inserts 12.
        for (auto it = std::wsregex_iterator(source.begin(), source.end(), *filter_); it != std::wsregex_iterator();
             ++it)
            kept += it->str();
    } else {
        kept = source;
    }
    if (kept.empty()) return;
    caret = std::clamp(caret, 0, length);
    text.insert(size_t(caret), kept);
    // Moved before updateTextLayout, which clamps the caret to the new length and joins any
    // composition at it.
    caret += static_cast<int32_t>(kept.size());
    updateTextLayout();
}

void EditControl::eraseText(int32_t begin, int32_t end) {
    begin = std::clamp(begin, 0, length);
    end = std::clamp(end, begin, length);
    const int32_t count = end - begin;
    if (count == 0) return;
    // A caret behind the erased range moves back with its text, one inside it lands on begin.
    // Erasing 2 to 5 takes a caret at 8 to 5 and a caret at 4 to 2.
    if (begin < caret) caret = std::max(begin, caret - count);
    text.erase(size_t(begin), size_t(count));
    updateTextLayout();
}

void EditControl::deleteForward() {
    if (caret < length) eraseText(caret, caret + 1);
}

void EditControl::deleteBackward() {
    if (caret > 0) eraseText(caret - 1, caret);
}

int32_t EditControl::setCaret(int32_t position) const { return std::clamp(position, 0, length); }

int32_t EditControl::lineEnd(int32_t position) const {
    // Gives the index of the LF itself, so the caret stops in front of the line break.
    const size_t found = text.find(L'\n', size_t(std::clamp(position, 0, length)));
    return found == std::wstring::npos ? length : static_cast<int32_t>(found);
}

int32_t EditControl::lineStart(int32_t position) const {
    const int32_t p = std::clamp(position, 0, length);
    // Position 0 has no character before it, and p - 1 would wrap to a huge index that searches
    // the whole text.
    if (p == 0) return 0;
    // Starts one before the position, so that a caret in front of an LF does not find its own
    // line's end. In ab LF cd, position 2 gives 0 and position 3 gives 3.
    const size_t found = text.rfind(L'\n', size_t(p - 1));
    return found == std::wstring::npos ? 0 : static_cast<int32_t>(found) + 1;
}

// Has to follow every change of text or composition: it normalises line ends, refreshes length,
// clamps the caret and rebuilds the layout. Without a text format it stops before the layout.
void EditControl::updateTextLayout() {
    if (text.find(L'\r') != std::wstring::npos) text = std::regex_replace(text, lineEndPattern(), L"\n");
    length = static_cast<int32_t>(text.size());
    caret = std::clamp(caret, 0, length);
    if (textFormat == nullptr) return;
    if (composition.empty()) {
        layout.create(*textFormat, text.c_str(), length);
    } else {
        // The composed text is shown at the caret without entering the string: abcd with the caret
        // at 2 and XY composed appears as abXYcd, while length stays 4.
        const std::wstring shown = text.substr(0, size_t(caret)) + composition + text.substr(size_t(caret));
        layout.create(*textFormat, shown.c_str(), static_cast<int32_t>(shown.size()));
    }
    const D2::TextMetrics m = layout.getMetrics();
    hitTestCapacity = static_cast<int32_t>(D2::maxBidiReorderingDepth(*layout.get()) * m.lineCount);
    textWidth = static_cast<int32_t>(std::ceil(m.width));
    textHeight = static_cast<int32_t>(std::ceil(m.height));
}

int32_t EditControl::getTextPosition(float x, float y) const {
    if (layout.get() == nullptr) return 0;
    bool trailing = false, inside = false;
    D2::HitTestMetrics m;
    if (const auto hr = D2::hitTestPoint(*layout.get(), x, y, trailing, inside, m); Platform::failed(hr))
        throw System::hresultException("layout->HitTestPoint", "Control::EditControl::getTextPosition", hr);
    int32_t position = static_cast<int32_t>(m.textPosition);
    // A hit on the far half of a character means the position behind it: the right half of b in
    // abc gives 1 + 1 = 2.
    if (trailing) position += static_cast<int32_t>(std::max<uint32_t>(m.length, 1));
    // With a composition the layout is longer than the string, so the position is limited to
    // length.
    return std::min(position, length);
}

bool EditControl::caretMetrics(float& left, float& top, float& width, float& height, const char* call,
                               const char* scope) const {
    if (layout.get() == nullptr) return false;
    float x = 0, y = 0;
    D2::HitTestMetrics m;
    // While text is composed the visible caret stands inside it, compositionCursor places behind
    // the real one.
    const int32_t at = caret + (composition.empty() ? 0 : compositionCursor);
    if (const auto hr = D2::hitTestTextPosition(*layout.get(), uint32_t(at), false, x, y, m); Platform::failed(hr))
        throw System::hresultException(call, scope, hr);
    left = x;
    top = y;
    width = m.width;
    height = m.height;
    return true;
}

void EditControl::hidePointer() {
    Router* router = Router::get();
    if (router == nullptr) return;
    // The pointer disappears while the keyboard is in use; procMouseMove brings the I-beam back.
    router->currentCursor = &Router::MouseCursor::Hidden;
    router->applyCursor();
}

// The common end of user edits. The scroll position is settled before the input method is placed,
// because that point subtracts it, and onChange runs last, when text, caret and layout agree.
void EditControl::afterEdit() {
    anchor = caret;
    caretVisible = true;
    clearSelection();
    restartCaretTimer();
    updateScroll();
    updateImePosition();
    invalidate();
    hidePointer();
    if (onChange) onChange(*this);
}

// An empty selection is stored as 0 to 0, wherever the caret stands.
void EditControl::clearSelection() { selectionStart = selectionEnd = 0; }

void EditControl::spanSelection() {
    // The anchor may lie behind the end of a text that has shrunk. An anchor at 5 and a caret at 2
    // select 2 to 5.
    const int32_t a = std::clamp(anchor, 0, length);
    selectionStart = std::min(a, caret);
    selectionEnd = std::max(a, caret);
    if (selectionStart == selectionEnd) clearSelection();
}

void EditControl::deleteSelection() {
    if (!hasSelection()) return;
    // The bounds are copied because clearSelection resets them. eraseText then brings a caret at
    // either end of the range to its start.
    const int32_t start = selectionStart, end = selectionEnd;
    clearSelection();
    eraseText(start, end);
}

// ---- sizes ----

float EditControl::lineHeight() const { return textFormat != nullptr ? textFormat->getLineHeight() : 0.0f; }
// The 8 is the 4 pixels of inset that procPaint leaves on either side.
int32_t EditControl::usableWidth() const { return std::max(visibleRect.w - 8, 0); }
int32_t EditControl::usableHeight() const { return std::max(visibleRect.h - 8, 0); }
int32_t EditControl::horizontalMargin() const {
    // The room kept beside the caret: 200 visible pixels and a line height of 17.2 give min(50, 2
    // * 18) = 36.
    return std::min(visibleRect.w / 4, 2 * static_cast<int32_t>(std::ceil(lineHeight())));
}
int32_t EditControl::verticalMargin() const {
    return std::min(visibleRect.h / 4, static_cast<int32_t>(std::ceil(lineHeight())));
}

// ---- mouse ----

void EditControl::procMouseMove(int32_t, int32_t) {
    if (!focused) return;
    if (Router* router = Router::get()) router->currentCursor = &Router::MouseCursor::IBeam;
}

void EditControl::procLButtonDown(int32_t x, int32_t y) {
    caretVisible = true;
    restartCaretTimer();
    takeFocus();
    Router* router = Router::get();
    // The drag is armed from (0, 0) and not from the press, so the displacement passed to
    // procMouseDrag is itself a local point.
    if (router != nullptr) router->beginDrag(0, 0, &Router::MouseCursor::IBeam);
    // Local points are relative to the visible part; the text to the full rectangle.
    const int32_t lx = x + visibleRect.x - fullRect.x, ly = y + visibleRect.y - fullRect.y;
    // Takes off the inset of 4 and adds the scroll: with x at 30 and scrollX at 50 the layout is
    // tested at 76.
    caret = setCaret(getTextPosition(float(lx + scrollX - 4), float(ly + scrollY - 4)));
    if (router != nullptr && router->doubleClick) {
        selectWord(caret);
    } else if (held(W::kVkShift)) {
        // The anchor stays where the last plain press or move left it, and the selection reaches
        // from there to the press.
        spanSelection();
    } else {
        anchor = caret;
        clearSelection();
    }
    updateImePosition();
    invalidate();
}

void EditControl::procMouseDrag(int32_t x, int32_t y) {
    const int32_t lx = x + visibleRect.x - fullRect.x, ly = y + visibleRect.y - fullRect.y;
    // Gets the raw point, since the distance outside sets the speed. The hit test below uses the
    // point clamped to the box, so the selection follows what has scrolled into view.
    autoScroll(lx, ly);
    const int32_t position = getTextPosition(float(std::clamp(lx, 0, fullRect.w) + scrollX - 4),
                                             float(std::clamp(ly, 0, fullRect.h) + scrollY - 4));
    caret = setCaret(position);
    spanSelection();
    invalidate();
}

void EditControl::procRButtonDown(int32_t, int32_t) {
    Window::ControlInput::claimPress(*this);
    Window::PopupMenu menu;
    fillContextMenu(menu);
    menu.show();
}

void EditControl::fillContextMenu(Window::PopupMenu& menu) {
    const auto entry = [this, &menu](const wchar_t* label, char16_t c) {
        // Menu entries send the control characters the keyboard would, so both take the same path
        // through procChar.
        menu.insertItem(label, [this, c] { procChar(c); });
    };
    if (hasSelection()) {
        entry(L"切り取り", 24);
        entry(L"コピー", 3);
    }
    entry(L"貼り付け", 22);
    if (hasSelection())
        entry(L"削除", 127);
    else
        entry(L"すべてを選択", 1);
}

void EditControl::procMouseWheel(int32_t x, int32_t y, int32_t delta) {
    if (scrollBar == nullptr) return;
    // Turns the point from this editor's coordinates into the bar's by way of their visible
    // rectangles.
    scrollBar->procMouseWheel(x + visibleRect.x - scrollBar->visibleRect.x, y + visibleRect.y - scrollBar->visibleRect.y,
                              delta);
}

// ---- keys ----

bool EditControl::procKeyDown(int32_t key) {
    if (keyFilter && keyFilter(key)) {
        W::Message waiting;
        Router* router = Router::get();
        // The character message of a filtered key is already waiting in the queue; it is removed
        // here, or procChar would still type it.
        while (W::peekMessage(waiting, router != nullptr ? router->window : nullptr, W::kWmChar, W::kWmChar,
                              W::kPmRemove)) {
        }
        return true;
    }
    const bool ctrl = held(W::kVkControl), shift = held(W::kVkShift);
    switch (key) {
    case W::kVkPrior:
    case W::kVkNext: {
        const float l = std::max(lineHeight(), 1.0f);
        // A page is the number of whole lines in view, at least one: 100 usable pixels at a line
        // height of 18 give 5. The lower limit on the height avoids a division by zero without a
        // format.
        const int32_t lines = std::max(1, static_cast<int32_t>(float(usableHeight()) / l));
        if (key == W::kVkPrior)
            editCursorUp(lines);
        else
            editCursorDown(lines);
        break;
    }
    case W::kVkEnd: caret = ctrl ? length : lineEnd(caret); break;
    case W::kVkHome: caret = ctrl ? 0 : lineStart(caret); break;
    case W::kVkLeft: caret = std::max(caret - 1, 0); break;
    case W::kVkRight: caret = std::min(caret + 1, length); break;
    case W::kVkUp: editCursorUp(1); break;
    case W::kVkDown: editCursorDown(1); break;
    case W::kVkInsert:
        // Ctrl+Insert copies, Shift+Insert pastes and Shift+Delete cuts, all through procChar.
        // These return at once, because the caret handling below would drop the selection.
        if (ctrl) return procChar(3);
        if (shift) return procChar(22);
        return false;
    case W::kVkDelete:
        if (shift && !ctrl) return procChar(hasSelection() ? 24 : 8);
        return procChar(127);
    default: return false;
    }
    // Reached by the movement keys alone: Shift stretches the selection from the anchor, a plain
    // move collapses it.
    if (shift) {
        spanSelection();
    } else {
        anchor = caret;
        clearSelection();
    }
    caretVisible = true;
    restartCaretTimer();
    updateScroll();
    updateImePosition();
    invalidate();
    hidePointer();
    return true;
}

bool EditControl::procChar(char16_t unit) {
    // A character beyond the first plane comes in two units.
    char32_t c = unit;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        // The first unit of a pair is kept until the second arrives; a second unit without a first
        // is swallowed.
        pendingHigh_ = unit;
        return true;
    }
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
        if (pendingHigh_ == 0) return true;
        // The units D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        c = 0x10000 + ((char32_t(pendingHigh_) - 0xD800) << 10) + (char32_t(unit) - 0xDC00);
    }
    pendingHigh_ = 0;
    if (c < 32) {
        // Copies before the switch, because the cut in case 24 then deletes the same text. Copying
        // has no case of its own and ends in the default.
        if (hasSelection() && (c == 3 || c == 24)) System::Clipboard::setText(selectedText().c_str());
        switch (c) {
        case 1:
            // The caret stays where it is, so the view does not jump to the end of the text.
            selectionStart = 0;
            selectionEnd = length;
            if (selectionStart == selectionEnd) clearSelection();
            updateScroll();
            invalidate();
            hidePointer();
            return true;
        case 8:
            if (hasSelection())
                deleteSelection();
            else
                deleteBackward();
            afterEdit();
            return true;
        case 9:
            if (members && !members->empty()) {
                // With no other editor in the group Tab is reported as unhandled; without a group
                // it is typed as a character.
                if (members->size() == 1) return false;
                EditFocusGroup* next = nextFocusable(held(W::kVkShift));
                if (next == nullptr) return false;
                setFocus(false);
                next->setFocus(true);
                return true;
            }
            break;  // inserted
        case 13: break;
        case 22: {
            std::wstring pasted;
            // Leaves before the selection is deleted, so a clipboard without text costs nothing.
            if (!System::Clipboard::getText(pasted)) return true;
            deleteSelection();
            insertText(pasted);
            afterEdit();
            return true;
        }
        case 24:
            deleteSelection();
            afterEdit();
            return true;
        default: return true;
        }
    }
    if (c == 127) {
        if (hasSelection())
            deleteSelection();
        else if (held(W::kVkControl))
            eraseText(caret, lineEnd(caret));
        else
            deleteForward();
        afterEdit();
        return true;
    }
    deleteSelection();
    const std::wstring one(1, wchar_t(c == 13 ? 10 : c));
    // The filter has to match the single character by itself. Return is tested as the LF it
    // becomes.
    if (matchesFilter(one)) {
        caret = std::clamp(caret, 0, length);
        text.insert(size_t(caret), one);
        caret += 1;
    }
    updateTextLayout();
    afterEdit();
    return true;
}

void EditControl::procImeString(const std::u16string& value) {
    // Emptied before the edits, so that the layouts they rebuild do not show the composed text
    // beside the final one.
    composition.clear();
    deleteSelection();
    insertText(System::utf16ToWide(value));
    afterEdit();
}

void EditControl::procImeComposition(const std::u16string& value, int32_t cursor) {
    std::wstring shown = System::utf16ToWide(value);
    std::erase_if(shown, [](wchar_t c) { return c == L'\r'; });
    const size_t units = size_t(std::clamp<int32_t>(cursor, 0, static_cast<int32_t>(value.size())));
    // The cursor counts UTF-16 units; the length of the converted text before it is the matching
    // index in the wide string.
    const auto at = static_cast<int32_t>(System::utf16ToWide(value.substr(0, units)).size());
    if (shown == composition && at == compositionCursor) return;
    composition = std::move(shown);
    compositionCursor = std::min(at, static_cast<int32_t>(composition.size()));
    updateTextLayout();
    updateScroll();
    updateImePosition();
    invalidate();
}

// ---- caret movement and selection ----

void EditControl::editCursorUp(int32_t lines) {
    static constexpr const char* kScope = "Control::EditControl::editCursorUp";
    float left = 0, top = 0, width = 0, height = 0;
    if (!caretMetrics(left, top, width, height, "layout->HitTestTextPosition", kScope)) return;
    // The middle of the line above: a caret line at 40 with height 20 gives 30. More lines go up
    // by whole heights from there, and a point above the text hits the first line.
    const float y1 = top - 0.5f * height;
    bool trailing = false, inside = false;
    D2::HitTestMetrics hit;
    if (const auto hr = D2::hitTestPoint(*layout.get(), left, y1 - float(lines - 1) * height, trailing, inside, hit);
        Platform::failed(hr))
        throw System::hresultException("layout->HitTestPoint", kScope, hr);
    // On the first line the point lies above the text, so the nearest line starts below it and the
    // caret stays.
    if (hit.top > y1) return;
    int32_t p = static_cast<int32_t>(hit.textPosition) + (trailing ? static_cast<int32_t>(std::max(hit.length, 1u)) : 0);
    caret = setCaret(p);
}

void EditControl::editCursorDown(int32_t lines) {
    static constexpr const char* kScope = "Control::EditControl::editCursorDown";
    float left = 0, top = 0, width = 0, height = 0;
    if (!caretMetrics(left, top, width, height, "layout->HitTestTextPosition", kScope)) return;
    // The middle of the line below: a caret line at 40 with height 20 gives 70.
    const float y1 = top + 1.5f * height;
    bool trailing = false, inside = false;
    D2::HitTestMetrics hit;
    if (const auto hr = D2::hitTestPoint(*layout.get(), left, y1 + float(lines - 1) * height, trailing, inside, hit);
        Platform::failed(hr))
        throw System::hresultException("layout->HitTestPoint", kScope, hr);
    // The line hit ends above the point when there is no line below, and the caret stays.
    if (y1 > hit.top + hit.height) return;
    int32_t p = static_cast<int32_t>(hit.textPosition) + (trailing ? static_cast<int32_t>(std::max(hit.length, 1u)) : 0);
    caret = setCaret(p);
}

void EditControl::selectWord(int32_t p) {
    const auto size = static_cast<int32_t>(text.size());
    int32_t start = 0;
    // Looks left from the character before p and then right from p itself: in foo bar, position 5
    // finds the space at 3 and selects 4 to 7.
    for (int32_t i = std::min(p - 1, size - 1); i >= 0; --i)
        if (isDelimiter(text[size_t(i)])) {
            start = i + 1;
            break;
        }
    int32_t end = length;
    for (int32_t i = std::max(p, 0); i < size; ++i)
        if (isDelimiter(text[size_t(i)])) {
            end = i;
            break;
        }
    if (p >= length) end = length;
    start = std::min(start, end);
    // A second double click on the selected word widens the selection to its line.
    if (start == selectionStart && end == selectionEnd && hasSelection()) {
        start = lineStart(p);
        end = lineEnd(p);
    }
    selectionStart = std::min(start, end);
    selectionEnd = std::max(start, end);
    if (selectionStart == selectionEnd) clearSelection();
}

void EditControl::updateScroll() {
    float left = 0, top = 0, width = 0, height = 0;
    if (caretMetrics(left, top, width, height, "layout->HitTestTextPosition", "Control::EditControl::updateScroll")) {
        const int32_t uw = usableWidth(), uh = usableHeight();
        const int32_t mx = horizontalMargin(), my = verticalMargin();
        // Scrolls just far enough to show the caret with its margin. With 192 usable pixels, a
        // margin of 36 and a caret of no width at 300, scrollX goes from 0 to 300 - 192 + 36 =
        // 144.
        scrollX = std::max(scrollX, static_cast<int32_t>(left + width) - uw + mx);
        scrollX = std::min(scrollX, static_cast<int32_t>(left) - mx);
        scrollY = std::max(scrollY, static_cast<int32_t>(top + height) - uh + my);
        scrollY = std::min(scrollY, static_cast<int32_t>(top) - my);
        scrollX = std::max(scrollX, 0);
        scrollY = std::max(scrollY, 0);
        // Centring uses a negative scroll: a text 60 wide in 192 pixels gives -66, which moves it
        // 66 to the right.
        if (centerX && uw > textWidth + mx / 2) scrollX = (textWidth - uw) / 2;
        if (centerY && uh > textHeight + my / 2) scrollY = (textHeight - uh) / 2;
        // Limits the scroll to half a margin behind the text. There is no lower limit here, as it
        // would undo the centring.
        scrollX = std::min(scrollX, std::max(0, textWidth + mx / 2 - uw));
        scrollY = std::min(scrollY, std::max(0, textHeight + my / 2 - uh));
    }
    if (onScroll) onScroll(*this);
    if (scrollBar != nullptr && scrollBar->editor == this) scrollBar->update();
}

void EditControl::autoScroll(int32_t x, int32_t y) {
    const int32_t uw = usableWidth(), uh = usableHeight();
    const int32_t mx = horizontalMargin(), my = verticalMargin();
    int32_t sx = scrollX, sy = scrollY;
    // Scrolls by a quarter of the distance outside, 20 pixels beyond the edge giving 5. The
    // threshold of 4 is the first distance whose quarter is not zero.
    if (x < -3) sx += x / 4;
    if (x >= fullRect.w + 4) sx += (x - fullRect.w) / 4;
    if (y < -3) sy += y / 4;
    if (y >= fullRect.h + 4) sy += (y - fullRect.h) / 4;
    sx = std::clamp(sx, 0, std::max(0, textWidth + mx / 2 - uw));
    sy = std::clamp(sy, 0, std::max(0, textHeight + my / 2 - uh));
    if (centerX && uw > textWidth + mx / 2) sx = (textWidth - uw) / 2;
    if (centerY && uh > textHeight + my / 2) sy = (textHeight - uh) / 2;
    // Leaves without calling onScroll or the bar when the limits allow no further movement.
    if (sx == scrollX && sy == scrollY) return;
    scrollX = sx;
    scrollY = sy;
    if (onScroll) onScroll(*this);
    if (scrollBar != nullptr && scrollBar->editor == this) scrollBar->update();
}

// ---- input method ----

bool EditControl::procFocusIme(Window::ImeState& state) {
    static constexpr const char* kScope = "Control::EditControl::procFocusIme";
    float left = 0, top = 0, width = 0, height = 0;
    caretMetrics(left, top, width, height, "layout->HitTestTextPosition", kScope);
    Router* router = Router::get();
    const W::WindowHandle window = router != nullptr ? router->window : nullptr;
    if (!state.associated) {
        state.associated = true;
        if (window != nullptr) W::associateInputContext(window, true);
    }
    if (window == nullptr) return true;
    const W::Point at{fullRect.x + 4 + nearest(left) - scrollX, fullRect.y + 5 + nearest(top) - scrollY};
    W::setCompositionWindow(window, at,
                            W::Rect{fullRect.x, fullRect.y, fullRect.x + fullRect.w, fullRect.y + fullRect.h});
    std::wstring family = textFormat != nullptr ? textFormat->getName() : std::wstring();
    if (family.empty())
        if (const Setting::SettingService* settings = Setting::SettingService::get())
            family = settings->font.getValue("DefaultFamily").toString(L"Yu Gothic UI");
    family = family.substr(0, 31);
    const int32_t fontHeight =
        textFormat != nullptr ? -static_cast<int32_t>(std::ceil(textFormat->get()->fontSize())) : 0;
    // The font is passed on when the family or the height differs from what the shared state
    // remembers.
    if (family != state.fontFace || fontHeight != state.fontHeight) {
        state.fontFace = family;
        state.fontHeight = fontHeight;
        W::setCompositionFont(window, System::wideToUtf8(family), fontHeight);
    }
    return true;
}

void EditControl::updateImePosition() {
    Router* router = Router::get();
    // Other editors share the same window, so the one without the focus must not move the
    // composition window.
    if (router == nullptr || router->focusTarget != this || !router->imeState.associated || router->window == nullptr)
        return;
    float left = 0, top = 0, width = 0, height = 0;
    if (!caretMetrics(left, top, width, height, "layout->HitTestTextPosition",
                      "Control::EditControl::updateImePosition"))
        return;
    const W::Point at{fullRect.x + 4 + nearest(left) - scrollX, fullRect.y + 5 + nearest(top) - scrollY};
    W::setCompositionWindow(router->window, at,
                            W::Rect{fullRect.x, fullRect.y, fullRect.x + fullRect.w, fullRect.y + fullRect.h});
}

// ---- drawing ----

void EditControl::procPaint() {
    if (!canPaint()) return;
    const ControlScope scope(*this);
    fillRectangle(0, 0, fullRect.w, fullRect.h, brush(Brushes::Background));
    drawRectangle(0, 0, fullRect.w, fullRect.h, brush(focused ? Brushes::BorderFocus : Brushes::Border), 2, nullptr);
    {
        // The text area, clamped into the visible part.
        const int32_t l = std::max(fullRect.x + 4, visibleRect.x), t = std::max(fullRect.y + 4, visibleRect.y);
        const int32_t r = std::min(fullRect.x + fullRect.w - 4, visibleRect.x + visibleRect.w);
        const int32_t b = std::min(fullRect.y + fullRect.h - 4, visibleRect.y + visibleRect.h);
        if (r > l && b > t && layout.get() != nullptr) {
            const DrawScope area(*this, l, t, r, b, true);
            // Moves the origin to the scrolled text, so the boxes from the hit tests can be drawn
            // in layout coordinates as they are.
            originX = fullRect.x + 4 - scrollX;
            originY = fullRect.y + 4 - scrollY;
            if (hasSelection() && hitTestCapacity > 0) {
                std::vector<D2::HitTestMetrics> boxes;
                if (const auto hr = D2::hitTestTextRange(*layout.get(), uint32_t(selectionStart),
                                                         uint32_t(selectionEnd - selectionStart), boxes);
                    Platform::failed(hr))
                    throw System::hresultException("layout->HitTestTextRange", "Control::EditControl::drawSelectRange",
                                                   hr);
                // Drawn before the text, which would otherwise be covered.
                for (const auto& box : boxes)
                    fillRectangleF(box.left, box.top, box.left + box.width, box.top + box.height,
                                   brush(Brushes::TextSelect));
            }
            target->drawTextLayout({float(originX), float(originY)}, *layout.get(), brush(Brushes::Text));
            if (!composition.empty() && hitTestCapacity > 0) {
                // The text being composed is underlined: one whole row of pixels.
                std::vector<D2::HitTestMetrics> boxes;
                if (const auto hr = D2::hitTestTextRange(*layout.get(), uint32_t(caret), uint32_t(composition.size()),
                                                         boxes);
                    Platform::failed(hr))
                    throw System::hresultException("layout->HitTestTextRange", "Control::EditControl::drawComposition",
                                                   hr);
                for (const auto& box : boxes) {
                    // A box from 10.4 with height 17.2 ends at 27.6, so the underline fills the
                    // row from 26 to 27.
                    const float bottom = std::floor(box.top + box.height);
                    fillRectangleF(std::round(box.left), bottom - 1, std::round(box.left + box.width), bottom,
                                   brush(Brushes::Text));
                }
            }
        }
    }
    if (focused && caretVisible) {
        float left = 0, top = 0, width = 0, height = 0;
        if (caretMetrics(left, top, width, height, "layout->HitTestTextPosition", "Control::EditControl::drawCursor")) {
            // The caret is drawn outside the clipped text area, so the origin returns to the
            // control's corner and scroll and inset are applied by hand.
            originX = fullRect.x;
            originY = fullRect.y;
            int32_t x0 = static_cast<int32_t>(left) - scrollX + 4, y0 = nearest(top) - scrollY + 4;
            int32_t x1 = x0 + 1, y1 = y0 + nearest(height);
            // Clamped into the visible part.
            const int32_t vl = visibleRect.x - fullRect.x, vt = visibleRect.y - fullRect.y;
            x0 = std::clamp(x0, vl, vl + visibleRect.w), x1 = std::clamp(x1, vl, vl + visibleRect.w);
            y0 = std::clamp(y0, vt, vt + visibleRect.h), y1 = std::clamp(y1, vt, vt + visibleRect.h);
            // A caret scrolled out of view has been clamped to an empty rectangle and is not
            // drawn.
            if (x1 > x0 && y1 > y0) fillRectangle(x0, y0, x1, y1, brush(Brushes::Text));
        }
    }
}

}  // namespace Control
