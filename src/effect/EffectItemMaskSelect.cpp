/*
 * Keeps one mask choice (a scene, a figure of the shared list or a path) and turns it into text
 * and, for a frame, into a picture. Each setter drops the other two choices, because the readers
 * test the scene id first, then the index, then the path, and a leftover id would hide a newer
 * choice. Pictures come from the installed MaskImageSource, while scene names and timing are asked
 * of modelQueries().
 */
#include "effect/EffectItemMaskSelect.h"

#include "core/FileName.h"
#include "core/IniWriter.h"
#include "core/StringHelper.h"
#include "core/TextConvert.h"
#include "effect/EffectItemFigureSelect.h"
#include "effect/EffectItemCheck.h"
#include "effect/ModelQueries.h"
#include "effect/RenderContext.h"

namespace Effect {

EffectItemMaskSelect::EffectItemMaskSelect(ItemList* list, std::wstring name, EffectItemCheck* fitScene)
    : EffectItem(list, kMask, std::move(name)), options(&EffectItemFigureSelect::getFigureList()), fitScene(fitScene) {}

// Takes over the choice only. options and fitScene stay as they are, since fitScene points at a
// check item of this item's own effect.
void EffectItemMaskSelect::copyFrom(const EffectItem& other) {
    const auto& o = static_cast<const EffectItemMaskSelect&>(other);
    index = o.index;
    sceneId = o.sceneId;
    path = o.path;
}

bool EffectItemMaskSelect::equals(const EffectItem& other) const {
    const auto& o = static_cast<const EffectItemMaskSelect&>(other);
    return index == o.index && sceneId == o.sceneId && path == o.path;
}

std::unique_ptr<EffectItem> EffectItemMaskSelect::clone() const {
    return std::make_unique<EffectItemMaskSelect>(*this);
}

std::string EffectItemMaskSelect::toString() const {
    if (sceneId >= 0) {
        std::wstring sceneName;
        modelQueries().findSceneName(sceneId, sceneName);
        return System::wideToUtf8(sceneName);
    }
    if (index >= 0) return System::wideToUtf8(options->nameOf(index));
    return System::wideToUtf8(path);
}

void EffectItemMaskSelect::writeValue(System::IniWriter& out) const {
    if (sceneId >= 0) return EffectItem::writeValue(out);  // the scene's name is looked up as a copy
    if (index >= 0) return out.nameValue(options->nameOf(index));
    out.wideValue(path);
}

void EffectItemMaskSelect::fromString(std::string_view text) {
    const std::wstring value = System::utf8ToWide(text);
    // A figure name wins over a scene of the same name. Text that fits none of the three kinds
    // leaves the item as it was.
    if (options->contains(value)) {
        index = options->indexOf(value);
        sceneId = -1;
        path.clear();
        return;
    }
    if (const int32_t id = value.empty() ? -1 : modelQueries().findSceneId(value); id >= 0) {
        sceneId = id;
        index = -1;
        path.clear();
        return;
    }
    // Only a dot or a leading * marks a path: "a.png" and "*buf" are stored, an unknown "abc" is
    // ignored.
    if (value.find(L'.') != std::wstring::npos || (!value.empty() && value[0] == L'*'))
        EffectItemMaskSelect::setFilePath(value);
}

bool EffectItemMaskSelect::getFilePath(std::wstring& out) const {
    // The result is true even while a figure or scene is in use; the path is simply empty then.
    out = path;
    return true;
}

void EffectItemMaskSelect::setFilePath(const std::wstring& value) {
    if (value.empty()) return;
    path = value;
    System::FileName::expandVariable(path);
    System::replaceLineBreaks(path);  // kept on one line of the project file
    index = -1;
    sceneId = -1;
}

void EffectItemMaskSelect::setListValue(int32_t value) {
    path.clear();
    sceneId = -1;
    index = options->listedOrFirst(value);
}

void EffectItemMaskSelect::setSceneValue(int32_t id) {
    path.clear();
    std::wstring sceneName;
    if (modelQueries().findSceneName(id, sceneName)) {
        sceneId = id;
        index = -1;
    } else {
        sceneId = -1;
        // An unknown scene falls back to the first figure, so its id is not kept.
        index = options->firstIndex();
    }
}

double EffectItemMaskSelect::maskSeconds(const Render::RenderContext& context) const {
    if (!context.object) return 0;
    const ModelQueries& model = modelQueries();
    double rate = 30, scale = 1;
    if (context.scene) {
        // Taken only as a pair and only when positive, which keeps the divisions by rate below
        // valid; otherwise 30 and 1 stay.
        const int32_t r = model.sceneRate(*context.scene), s = model.sceneScale(*context.scene);
        if (r > 0 && s > 0) rate = r, scale = s;
    }
    const int32_t start = model.objectStart(*context.object), end = model.objectEnd(*context.object);
    double t = (context.frame - start) * scale / rate;
    double sceneLength;
    const MaskImageSource* source = MaskImageSource::installed;
    if (fitScene && fitScene->value && source && source->sceneSeconds(sceneId, sceneLength)) {
        // The end frame is inclusive, hence the + 1. At 30 frames a second, frames 10 to 69 last 2
        // seconds, so frame 40 (t = 1) maps to second 5 of a 10 second scene.
        const double objectLength = (end - start + 1) * scale / rate;
        t = objectLength > 0 ? sceneLength * t / objectLength : 0;
    }
    return t;
}

std::shared_ptr<Media::ResourceBuffer> EffectItemMaskSelect::getMaskImage(const Render::RenderContext& context,
                                                                          uint32_t width, uint32_t height) const {
    const MaskImageSource* source = MaskImageSource::installed;
    if (!source) return nullptr;
    if (sceneId >= 0) return sceneId == 0 ? nullptr : source->sceneFrame(sceneId, maskSeconds(context));
    if (index >= 0) return source->figure(index, width, height);
    if (path.empty()) return nullptr;
    // The marker is cut off before the lookup: "*buf" asks for the buffer "buf".
    if (path[0] == L'*') return source->named(context, System::wideToUtf8(path.substr(1)));
    return source->file(path);
}

void EffectItemMaskSelect::preloadMaskImage(const Render::RenderContext& context) const {
    const MaskImageSource* source = MaskImageSource::installed;
    if (!source) return;
    // Uses the same maskSeconds as getMaskImage, so the frame asked for ahead is the one fetched
    // later. Figures and named buffers have nothing to preload here.
    if (sceneId > 0)
        source->preloadSceneFrame(sceneId, maskSeconds(context));
    else if (sceneId < 0 && index < 0 && !path.empty() && path[0] != L'*')
        source->preloadFile(path);
}

}  // namespace Effect
