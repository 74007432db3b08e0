#include "render/RenderVideoWorker.h"

#include <algorithm>
#include <chrono>
#include <cwchar>
#include <optional>
#include <utility>

#include "core/Color.h"
#include "core/Exception.h"
#include "core/IniFile.h"
#include "core/Log.h"
#include "core/SettingService.h"
#include "edit/Object.h"
#include "edit/PreviewYield.h"
#include "edit/ReadSection.h"
#include "edit/Scene.h"
#include "effect/EffectBase.h"
#include "media/gpu/ConstantBufferCommon.h"
#include "media/gpu/Direct3DService.h"
#include "media/gpu/PixelShader.h"
#include "media/gpu/ResourceService.h"
#include "media/gpu/RenderBuffer.h"
#include "media/gpu/ResourceBuffer.h"
#include "media/image/ImageBuffer.h"
#include "platform/math/Matrix.h"
#include "render/ResourceCache.h"
#include "render/cache/ImageCache.h"
#include "render/VideoPass.h"
#include "shaders/BuiltinShaders.h"

namespace Render {

namespace {

constexpr size_t kOver = 0;         // blend: premultiplied over
constexpr size_t kMixBySecond = 4;  // blend: first * (1 - second alpha) + target * second alpha

}  // namespace

RenderVideoWorker::Settings RenderVideoWorker::readSettings() {
    Settings settings;
    Setting::SettingService& service = *Setting::SettingService::get();
    settings.temporaryImageCacheSize = service.system.config.getValue("TemporaryImageCacheSize").toInt();
    const Media::ColorRgba mask = service.color.getValue("ClippingObjectMask").toRGBA();
    settings.clippingMaskColor[0] = mask.r * mask.a;
    settings.clippingMaskColor[1] = mask.g * mask.a;
    settings.clippingMaskColor[2] = mask.b * mask.a;
    settings.clippingMaskColor[3] = mask.a;
    return settings;
}

RenderVideoWorker::RenderingBuffer::RenderingBuffer()
    : Media::RenderBuffer(Media::Direct3DService::get()->pixelFormat,
                          Media::Direct3DService::get()->defaultSampleDesc) {}

namespace {

std::unique_ptr<Worker::WorkerThread> makeObjectThread() {
    auto thread = std::make_unique<Worker::WorkerThread>("RenderObjectWorkerVideo");
    thread->semaphore().setMax(10);
    return thread;
}

// How often the render thread looks whether the per-object task it waits
// for has passed its deadline.
constexpr uint32_t kDrainStepMs = 250;

// The frame the render thread draws whose work may be cut short: a
// preview's (by an edit) or a playback's (by its stop); none while it draws
// anything else.
thread_local std::shared_ptr<Edit::PreviewYield::Frame> tYieldingFrame;

}  // namespace

RenderVideoWorker::RenderVideoWorker(SceneReader reader, const Settings& settings)
    : reader_(std::move(reader)),
      settings_(settings),
      binding_(group_, Setting::SettingService::mainSettings()),
      objectThread_(makeObjectThread()) {
    if (System::IniFile* document = Setting::SettingService::mainSettings()) group_.load(*document);
    nestedSceneBudget_ = settings_.nestedSceneBudget;
}

bool RenderVideoWorker::drainObjectThread() {
    std::wstring overdue;
    const bool drained = objectThread_->waitAll(kDrainStepMs, [&] {
        overdue = objectThread_->overdue();
        return overdue.empty();
    });
    const bool whole = !std::exchange(gaveUpInWalk_, false);
    if (drained) return whole;
    giveUpObjectThread(overdue);
    return false;
}

void RenderVideoWorker::queueObjectTask(std::function<void()> task) {
    // While the queue is full the task running may be one that never ends:
    // it is given up past its deadline as the drain would, and the walk goes
    // on with the fresh thread (the frame is drawn again without it).
    std::wstring overdue;
    const auto goOn = [&] {
        overdue = objectThread_->overdue();
        return overdue.empty();
    };
    // A preview's tasks are its work: an edit waiting for the project cuts
    // their scripts short.
    if (tYieldingFrame)
        task = [frame = tYieldingFrame, task = std::move(task)] {
            const Edit::PreviewYield::Work work(frame);
            task();
        };
    if (objectThread_->addTask(kRenderInternal, task, kDrainStepMs, goOn)) return;
    giveUpObjectThread(overdue);
    gaveUpInWalk_ = true;
    objectThread_->addTask(kRenderInternal, std::move(task));
}

void RenderVideoWorker::giveUpObjectThread(const std::wstring& what) {
    // The thread stays in its task for the rest of the run, and so does the
    // object it runs on: kept where nothing destroys it.
    static auto* left = new std::vector<std::unique_ptr<Worker::WorkerThread>>;  // render threads only, in turn
    static std::mutex leftMutex;
    Worker::WorkerThread& thread = *objectThread_;
    {
        std::lock_guard lock(leftMutex);
        left->push_back(std::move(objectThread_));
    }
    thread.giveUp();
    objectThread_ = makeObjectThread();
    previousImage_.reset();
    // The user is told by what set the deadline (its onGiveUp), which knows
    // the object and the setting concerned.
    System::Log::error("Render::RenderVideoWorker::renderFrame",
                       L"%ls: it did not end within its time limit and was given up; the frames are drawn without it.",
                       what.c_str());
    tellGivenUp(what);
}

namespace {

struct GivenUpList {
    std::mutex mutex;
    std::vector<std::wstring> names;  // each once
};
GivenUpList& givenUpList() {
    static auto* list = new GivenUpList;  // told from threads that outlive the program's teardown
    return *list;
}

}  // namespace

void RenderVideoWorker::tellGivenUp(const std::wstring& what) {
    GivenUpList& list = givenUpList();
    std::lock_guard lock(list.mutex);
    if (std::find(list.names.begin(), list.names.end(), what) == list.names.end()) list.names.push_back(what);
}

std::vector<std::wstring> RenderVideoWorker::takeGivenUp() {
    GivenUpList& list = givenUpList();
    std::lock_guard lock(list.mutex);
    return std::exchange(list.names, {});
}

RenderVideoWorker::~RenderVideoWorker() { stop(); }

bool RenderVideoWorker::stop(uint32_t limitMs) {
    const bool rendered = renderThread_.stop(limitMs);
    return objectThread_->stop(limitMs) && rendered;
}

void RenderVideoWorker::requestRenderingFrame(RenderTaskType tag, int32_t frame, Callback callback,
                                              int32_t landingRun) {
    if (tag == kRenderPreview) renderThread_.cancelTask(kRenderPreview);
    renderThread_.addTask(tag, [this, tag, frame, landingRun, callback = std::move(callback)] {
        renderFrame(tag, frame, callback, landingRun);
    });
}

void RenderVideoWorker::waitAll() { renderThread_.waitAll(); }

void RenderVideoWorker::cancelRendering(RenderTaskType tag) { renderThread_.cancelTask(tag); }

void RenderVideoWorker::leavePlayback() {
    renderThread_.cancelTask(kRenderPlayback);
    std::lock_guard lock(playbackMutex_);
    if (playbackFrame_) playbackFrame_->leave();
}

void RenderVideoWorker::setPlaybackFrame(std::shared_ptr<Edit::PreviewYield::Frame> frame) {
    std::lock_guard lock(playbackMutex_);
    playbackFrame_ = std::move(frame);
}

size_t RenderVideoWorker::pendingTaskCount() { return renderThread_.pendingTaskCount(); }

void RenderVideoWorker::renderFrame(RenderTaskType tag, int32_t frame, const Callback& callback,
                                    int32_t landingRun) {
    const auto started = std::chrono::steady_clock::now();
    const Cache::ImageCache::LandingRun landing(landingRun);
    Media::Direct3DService& d3d = *Media::Direct3DService::get();
    if (!frameBuffer_) frameBuffer_ = std::make_unique<Media::RenderBuffer>(d3d.pixelFormat, d3d.defaultSampleDesc);
    // A preview's frame left to an edit that waited for the project is drawn
    // again once the edit is made, from the start, as the edit left the
    // project.
    for (bool left = true; left;) {
        ResourceCache cache(settings_.temporaryImageCacheSize);
        std::unique_ptr<Edit::ReadSection> read = reader_ ? reader_() : nullptr;
        if (!read || !read->scene) return;
        // A preview's frame yields to edits, a playback's to its stop.
        if (tag == kRenderPreview || tag == kRenderPlayback)
            tYieldingFrame = std::make_shared<Edit::PreviewYield::Frame>(tag == kRenderPreview);
        if (tag == kRenderPlayback) setPlaybackFrame(tYieldingFrame);
        struct Yielding {
            RenderVideoWorker& worker;
            bool playback;
            ~Yielding() {
                tYieldingFrame.reset();
                if (playback) worker.setPlaybackFrame(nullptr);
            }
        } yielding{*this, tag == kRenderPlayback};
        std::optional<Edit::PreviewYield::Work> work;
        if (tYieldingFrame) work.emplace(tYieldingFrame);
        // Whatever leaves the walk, the tasks it queued finish before the
        // cache, the frame buffer and the lock they use go away.
        // A frame whose drawing was given up half-way is drawn again, without
        // what was given up.
        for (bool drawn = false; !drawn;) {
            struct Drain {
                RenderVideoWorker& worker;
                bool& drawn;
                ~Drain() { drawn = worker.drainObjectThread(); }
            } drain{*this, drawn};
            anchors_.clear();
            Anchor::AnchorList* anchors = tag == kRenderPreview ? &anchors_ : nullptr;
            const RenderSection walk(*this, *read->scene, frame, *frameBuffer_, &cache, anchors, 0, kAllLayers, false);
        }
        left = tYieldingFrame && tYieldingFrame->yielded();
        if (left && tag == kRenderPlayback) {
            System::Log::verbose("Render::RenderVideoWorker::requestRenderingFrame",
                                 "playback frame [%d] left: the playback stopped", frame);
            return;
        }
        if (!left) break;
        work.reset();
        read.reset();
        System::Log::verbose("Render::RenderVideoWorker::requestRenderingFrame",
                             "video frame [%d] left to an edit; drawn again once it is made", frame);
        Edit::PreviewYield::waitForEdits();
    }
    // The callback's work (a read-back, a draw of the frame) joins the frame's
    // submission: one submission per frame, made here or by the callback.
    if (callback) callback(frame, *frameBuffer_, &anchors_);
    if (const Platform::Result hr = d3d.context->flush(); Platform::failed(hr))
        throw System::hresultException("Direct3D.context->Flush", "Render::RenderVideoWorker::requestRenderingFrame",
                                       hr);
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - started;
    System::Log::verbose("Render::RenderVideoWorker::requestRenderingFrame", "rendered video frame [%d] %1.3lf ms",
                         frame, elapsed.count());
}

void RenderVideoWorker::renderSceneFrame(Edit::Scene& scene, int32_t frame,
                                         std::function<void(std::shared_ptr<Media::ImageBuffer>)> done) {
    Media::Direct3DService& d3d = *Media::Direct3DService::get();
    auto target = std::make_shared<Media::RenderBuffer>(d3d.pixelFormat, d3d.defaultSampleDesc);
    auto cache = std::make_shared<ResourceCache>(settings_.temporaryImageCacheSize);
    { const RenderSection walk(*this, scene, frame, *target, cache.get(), nullptr, 0, kAllLayers, false); }
    // A scene's frame whose scripts were cut short for an edit is kept by no
    // cache: the preview's frame that asked for it is drawn again.
    queueObjectTask([target, cache, preview = tYieldingFrame, done = std::move(done)] {
        std::shared_ptr<Media::ImageBuffer> image;
        if (target->texture && !(preview && preview->yielded())) image = target->readImageBuffer();
        if (done) done(std::move(image));
    });
}

std::shared_ptr<RenderVideoWorker::RenderingBuffer> RenderVideoWorker::requestPreInputFrame(Edit::Scene& scene,
                                                                                            int32_t frame,
                                                                                            int32_t mediaFrameOffset,
                                                                                            int32_t highestLayer) {
    auto buffer = std::make_shared<RenderingBuffer>();
    auto cache = std::make_shared<ResourceCache>(settings_.temporaryImageCacheSize);
    {
        const RenderSection walk(*this, scene, frame, *buffer, cache.get(), nullptr, mediaFrameOffset, highestLayer,
                                 true);
    }
    // The walk's tasks use the buffer and the cache until they have run.
    queueObjectTask([buffer, cache] {});
    return buffer;
}

void RenderVideoWorker::queueSizing(RenderSection&, Media::RenderBuffer& target, int32_t width, int32_t height) {
    queueObjectTask([&target, width, height] {
        if (width <= 0 || height <= 0) return;
        target.createTexture2D(static_cast<uint32_t>(width), static_cast<uint32_t>(height));
        if (!target.renderTargetView) target.createRenderTargetView();
        static constexpr float kClear[4] = {0, 0, 0, 0};
        target.Direct3D->context->clearRenderTargetView(target.renderTargetView, kClear);
    });
}

void RenderVideoWorker::renderObject(RenderSection& section, const std::shared_ptr<Edit::Object>& object) {
    RenderContext& context = section.context;
    context.resetObject(object);
    VideoPass::collectObjectChain(context, Effect::EffectBase::kVideo);
    VideoPass::addGroupChain(context, section.groupLayers);
    VideoPass::preInputVideo(context);
    queueObjectTask([this, copy = context]() mutable { VideoPass::renderVideo(copy, previousImage_); });
    context.chain.reset();
}

void RenderVideoWorker::controlObject(RenderSection& section, const std::shared_ptr<Edit::Object>& object) {
    RenderContext& context = section.context;
    context.resetObject(object);
    context.videoWorker = this;
    object->effects.front()->preInputVideo(context);
    struct ReleasePreInput {
        RenderContext& context;
        ~ReleasePreInput() { context.preInput.reset(); }  // the control's task keeps its own
    } release{context};
    if (context.preInput) restoreOpenControls(section);
    queueObjectTask([this, copy = context]() mutable {
        previousImage_.reset();
        const std::shared_ptr<Effect::EffectBase> control = copy.object->effects.front();
        control->controlVideo(copy);
        if (copy.anchorList) {
            copy.customShape = 1;
            control->updateAnchor(copy, 0, 0);
        }
    });
}

// A frame rendered ahead walked the scene again at another frame, and the
// group and camera controls open in this walk wrote their state for that
// frame: they write it again for this one, ahead of the objects still to come.
void RenderVideoWorker::restoreOpenControls(RenderSection& section) {
    const RenderContext& context = section.context;
    std::shared_ptr<Edit::Object> enclosing;
    for (const RenderSection::GroupEntry& group : section.groups) {
        RenderContext copy = context;
        copy.resetObject(group.object);
        copy.view.groupControl = enclosing;
        copy.anchorList = nullptr;
        copy.preInput.reset();
        queueObjectTask([copy]() mutable {
            const std::shared_ptr<Effect::EffectBase> control = copy.object->effects.front();
            control->controlVideo(copy);
        });
        enclosing = group.object;
    }
    if (const std::shared_ptr<Edit::Object> camera = context.view.cameraControl) {
        RenderContext copy = context;
        copy.resetObject(camera);
        copy.view.cameraControl.reset();  // as when its batch opened
        copy.preInput.reset();
        camera->effects.front()->preInputVideo(copy);
    }
}

void RenderVideoWorker::queueCameraObject(RenderSection& section, const std::shared_ptr<Edit::Object>& object) {
    section.cameraQueue.push_back({section.context, object});
}

// The camera's objects sorted by depth, nearest first, drawn through the
// camera; the camera's closing step; then, flat, the objects that do not take
// part in the camera.
void RenderVideoWorker::flushCameraBatch(RenderSection& section) {
    RenderContext& context = section.context;
    if (!context.view.cameraControl) return;
    std::vector<RenderSection::CameraEntry> sorted, flat;
    for (RenderSection::CameraEntry& entry : section.cameraQueue) {
        Edit::Object& object = *entry.object;
        const bool sortable = object.camera && !object.clipping && object.effects.size() >= 2 &&
                              std::wcscmp(object.effects[1]->name, kBasicOutputName) != 0;
        if (!sortable) {
            entry.context.view.cameraControl.reset();
            flat.push_back(std::move(entry));
            continue;
        }
        entry.context.resetObject(entry.object);
        const Effect::OutputView view = object.effects[1]->getOutputView(entry.context);
        const Platform::math::Float4 p = Platform::math::transform({0, 0, 0, 1}, view.getWorldViewMatrix());
        entry.depth = p.z > 0 ? p.z / p.w : p.z;
        if (view.opacity < 1.0f || view.blendMode != 0) entry.depth -= 10000.0f;
        sorted.push_back(std::move(entry));
    }
    section.cameraQueue.clear();
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.depth > b.depth; });
    const RenderContext kept = context;
    for (RenderSection::CameraEntry& entry : sorted) {
        context = entry.context;
        renderObject(section, entry.object);
    }
    context = kept;
    controlObject(section, context.view.cameraControl);
    context.view.cameraControl.reset();
    context.cameraAnchor = 0;
    for (RenderSection::CameraEntry& entry : flat) {
        context = entry.context;
        renderObject(section, entry.object);
    }
    context = kept;
    context.view.cameraControl.reset();
    context.cameraAnchor = 0;
}

