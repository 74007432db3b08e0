/*
 * Walks one frame of a scene from its lowest layer up and turns the objects it finds into calls on
 * the worker's virtual hooks. The RenderSection constructor runs the whole pass: it fills the
 * context, queues the sizing, enters the scene, walks and queues the closing. Group, camera and
 * clipping state lives in the section and is brought up to date before a layer's object is
 * dispatched, so each hook sees what applies to that layer. Nested walks of one worker share its
 * open keys and byte total, which no lock protects.
 */
#include "render/RenderWorkerBase.h"

#include <algorithm>
#include <cwchar>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "core/EventCommandPost.h"
#include "core/Log.h"
#include "core/TranslateService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemInteger.h"
#include "platform/os/SystemInfo.h"
#include "render/VideoPass.h"

namespace Render {

namespace {

using Effect::EffectBase;

bool named(const EffectBase& effect, const wchar_t* name) { return std::wcscmp(effect.name, name) == 0; }

void discardText(intptr_t payload) { delete reinterpret_cast<std::wstring*>(payload); }

std::wstring message(const wchar_t* text) {
    return Translate::translated(Translate::TranslateService::Table::Message, text);
}

// A scene too deep is told once per scene (by its id and name) in the run,
// in the UI's language: in the log and, in the program, in an error box.
// BUDGET names the memory bound a scene passed, 0 the depth limit.
void tellTooDeep(const Edit::Scene& scene, uint64_t budget) {
    static std::mutex mutex;
    static auto* told = new std::set<std::pair<int32_t, std::wstring>>;  // used by render threads to the end
    {
        // Covers only the set, so translating, logging and posting run without the lock.
        std::lock_guard lock(mutex);
        if (!told->emplace(scene.id, scene.name).second) return;
    }
    std::wstring text = message(L"シーンの入れ子が深すぎるため描画しません") + L": \"" + scene.name + L"\"\n";
    if (budget != 0)
        text += message(L"入れ子のシーンが同時に使うメモリの上限") + L": " + std::to_wstring(budget >> 20) + L" MB";
    else
        text += message(L"入れ子にできるシーンの数の上限") + L": " +
                std::to_wstring(RenderWorkerBase::kSceneDepthMax);
    System::Log::warn("Render::RenderWorkerBase::enterScene", L"%ls", text.c_str());
    auto posted = std::make_unique<std::wstring>(text);
    // The unique_ptr owns the text until the post succeeds; on false it frees the text on return.
    if (Event::postEventCommandOnceBound(Event::EventCommandType::ShowError, reinterpret_cast<intptr_t>(posted.get()),
                                         discardText))
        (void)posted.release();  // the UI thread frees it after showing it
}

}  // namespace

uint64_t RenderWorkerBase::machineNestedSceneBudget() {
    static const uint64_t budget = [] {
        constexpr uint64_t kLeast = uint64_t{256} << 20, kMost = uint64_t{2} << 30;
        uint64_t installedKb = 0;
        if (Platform::failed(Platform::os::installedMemoryKb(installedKb))) return kLeast;
        // The size comes in KB, hence the shift. 8 GB installed gives 1 GB; 1 GB would give 128 MB
        // and is raised to 256 MB; 32 GB would give 4 GB and is cut to 2 GB.
        return std::clamp((installedKb << 10) / 8, kLeast, kMost);
    }();
    return budget;
}

uint64_t RenderWorkerBase::nestedSceneBytes(const Edit::Scene& scene) {
    // Widened before multiplying so that large sizes don't overflow 32 bits; a negative side
    // counts as 0. A 1920x1080 scene takes 2,073,600 * 40 = 82,944,000 bytes, so a 256 MB budget
    // holds three such nested walks but not a fourth.
    return static_cast<uint64_t>(std::max(scene.videoWidth, 0)) * static_cast<uint64_t>(std::max(scene.videoHeight, 0)) *
           kNestedBytesPerPixel;
}

bool RenderWorkerBase::enterScene(const Edit::Scene& scene, int32_t key, uint64_t bytes) {
    constexpr const char* kScope = "Render::RenderWorkerBase::RenderSection::RenderSection";
    // The outermost walk draws the frame asked for whatever its size; the
    // walks nested in it count against the budget.
    const bool nested = !sceneKeys_.empty();
    // Both limits are checked before the key is inserted, so a refusal leaves nothing to undo.
    // Reaching the budget exactly is still allowed.
    if (sceneKeys_.size() >= kSceneDepthMax || (nested && nestedBytes_ + bytes > nestedSceneBudget_)) {
        tellTooDeep(scene, sceneKeys_.size() < kSceneDepthMax ? nestedSceneBudget_ : 0);
        return false;
    }
    if (!sceneKeys_.insert(key).second) {
        System::Log::warn(kScope, "recursive scene. index=%d num=%d", key, static_cast<int32_t>(sceneKeys_.size()));
        return false;
    }
    if (nested) nestedBytes_ += bytes;
    return true;
}

void RenderWorkerBase::leaveScene(int32_t key, uint64_t bytes) {
    // The key goes first, so an empty set means the outermost walk has just closed and the total
    // restarts at 0. BYTES must be what enterScene was given; the min keeps the unsigned total
    // from wrapping.
    sceneKeys_.erase(key);
    // The outermost walk held nothing against the budget.
    nestedBytes_ = sceneKeys_.empty() ? 0 : nestedBytes_ - std::min(nestedBytes_, bytes);
}

void RenderWorkerBase::clearScenes() {
    sceneKeys_.clear();
    nestedBytes_ = 0;
}

int64_t RenderWorkerBase::layerRange(const Edit::Object& control) {
    // Needs at least one effect. A control without a range item counts as range 0, the whole
    // range.
    Effect::EffectItemInteger* range = control.effects.front()->getLayerRange();
    const int32_t n = range ? range->value : 0;
    return n == 0 ? kWholeRange : n;
}

RenderWorkerBase::RenderSection::RenderSection(RenderWorkerBase& worker, Edit::Scene& scene, int32_t frame,
                                               Media::RenderBuffer& target, ResourceCache* cache,
                                               Anchor::AnchorList* anchors, int32_t mediaFrameOffset,
                                               int32_t highestLayer, bool preInput) {
    context.scene = &scene;
    context.frame = frame;
    context.preciseFrame = frame;
    context.mediaFrameOffset = mediaFrameOffset;
    context.view.frameBuffer = &target;
    context.resourceCache = cache;
    context.anchorList = anchors;

    // Queued before the entry check, so a refused scene still gets its target sized and cleared.
    worker.queueSizing(*this, target, scene.videoWidth, scene.videoHeight);

    // The offset lets a scene's picture walk and its walk ahead be open together: scene 3 uses
    // keys 3 and 1000000003.
    const int32_t key = scene.id + (preInput ? kPreInputKey : 0);
    const uint64_t bytes = nestedSceneBytes(scene);
    if (!worker.enterScene(scene, key, bytes)) return;  // the target stays cleared
    // Built only after a successful entry, so a refused walk never closes another's key. Its
    // destructor also runs when a hook throws.
    struct KeyRelease {
        RenderWorkerBase& worker;
        int32_t key;
        uint64_t bytes;
        ~KeyRelease() { worker.leaveScene(key, bytes); }
    } release{worker, key, bytes};
    walk(worker, highestLayer);
    worker.queueClosing(*this);
}

void RenderWorkerBase::RenderSection::walk(RenderWorkerBase& worker, int32_t highestLayer) {
    Edit::Scene& scene = *context.scene;
    // A scene without layers gives -1 and the loop doesn't run.
    const int32_t last = std::min({scene.lastUsedLayer, highestLayer, scene.layerCount() - 1});
    for (int32_t i = 0; i <= last; ++i) {
        std::shared_ptr<Edit::Object> object = scene.findLayerObject(i, context.frame, EffectBase::kVideo);
        if (!object) continue;
        context.layer = i;
        while (!groups.empty() && groups.back().lastLayer < i) groups.pop_back();
        // The innermost group still in range. An outer group that ended earlier may remain beneath
        // it, and is popped once the inner one is gone.
        context.view.groupControl = groups.empty() ? nullptr : groups.back().object;
        if (const auto& camera = context.view.cameraControl;
            camera && static_cast<int64_t>(camera->layer) + layerRange(*camera) < i) {
            // The batch is flushed while the view still holds its camera. A camera on layer 2 with
            // range 3 acts through layer 5, so an object on layer 6 brings it here.
            worker.flushCameraBatch(*this);
            context.view.cameraControl.reset();
        }
        if (clipping.mask && clipping.lastLayer != 0 && clipping.lastLayer < i) worker.finishClipping(*this);

        const EffectBase& first = *object->effects.front();
        if (first.role == EffectBase::kControl) {
            setClippingEnd(*object);
            control(worker, object);
        } else if (first.role == EffectBase::kInput && object->effects.size() >= 2 &&
                   (object->effects[1]->media == EffectBase::kVideo ||
                    object->effects[1]->media == EffectBase::kVideoAudio)) {
            // Skips setClippingEnd, so the end stays open across a run of clipping objects until
            // another kind of object follows.
            if (object->clipping) {
                worker.renderClippingObject(*this, object);
                continue;
            }
            setClippingEnd(*object);
            if (context.view.cameraControl)
                worker.queueCameraObject(*this, object);
            else
                worker.renderObject(*this, object);
        }
        // Filter objects reach the drawing through the chain of the object before them.
    }
    // Closes whatever reaches past the last layer. Both hooks are called even when nothing is
    // open, so an override must accept an empty queue and no mask.
    worker.flushCameraBatch(*this);
    worker.finishClipping(*this);
}

void RenderWorkerBase::RenderSection::setClippingEnd(const Edit::Object& object) {
    // Only the first object after the clipping objects decides. It lies above at least one of
    // them, so its layer is never 0 and 0 can mean unknown.
    if (!clipping.mask || clipping.lastLayer != 0) return;
    // A control with a layer range on layer 4 and range 3 gives 7; a plain object there gives 4,
    // so the clipping covers that object alone.
    clipping.lastLayer = object.layerRangeControl ? static_cast<int64_t>(object.layer) + layerRange(object) : object.layer;
}

void RenderWorkerBase::RenderSection::control(RenderWorkerBase& worker, const std::shared_ptr<Edit::Object>& object) {
    const EffectBase& first = *object->effects.front();
    if (named(first, VideoPass::kGroupControlName)) {
        // Records the enclosing group's layer, -1 for none. This and controlObject must come
        // before the view is switched, or the group would appear as its own parent.
        groupLayers.set(*object, context.view.groupControl ? context.view.groupControl->layer : -1);
        worker.controlObject(*this, object);
        context.view.groupControl = object;
        groups.push_back({object, static_cast<int64_t>(object->layer) + layerRange(*object)});
    } else if (named(first, VideoPass::kCameraControlName)) {
        // Cameras don't nest: a new one first closes the batch gathered under the previous one,
        // then replaces it.
        worker.flushCameraBatch(*this);
        worker.controlObject(*this, object);
        context.view.cameraControl = object;
    } else {
        worker.controlObject(*this, object);
    }
}

}  // namespace Render
