/*
 * Carries one object's image through a chain of objects held in the context. collectObjectChain
 * starts a fresh chain, so it has to run before addGroupChain, which appends to the one it finds.
 * renderVideo takes the image from the input through filterVideo and outputVideo and then updates
 * the anchors, and a null image ends that run early. The passes that switch the current object
 * hold a KeepCurrent while they do so, and without a chain they have no effect.
 */
#include "render/VideoPass.h"

#include <cwchar>

#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/EffectBase.h"
#include "effect/RenderContext.h"
#include "media/gpu/ResourceBuffer.h"
#include "render/GroupLayers.h"
#include "render/KeepCurrent.h"

namespace Render {

namespace {

using Effect::EffectBase;

}  // namespace

bool VideoPass::isVideoFilter(const EffectBase& effect) {
    return effect.role == EffectBase::kFilter && !effect.disabled &&
           (effect.media == EffectBase::kVideo || effect.media == EffectBase::kVideoAudio);
}

bool VideoPass::hasVideoFilter(const RenderContext& context) {
    if (!context.chain) return false;
    for (const auto& object : *context.chain)
        for (const auto& effect : object->effects)
            if (isVideoFilter(*effect)) return true;
    return false;
}

void VideoPass::collectObjectChain(RenderContext& context, int32_t media) {
    auto chain = std::make_shared<ObjectChain>();
    chain->push_back(context.object);
    const Edit::Scene& scene = *context.scene;
    const int32_t last = std::min(scene.lastUsedLayer, scene.layerCount() - 1);
    for (int32_t layer = context.object->layer + 1; layer <= last; ++layer) {
        std::shared_ptr<Edit::Object> next = scene.findLayerObject(layer, context.frame, media);
        // An empty layer is passed over, while an object that does not start with a filter ends
        // the chain. The objects found must have at least one effect, as the first is read
        // unchecked.
        if (!next) continue;
        if (next->effects.front()->role != EffectBase::kFilter) break;
        chain->push_back(std::move(next));
    }
    context.chain = std::move(chain);
}

void VideoPass::addGroupChain(RenderContext& context, const GroupLayers& groups) {
    const std::shared_ptr<Edit::Object>& group = context.view.groupControl;
    if (!group) return;
    if (!context.chain) context.chain = std::make_shared<ObjectChain>();
    // A group with a single effect has no filters to add, but the walk still goes on outward from
    // it.
    if (group->effects.size() >= 2) context.chain->push_back(group);
    int32_t layer = groups.enclosing(*group);
    while (layer != -1) {
        std::shared_ptr<Edit::Object> outer = context.scene->findLayerObject(layer, context.frame, EffectBase::kVideo);
        if (!outer || !isGroupControl(*outer, VideoPass::kGroupControlName)) break;
        if (outer->effects.size() >= 2) context.chain->push_back(outer);
        const int32_t next = groups.enclosing(*outer);
        // Each step must reach a lower layer than the one before; this check keeps the loop from
        // running forever if it does not.
        if (next >= layer) break;
        layer = next;
    }
}

void VideoPass::preInputVideo(RenderContext& context) {
    if (!context.chain) return;
    const KeepCurrent keep(context);
    for (const auto& object : *context.chain) {
        context.setObject(object);
        for (const auto& effect : object->effects)
            if ((effect->role == EffectBase::kInput || effect->role == EffectBase::kFilter) && !effect->disabled)
                effect->preInputVideo(context);
    }
}

VideoPass::Image VideoPass::filterVideo(RenderContext& context, Image image, const EffectBase* startAfter) {
    if (!context.chain) return image;
    const KeepCurrent keep(context);
    // The flag outlives the inner loop, so whole objects ahead of startAfter are skipped too.
    // startAfter itself is not run, and if it is not in the chain the image comes back unchanged.
    bool skipping = startAfter != nullptr;
    for (const auto& object : *context.chain) {
        if (!image) break;
        context.setObject(object);
        for (const auto& effect : object->effects) {
            if (skipping) {
                skipping = effect.get() != startAfter;
                continue;
            }
            if (!isVideoFilter(*effect)) continue;
            // The image is moved into each filter and replaced by its result, so the next filter
            // works on what this one returned.
            image = effect->filterVideo(context, std::move(image));
            if (!image) return nullptr;
        }
    }
    return image;
}

VideoPass::Image VideoPass::applyFilters(RenderContext& context, Image image, const EffectBase* startAfter,
                                         RenderContext* outer) {
    // Restores the caller's anchor list on every way out, including an exception thrown by a
    // filter.
    struct KeepAnchors {
        RenderContext& context;
        Anchor::AnchorList* anchors;
        ~KeepAnchors() { context.anchorList = anchors; }
    } keep{context, context.anchorList};
    context.anchorList = nullptr;
    image = filterVideo(context, std::move(image), startAfter);
    // Only ever sets the outer flag: a shape the outer context already has is not cleared when
    // this chain has none.
    if (outer && context.customShape) outer->customShape = 1;
    return image;
}

void VideoPass::controlVideo(RenderContext& context) {
    if (!context.chain) return;
    const KeepCurrent keep(context);
    for (const auto& object : *context.chain) {
        context.setObject(object);
        for (const auto& effect : object->effects)
            if (effect->role == EffectBase::kFilter && !effect->disabled) effect->controlVideo(context);
    }
}

void VideoPass::outputVideo(RenderContext& context, const Image& image) {
    if (!image || !context.chain || context.chain->empty()) return;
    const KeepCurrent keep(context);
    const std::shared_ptr<Edit::Object>& first = context.chain->front();
    context.setObject(first);
    // The output is expected at position 1, right behind the input that renderVideo takes from the
    // front, so an object with fewer than two effects draws nothing.
    if (first->effects.size() < 2 || !context.view.frameBuffer) return;
    first->effects[1]->outputVideo(context, *context.view.frameBuffer, image);
}

void VideoPass::updateFilterAnchors(RenderContext& context, int32_t width, int32_t height) {
    if (!context.anchorList || !context.chain) return;
    const KeepCurrent keep(context);
    for (const auto& object : *context.chain) {
        context.setObject(object);
        for (const auto& effect : object->effects)
            if (isVideoFilter(*effect)) effect->updateAnchor(context, width, height);
    }
}

void VideoPass::updateOutputAnchor(RenderContext& context, int32_t width, int32_t height) {
    if (!context.anchorList || !context.chain || context.chain->empty()) return;
    const KeepCurrent keep(context);
    const std::shared_ptr<Edit::Object>& first = context.chain->front();
    context.setObject(first);
    if (first->effects.size() >= 2) first->effects[1]->updateAnchor(context, width, height);
}

void VideoPass::renderVideo(RenderContext& context, Image& previousObjectImage) {
    if (!context.object || context.object->effects.empty()) return;
    if (context.object->clipping) context.view.cameraControl.reset();  // masks are drawn without the camera
    context.previousObjectImage = &previousObjectImage;
    const std::shared_ptr<EffectBase>& input = context.object->effects.front();
    // Names the input only when no video filter of the chain will run, since a filter would still
    // change the image. It is cleared right after inputVideo, so the filters and the output do not
    // see it.
    context.drawOnlyInput = hasVideoFilter(context) ? nullptr : input.get();
    Image image = input->inputVideo(context);
    context.drawOnlyInput = nullptr;
    context.previousObjectImage = nullptr;
    if (!image) return;
    // Dropped only now because the input could still reach the former image through the context.
    // If the input makes no image the former one stays, but if a filter then returns none the next
    // object finds it empty.
    previousObjectImage.reset();
    image = filterVideo(context, std::move(image), nullptr);
    if (!image) return;
    outputVideo(context, image);
    // Read after the filters, so the anchors get the size of the image actually drawn, and before
    // the image is moved away below.
    const auto width = static_cast<int32_t>(image->width);
    const auto height = static_cast<int32_t>(image->height);
    // Plain placement leaves out the filters' anchors only; the output's anchor is still updated.
    if (!context.plainPlacement) updateFilterAnchors(context, width, height);
    updateOutputAnchor(context, width, height);
    previousObjectImage = std::move(image);
}

}  // namespace Render
