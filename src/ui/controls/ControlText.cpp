/*
 * Lays out a text in the shared control format and keeps its size in whole pixels; layOut has to
 * succeed once before trimTo or fitTo does anything.
 */
#include "ui/controls/ControlText.h"

#include <cmath>

#include "media/gpu/ResourceService.h"

namespace Window {

bool ControlText::layOut(const std::wstring& text) {
    Resource::ResourceService* resources = Resource::ResourceService::get();
    if (text.empty() || resources == nullptr) return false;
    format_ = resources->textFormats[Resource::ResourceService::kControl].get();
    if (format_ == nullptr) return false;
    layout.create(*format_, text.c_str(), static_cast<int32_t>(text.size()));
    const auto size = layout.getSize();
    // Rounded up so that the text fits its measured box: 41.2 becomes 42.
    width = static_cast<int32_t>(std::ceil(size.width));
    height = static_cast<int32_t>(std::ceil(size.height));
    return true;
}

void ControlText::trimTo(float w) {
    if (format_ == nullptr) return;
    layout.setTrimming(w, format_->getTrimmingSign());
    const auto size = layout.getSize();
    width = static_cast<int32_t>(std::ceil(size.width));
    height = static_cast<int32_t>(std::ceil(size.height));
}

bool ControlText::fitTo(float w) {
    // A text that fits keeps its layout untouched and gets no trimming.
    if (format_ == nullptr || static_cast<float>(width) <= w) return false;
    trimTo(w);
    return true;
}

}  // namespace Window
