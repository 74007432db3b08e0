#pragma once
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "effect/RenderContext.h"
#include "render/GroupLayers.h"

namespace Edit {
class Object;
class Scene;
}  // namespace Edit
namespace Media {
class RenderBuffer;
class ResourceBuffer;
}  // namespace Media

namespace Render {

// Base of the render workers: the scene walk over one frame's layers and the
// keys of the walks in progress on the worker's render thread, which stop a
// scene from rendering itself and scenes from nesting deeper than
// kSceneDepthMax (each nested walk runs on the render thread's stack) or
// than the memory their pictures take allows (nestedSceneBudget_).
class RenderWorkerBase {
public:
    static constexpr int32_t kAllLayers = 2147483647;
    // Added to the scene id for the walks of data rendered ahead.
    static constexpr int32_t kPreInputKey = 1000000000;
    // A layer range of 0 stands for this many layers.
    static constexpr int32_t kWholeRange = 1000000;
    // The most walks open within one another on a render thread: a scene
    // shown through this many scenes (or renders ahead) draws nothing.
    static constexpr size_t kSceneDepthMax = 64;
    // What a nested scene's picture walk holds while its walk is open, per
    // pixel of the scene: its target, the target's read-back, the frame kept
    // in the image cache and the copy its parent draws, each 8 bytes a pixel,
    // and the drawing's intermediate images.
    static constexpr uint64_t kNestedBytesPerPixel = 40;

    // The memory the open nested walks of one render thread may hold at once
    // on this machine: an eighth of the installed memory, at least 256 MB and
    // at most 2 GB. A scene whose walk would pass it draws nothing (told once).
    static uint64_t machineNestedSceneBudget();

    // One pass over the scene's layers at one frame, run by its constructor on
    // the render thread. It decides what each layer's object means and queues
    // the drawing on the per-object thread in the walk's order; it returns
    // once everything is queued, not when it has run.
    class RenderSection {
    public:
        struct GroupEntry {
            std::shared_ptr<Edit::Object> object;
            int64_t lastLayer;
        };
        // An object met inside an open camera batch, drawn when the batch closes.
        struct CameraEntry {
            RenderContext context;
            std::shared_ptr<Edit::Object> object;
            float depth = 1000000000.0f;
        };
        // An open clipping: the mask its clipping objects draw into and the
        // frame as it was when it opened.
        struct Clipping {
            std::shared_ptr<Media::RenderBuffer> mask;  // none while no clipping is open
            std::shared_ptr<Media::ResourceBuffer> snapshot;
            int64_t lastLayer = 0;  // the highest layer it acts on; 0 until known
        };

        RenderSection(RenderWorkerBase& worker, Edit::Scene& scene, int32_t frame, Media::RenderBuffer& target,
                      ResourceCache* cache, Anchor::AnchorList* anchors, int32_t mediaFrameOffset, int32_t highestLayer,
                      bool preInput);
        RenderSection(const RenderSection&) = delete;
        RenderSection& operator=(const RenderSection&) = delete;

        RenderContext context;
        std::vector<GroupEntry> groups;
        GroupLayers groupLayers;
        std::vector<CameraEntry> cameraQueue;
        Clipping clipping;

    private:
        void walk(RenderWorkerBase& worker, int32_t highestLayer);
        void control(RenderWorkerBase& worker, const std::shared_ptr<Edit::Object>& object);
        // The first object after an open clipping's objects fixes the layers it acts on.
        void setClippingEnd(const Edit::Object& object);
    };

    RenderWorkerBase() = default;
    virtual ~RenderWorkerBase() = default;
    RenderWorkerBase(const RenderWorkerBase&) = delete;
    RenderWorkerBase& operator=(const RenderWorkerBase&) = delete;

    // The layers a control acts on: its range item, 0 meaning kWholeRange.
    static int64_t layerRange(const Edit::Object& control);

protected:
    // The hooks of the walk, in the order it calls them.
    // Per-object thread: size the target to the scene and clear it.
    virtual void queueSizing(RenderSection& section, Media::RenderBuffer& target, int32_t width, int32_t height) = 0;
    virtual void renderObject(RenderSection& section, const std::shared_ptr<Edit::Object>& object) = 0;
    virtual void controlObject(RenderSection& section, const std::shared_ptr<Edit::Object>& object) = 0;
    // Camera batches and clipping masks.
    virtual void queueCameraObject(RenderSection& section, const std::shared_ptr<Edit::Object>& object) = 0;
    virtual void flushCameraBatch(RenderSection& section) = 0;
    virtual void renderClippingObject(RenderSection& section, const std::shared_ptr<Edit::Object>& object) = 0;
    virtual void finishClipping(RenderSection& section) = 0;
    // Per-object thread: the walk is over.
    virtual void queueClosing(RenderSection& section) = 0;

    // Opens the walk of the scene under its key, holding BYTES while it is
    // open: false (logged, and a scene too deep told once) when the scene's
    // walk is already open, which would render it within itself, when
    // kSceneDepthMax walks are open, or when the walk is nested in another
    // and the open walks' bytes would pass nestedSceneBudget_. leaveScene
    // closes a walk that entered.
    bool enterScene(const Edit::Scene& scene, int32_t key, uint64_t bytes = 0);
    void leaveScene(int32_t key, uint64_t bytes);
    // Closes every walk (a render that starts afresh).
    void clearScenes();

    // The bytes a nested picture walk of the scene holds.
    static uint64_t nestedSceneBytes(const Edit::Scene& scene);

    uint64_t nestedSceneBudget_ = machineNestedSceneBudget();

private:
    // Touched only by the render thread.
    std::unordered_set<int32_t> sceneKeys_;
    uint64_t nestedBytes_ = 0;
};

}  // namespace Render
