/*
 * Two child controls share one rectangle, a button face and a text editor, and setEditing decides
 * which of them is visible. A press on the face opens the editor with the whole value selected;
 * what is typed there comes back through onChange into editChanged, which hands it to setText and
 * so to changeAction. Return, Escape or losing the focus closes the editor. The editing flag does
 * not tell that the editor is open: the first typed change raises it and setEditing lowers it.
 */
#include "ui/controls/ButtonInputControl.h"

#include <cmath>

#include "media/gpu/ResourceService.h"
#include "platform/draw2d/RenderTarget.h"
#include "platform/window/InputMethod.h"
#include "platform/window/KeyMap.h"
#include "ui/framework/WindowMouseService.h"

namespace Control {

namespace W = Platform::window;
using Brushes = Window::StyleBrushList;
using Router = Window::WindowMouseService;

ButtonInputControl::Button::Button(ButtonInputControl& owner, Window::ControlContainer& inner)
    : ButtonControl(inner, 0, 0, 0, 0), input(&owner) {}

void ButtonInputControl::Button::procLButtonDown(int32_t, int32_t) { input->setEditing(true); }

bool ButtonInputControl::Button::paintsOpaque() const { return enabled || opaqueBrush(Brushes::Grouping); }

void ButtonInputControl::Button::procPaint() {
    if (!canPaint()) return;
    const ControlScope scope(*this);
    const int32_t w = fullRect.w, h = fullRect.h;
    if (!enabled) {
        fillRectangle(0, 0, w, h, brush(Brushes::Grouping));
        return;
    }
    fillRectangle(0, 0, w, h,
                  brush(dragging  ? Brushes::BorderFocus
                        : hovered ? Brushes::ButtonBodyHover
                                  : Brushes::ButtonBody));
    const std::wstring& shown = input->valueText.empty() ? input->placeholderText : input->valueText;
    if (shown.empty() || input->textFormat == nullptr) return;
    Resource::TextLayout laid;
    laid.create(*input->textFormat, shown.c_str(), static_cast<int32_t>(shown.size()));
    const auto size = laid.getSize();
    const int32_t tw = static_cast<int32_t>(std::ceil(size.width)), th = static_cast<int32_t>(std::ceil(size.height));
    // The layout is drawn straight on the target, so the control's origin is added here. A face
    // 100 wide with a text 41 wide starts it at (100 - 41) / 2 = 29.
    target->drawTextLayout({float(originX + (w - tw) / 2), float(originY + (h - th) / 2)}, *laid.get(),
                           brush(Brushes::Text));
}

ButtonInputControl::Edit::Edit(ButtonInputControl& owner, Window::ControlContainer& inner)
    : EditControl(inner), input(&owner) {}

bool ButtonInputControl::Edit::procKeyDown(int32_t key) {
    // Both keys just give up the focus, and procFocusLost then closes the editor. The value was
    // already taken over while typing, so Escape does not bring the old one back.
    if (key == W::kVkReturn || key == W::kVkEscape) {
        Router* router = Router::get();
        if (router != nullptr && router->focusTarget == this) router->setFocus(nullptr);
        return true;
    }
    return EditControl::procKeyDown(key);
}

void ButtonInputControl::Edit::procFocusLost(Window::WindowMouse* cause) {
    EditControl::procFocusLost(cause);
    input->setEditing(false);
    if (Router* router = Router::get()) router->currentCursor = router->defaultCursor;
}

void ButtonInputControl::Edit::setFocus(bool take) {
    if (take)
        input->setEditing(true);
    else
        EditControl::setFocus(false);
}

// Asks the face, because the editor itself is hidden until it gets the focus.
bool ButtonInputControl::Edit::canFocus() { return input->face.visible && input->face.enabled; }

// The container is declared before face and edit, so it exists when they are constructed in it. It
// keeps pointers to this control's rectangles, not copies.
ButtonInputControl::ButtonInputControl(Window::WindowControl& parent, int32_t x, int32_t y, int32_t w, int32_t h)
    : WindowControlRenderTarget(parent, x, y, w, h),
      container(priority + 1, &visibleRect, &fullRect),
      face(*this, container),
      edit(*this, container) {
    setupParts();
}

ButtonInputControl::ButtonInputControl(Window::ControlContainer& owner, int32_t x, int32_t y, int32_t w, int32_t h)
    : WindowControlRenderTarget(owner, x, y, w, h),
      container(priority + 1, &visibleRect, &fullRect),
      face(*this, container),
      edit(*this, container) {
    setupParts();
}

void ButtonInputControl::setupParts() {
    if (Resource::ResourceService* resources = Resource::ResourceService::get())
        textFormat = resources->textFormats[Resource::ResourceService::kEditControl].get();
    edit.visible = false;
    edit.centerX = true;
    edit.centerY = true;
    edit.onChange = [this](EditControl& e) { editChanged(e.text); };
    container.updateChildLayout();
}

void ButtonInputControl::setPattern(const std::wstring& value) {
    pattern = value;
    if (pattern.empty())
        matcher_.reset();
    else
        matcher_.emplace(pattern);
}

bool ButtonInputControl::setText(const std::wstring& value, bool copyToEdit, bool notify) {
    std::wsmatch found;
    // With the pattern #?([0-9a-f]{6}) the text #12ab34 gives 12ab34. A pattern without a group
    // gives an empty value even when it matches.
    if (matcher_ && std::regex_match(value, found, *matcher_))
        valueText = found.size() > 1 && found[1].matched ? found[1].str() : std::wstring();
    else if (!matcher_)
        valueText = value;  // without a pattern every text is its own value
    else
        valueText = defaultText;
    // EditControl::setText does not call onChange, so this copy does not come back through
    // editChanged.
    if (copyToEdit) edit.setText(valueText);
    face.invalidate();
    if (notify && changeAction) changeAction(*this);
    return true;
}

void ButtonInputControl::editChanged(const std::wstring& typed) {
    if (!editing) {
        editing = true;
        if (beginAction) beginAction(*this);
    }
    if (typed.empty() && !defaultText.empty()) setText(defaultText, false, true);
    // Half-typed text stops here; setText would replace the value with the default text.
    if (matcher_ && !std::regex_match(typed, *matcher_)) return;
    setText(typed, false, true);
}

void ButtonInputControl::setEditing(bool on) {
    // Lowered before endAction runs, so an action that calls setEditing again does not end the
    // same edit twice. Without a typed change neither beginAction nor endAction is called.
    if (editing) {
        editing = false;
        if (endAction) endAction(*this);
    }
    Router* router = Router::get();
    if (on) {
        face.visible = false;
        edit.visible = true;
        edit.setText(valueText);
        edit.select(0, edit.length, edit.length);
        if (router != nullptr && router->focusTarget != &edit) router->setFocus(nullptr);
        // The qualified call skips Edit::setFocus, which would call setEditing again without end.
        edit.EditControl::setFocus(true);
        // Text goes through the input method.
        if (router != nullptr && !router->imeState.associated) {
            router->imeState.associated = true;
            if (router->window != nullptr) W::associateInputContext(router->window, true);
        }
    } else {
        face.visible = true;
        edit.visible = false;
        if (router != nullptr && router->focusTarget == &edit) router->setFocus(nullptr);
    }
    edit.invalidate();
    face.invalidate();
}

void ButtonInputControl::procMove() { container.updateChildLayout(); }

void ButtonInputControl::procPaint() {
    for (size_t i = 0; i < container.children.size(); ++i) container.children[i]->procPaint();
}

}  // namespace Control
