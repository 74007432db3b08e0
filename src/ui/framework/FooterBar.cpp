/*
 * Paints the strip along the bottom of the window and repaints it when its state changes. The two
 * setters compare new values with the stored ones and, on a difference, go through redraw, which
 * paints the strip without a paint of the whole window. Drawing reads the stored texts, message
 * and ratio, and a message that is not empty is what switches the strip to its progress display.
 * Each text keeps its layout in its own slot, so repeated draws of the same text reuse it.
 */
#include "ui/framework/FooterBar.h"

#include <algorithm>
#include <cmath>

#include "core/TranslateService.h"
#include "media/gpu/ResourceService.h"
#include "platform/draw2d/RenderTarget.h"
#include "ui/framework/StyleBrushList.h"
#include "ui/framework/StyleMetrics.h"
#include "ui/framework/WindowMouseService.h"
#include "ui/framework/WindowService.h"

namespace Window {

// The text format is looked up once here, so a resource service created later is not picked up.
// The pointers are borrowed and have to stay valid while the footer uses them.
FooterBar::FooterBar(WindowService& service)
    : area(service),
      textFormat(Resource::ResourceService::get() != nullptr
                     ? Resource::ResourceService::get()->textFormats[Resource::ResourceService::kFooter].get()
                     : nullptr),
      windowService(&service),
      router(WindowMouseService::get()),
      brushes(&service.brushes) {}

const FooterBar::LaidOut& FooterBar::laidOut(LaidOut& slot, const std::wstring& text) {
    // A new slot holds an empty text, so an empty text returns here at first with no layout and
    // zero size.
    if (slot.text == text) return slot;
    slot.layout.layout.object.reset();
    slot.width = slot.height = 0;
    slot.text.clear();  // until the text is laid out: a layout that threw is tried again
    // An empty text needs no layout (and no font): it has no size.
    if (!text.empty() && textFormat != nullptr) {
        slot.layout.create(*textFormat, text.c_str(), static_cast<int32_t>(text.size()));
        const auto size = slot.layout.getSize();
        slot.width = static_cast<int32_t>(std::ceil(size.width));
        slot.height = static_cast<int32_t>(std::ceil(size.height));
    }
    slot.text = text;
    return slot;
}

void FooterBar::setText(const std::wstring* left, const std::wstring* right) {
    const bool changed = (left != nullptr && *left != leftText) || (right != nullptr && *right != rightText);
    if (!changed) return;
    if (left != nullptr) leftText = *left;
    if (right != nullptr) rightText = *right;
    redraw();
}

void FooterBar::setProgress(const std::wstring& text, const std::wstring* detail, float progress) {
    std::wstring shown = Translate::translated(Translate::TranslateService::Table::Message, text.c_str());
    // Without a message a detail alone would keep the progress (and the wait cursor) up for good.
    if (detail != nullptr && !text.empty()) shown += L" " + *detail;
    // The comparison uses the translated text with its detail, so progress that only advances the
    // ratio redraws the bar but leaves the cursor alone.
    if (shown == message) {
        if (progress != ratio || std::isnan(progress)) {
            ratio = progress;
            redraw();
        }
        return;
    }
    message = shown;
    if (router != nullptr) {
        router->currentCursor =
            message.empty() ? &WindowMouseService::MouseCursor::Arrow : &WindowMouseService::MouseCursor::Wait;
        router->applyCursor();
    }
    ratio = progress;
    redraw();
}

void FooterBar::redraw() {
    if (area.target == nullptr || area.root->target == nullptr) return;
    const int32_t top = windowService->height - FooterHeight;
    const Media::RenderTarget::DrawScope footer(area, 0, top, windowService->width, top + FooterHeight, true);
    draw();
    // The panels' borders reach into the footer's top row; a paint of the
    // window draws them over the footer, and so does this, within it.
    windowService->drawSeparators();
}

void FooterBar::draw() {
    // Also once the window went (its target is no longer drawn on).
    if (area.target == nullptr || area.root->target == nullptr) return;
    const int32_t width = windowService->width;
    const int32_t height = FooterHeight;
    const int32_t top = windowService->height - height;
    const int32_t p = height / 3;
    // Fills inside this scope count from the footer's own corner, while text layouts are placed on
    // the target itself and need the area's origin added.
    const Media::RenderTarget::DrawScope footer(area, 0, top, width, top + height, true);
    if (!message.empty()) {
        area.fillRectangle(0, 0, width, height, brushes->get(StyleBrushList::FooterProgress0));
        // With a width of 1000, a ratio of 0.25 fills 250 pixels; a ratio of zero leaves just the
        // background.
        if (ratio > 0)
            area.fillRectangle(0, 0, static_cast<int32_t>(float(width) * ratio), height,
                               brushes->get(StyleBrushList::FooterProgress1));
    } else {
        area.fillRectangle(0, 0, width, height, brushes->get(StyleBrushList::Footer));
    }
    const LaidOut& left = message.empty() ? laidOut(leftLaid_, leftText) : laidOut(messageLaid_, message);
    const LaidOut& right = laidOut(rightLaid_, rightText);
    const int32_t rightX = width - right.width - p;
    if (right.layout.get() != nullptr)
        area.target->drawTextLayout({float(area.originX + rightX), float(area.originY + (height - right.height) / 2)},
                                    *right.layout.get(), brushes->get(StyleBrushList::Text));
    // The left text has to end one padding before the right one. With width 1000, p 8 and a right
    // text of 100, rightX is 892 and the clip 884; a right text wider than the window clamps it to
    // 0.
    const int32_t clip = std::clamp(rightX - p, 0, windowService->width);
    const Media::RenderTarget::DrawScope leftPart(area, 0, 0, clip, height, false);
    if (left.layout.get() != nullptr)
        area.target->drawTextLayout({float(area.originX + p), float(area.originY + (height - left.height) / 2)},
                                    *left.layout.get(), brushes->get(StyleBrushList::Text));
}

}  // namespace Window
