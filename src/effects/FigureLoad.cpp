/*
 * Supplies a figure picture as the object's input. The figure item is in one of two states: a key
 * into the service's figure list, or index -1 with the path of an SVG file, and drawing and naming
 * both branch on that index. itemEvent moves the item between the states, taking a given file in
 * and falling back to a list figure when the file cannot be loaded. A null image means there is
 * nothing to draw.
 */
#include "effects/FigureLoad.h"

#include <cmath>

#include "core/FileName.h"
#include "core/TranslateService.h"
#include "edit/Project.h"
#include "effect/RenderContext.h"
#include "media/figure/FigureList.h"
#include "media/figure/SvgDocument.h"
#include "media/gpu/ResourceBuffer.h"
#include "media/gpu/ResourceService.h"
#include "plugin/InputService.h"

namespace Effect {

FigureLoad::FigureLoad() {
    role = kInput;
    media = kVideo;
    placement = kVideo;
    figure.notify = 1;
}

// The aspect only ever shrinks one side: size 100 gives 75 x 100 at aspect 25 and 100 x 75 at -25.
// Width and height are written only on success.
bool FigureLoad::figureSize(double size, double aspect, uint32_t& width, uint32_t& height) {
    double w = size, h = size;
    if (aspect > 0)
        w = size * (100 - aspect) * 0.01;
    else if (aspect < 0)
        h = size * (aspect + 100) * 0.01;
    // Tested before rounding up, so a side of 0.5 is refused instead of becoming 1, while 16.5
    // becomes 17. The negated form also refuses NaN.
    if (!(w >= 1) || !(h >= 1)) return false;
    width = static_cast<uint32_t>(std::ceil(w));
    height = static_cast<uint32_t>(std::ceil(h));
    return true;
}

std::shared_ptr<Media::ResourceBuffer> FigureLoad::inputVideo(Render::RenderContext& context) {
    uint32_t width = 0, height = 0;
    if (!figureSize(size.getValue(context), aspect.getValue(context), width, height)) return nullptr;
    const Media::ColorRgba rgba{color.red / 255.0f, color.green / 255.0f, color.blue / 255.0f, 1};
    if (figure.index == -1) {
        if (figure.path.empty()) return nullptr;
        std::shared_ptr<Media::ResourceBuffer> drawn =
            Media::SvgDocument::createResourceBuffer(figure.path, width, height, rgba, 0);
        // A file gone or no longer a drawing is told as any unreadable file is.
        if (!drawn && !Media::SvgDocument::canLoad(figure.path))
            if (Plugin::InputService* input = Plugin::InputService::get()) input->reportUnreadable(figure.path);
        // Still null when the drawing failed; a file that canLoad accepts fails here without a
        // report.
        return drawn;
    }
    const Resource::ResourceService* resources = Resource::ResourceService::get();
    if (!resources || !resources->figures) return nullptr;
    return resources->figures->createFigure(figure.index, width, height, rgba,
                                            static_cast<float>(lineWidth.getValue(context)), rounded.value != 0);
}

std::wstring FigureLoad::getDisplayName() const {
    if (figure.index == -1) {
        const size_t slash = figure.path.find_last_of(L"/\\");
        // Only the part after the last separator is shown, with its extension; either slash
        // counts.
        return slash == std::wstring::npos ? figure.path : figure.path.substr(slash + 1);
    }
    const Resource::ResourceService* resources = Resource::ResourceService::get();
    if (!resources || !resources->figures) return EffectBase::getDisplayName();
    const auto& names = resources->figures->names;
    const auto found = names.find(figure.index);
    if (found == names.end()) return EffectBase::getDisplayName();
    if (Translate::TranslateService::get() && Translate::TranslateService::isActive())
        return Translate::translateListItem(names, figure.index);
    return found->second;
}

bool FigureLoad::itemEvent(const ItemEvent& event) {
    switch (event.kind) {
    case ItemEvent::kFileGiven:
        // An empty path leaves the current figure alone, yet the event still counts as handled.
        if (!event.path.empty()) {
            std::wstring path = event.path;
            System::FileName::expandVariable(path);
            figure.path = std::move(path);
            figure.index = -1;
        }
        return true;
    case ItemEvent::kItemChanged:
        // Only the file state needs checking. The path is cleared and the index replaced together,
        // so the item does not stay in the file state with a path that cannot be drawn. Key 1 is
        // preferred, and also used when no list is available; a list holding only 2 and 5 gives
        // its first entry instead.
        if (figure.index == -1 && !Media::SvgDocument::canLoad(figure.path)) {
            figure.path.clear();
            int32_t key = 1;
            if (const Resource::ResourceService* resources = Resource::ResourceService::get();
                resources && resources->figures && !resources->figures->names.empty() &&
                !resources->figures->names.count(1))
                key = resources->figures->names.begin()->first;
            figure.index = key;
            Edit::Project::postError(L"このファイルには対応していません");
            return false;
        }
        return true;
    default: return false;
    }
}

bool FigureLoad::isSupportedFile(const std::wstring& path) const {
    const size_t slash = path.find_last_of(L"/\\");
    // Cutting the folders off first keeps a dot in a folder name from being taken for an
    // extension. The file itself is not opened here.
    const std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    return System::FileName::getExtension(name.c_str()) == L"svg";
}

}  // namespace Effect