struct RenderVideoWorker::ClippingPasses {
    Media::PixelShader mix;
    Media::PixelShader tint;
    Media::ConstantBufferCommon color;
    ClippingPasses() {
        const auto load = [](Media::PixelShader& shader, const char* name) {
            const std::vector<uint8_t>* code = Shader::BuiltinShaders::code(name, Platform::gpu::ShaderStage::Pixel);
            if (!code)
                throw System::messageException("Render::RenderVideoWorker::ClippingPasses", "shader not found.");
            shader.loadFromMemory(code->data(), code->size());
        };
        load(mix, "ClippingMix");
        load(tint, "ClippingTint");
        color.create(nullptr, 16);
    }
};

RenderVideoWorker::ClippingPasses& RenderVideoWorker::clippingPasses() {
    if (!clippingPasses_) clippingPasses_ = std::make_unique<ClippingPasses>();
    return *clippingPasses_;
}

// A clipping object draws its coverage into the clipping's mask instead of
// the frame; the first one met opens the clipping, keeping the frame as it is.
void RenderVideoWorker::renderClippingObject(RenderSection& section, const std::shared_ptr<Edit::Object>& object) {
    RenderSection::Clipping& clipping = section.clipping;
    Media::Direct3DService& d3d = *Media::Direct3DService::get();
    if (!clipping.mask) {
        clipping.mask = std::make_shared<Media::RenderBuffer>(d3d.maskFormat, Media::Direct3DService::SampleDesc{});
        clipping.snapshot = std::make_shared<Media::ResourceBuffer>(0, 0);
        clipping.lastLayer = 0;
        Media::RenderBuffer* frame = section.context.view.frameBuffer;
        queueObjectTask([frame, mask = clipping.mask, snapshot = clipping.snapshot] {
            if (!frame || !frame->texture) return;
            const uint32_t w = std::min(frame->width, Media::ResourceBuffer::kMaxSize);
            const uint32_t h = std::min(frame->height, Media::ResourceBuffer::kMaxSize);
            Platform::gpu::Context& gpu = *snapshot->Direct3D->context;
            if (snapshot->width != w || snapshot->height != h || !snapshot->texture) {
                snapshot->width = w;
                snapshot->height = h;
                snapshot->createTexture2D();
            }
            if (frame->sampleCount != 1)
                gpu.resolveSubresource(*snapshot->texture, *frame->texture);
            else
                (void)gpu.copyResource(*snapshot->texture, *frame->texture);
            mask->createTexture2D(frame->width, frame->height);
            if (!mask->renderTargetView) mask->createRenderTargetView();
            static constexpr float kClear[4] = {0, 0, 0, 0};
            gpu.clearRenderTargetView(mask->renderTargetView, kClear);
        });
    }
    RenderContext& context = section.context;
    const RenderContext kept = context;
    context.view.frameBuffer = clipping.mask.get();
    renderObject(section, object);
    context = kept;
    context.firstClipping = 0;
}

// Outside the mask the frame goes back to what it was when the clipping
// opened; in a preview the clipping area may be tinted.
void RenderVideoWorker::finishClipping(RenderSection& section) {
    RenderSection::Clipping& clipping = section.clipping;
    if (!clipping.mask) return;
    const bool tint = section.context.anchorList != nullptr && visibleClippingObject != 0;
    Media::RenderBuffer* frame = section.context.view.frameBuffer;
    queueObjectTask([this, frame, tint, mask = clipping.mask, snapshot = clipping.snapshot] {
        if (!frame || !frame->texture || !mask->texture || !snapshot->texture) return;
        ClippingPasses& passes = clippingPasses();
        Media::Direct3DService& d3d = *frame->Direct3D;
        Resource::ResourceService& resources = *Resource::ResourceService::get();
        Platform::gpu::Context& gpu = *d3d.context;
        Platform::gpu::View* maskView = mask->createShaderResourceView();
        d3d.setRenderTarget(*frame);
        gpu.setShaderResource(Platform::gpu::ShaderStage::Pixel, 0, snapshot->getShaderResourceView());
        gpu.setShaderResource(Platform::gpu::ShaderStage::Pixel, 1, maskView);
        passes.mix.draw(passes.mix, resources.blendStates[kMixBySecond].createResource(), nullptr);
        gpu.setShaderResource(Platform::gpu::ShaderStage::Pixel, 0, nullptr);
        gpu.setShaderResource(Platform::gpu::ShaderStage::Pixel, 1, nullptr);
        gpu.setRenderTarget(nullptr);
        if (!tint) return;
        gpu.updateSubresource(*passes.color.buffer, settings_.clippingMaskColor);
        gpu.setConstantBuffer(Platform::gpu::ShaderStage::Pixel, 0, passes.color.buffer.get());
        passes.tint.drawViewToRender(*frame, maskView, resources.blendStates[kOver].createResource());
    });
    clipping = {};
}

void RenderVideoWorker::queueClosing(RenderSection&) {
    queueObjectTask([this] { previousImage_.reset(); });
}

}  // namespace Render
