/*
 * Mixes a scene's sound frame by frame in two stages. A walk over the layers, lowest first, finds
 * the objects sounding at a frame and lets their effects prepare input, while the sample work is
 * queued on objectThread_: sizing and clearing the mix, then control effects, then rendering. The
 * code relies on those tasks running in the order they were queued, and on the mix outliving them,
 * since they hold it by reference. Single frames are walked on renderThread_, which drains
 * objectThread_ before handing the mix over; one-second blocks are walked on the caller's thread
 * and handed over by a last queued task.
 */
#include "render/RenderAudioWorker.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

#include "core/Log.h"
#include "edit/Object.h"
#include "edit/ReadSection.h"
#include "edit/Scene.h"
#include "effect/EffectBase.h"
#include "media/audio/AudioBlockBuffer.h"
#include "render/AudioPass.h"

namespace Render {

namespace {

using Effect::EffectBase;

constexpr const char* kBlockScope = "Render::RenderAudioWorker::createSceneAudioBlock";

// Nearest integer of numerator / denominator (denominator > 0), halves away from zero.
int64_t roundedQuotient(int64_t numerator, int64_t denominator) {
    // Adding half the divisor before dividing rounds to nearest, with both sides doubled so that
    // an odd denominator loses nothing: 7 / 2 gives (14 + 2) / 4 = 4. Working on the magnitude
    // makes -7 / 2 give -4.
    const int64_t magnitude = (2 * (numerator < 0 ? -numerator : numerator) + denominator) / (2 * denominator);
    return numerator < 0 ? -magnitude : magnitude;
}

// The first output effect in the list decides, even when a later one would output sound; an object
// without an output effect counts as silent.
bool outputsAudio(const Edit::Object& object) {
    for (const auto& effect : object.effects)
        if (effect->role == EffectBase::kOutput)
            return effect->media == EffectBase::kAudio || effect->media == EffectBase::kVideoAudio;
    return false;
}

}  // namespace

// Frame lengths are taken as differences of these rounded positions, so neighbouring frames meet
// without gap or overlap and rounding never adds up. At 44100 Hz and 30000/1001 frames a second,
// frames 1 and 2 start at samples 1471 and 2943, so frame 0 has 1471 samples and frame 1 has 1472.
int64_t RenderAudioWorker::firstSample(int32_t audioRate, int64_t frame, int32_t videoRate, int32_t videoScale) {
    if (videoRate <= 0) return 0;
    return roundedQuotient(static_cast<int64_t>(audioRate) * frame * videoScale, videoRate);
}

int64_t RenderAudioWorker::firstSample(const Edit::Scene& scene, int64_t frame) {
    return firstSample(scene.audioRate, frame, scene.videoRate, scene.videoScale);
}

RenderAudioWorker::RenderAudioWorker(SceneReader reader) : reader_(std::move(reader)) {
    objectThread_.semaphore().setMax(10);
}

RenderAudioWorker::~RenderAudioWorker() { stop(); }

// The render thread stops first because its tasks queue work on the object thread. Both results
// are taken separately so that the object thread is stopped even when the first stop fails.
bool RenderAudioWorker::stop(uint32_t limitMs) {
    const bool rendered = renderThread_.stop(limitMs);
    return objectThread_.stop(limitMs) && rendered;
}

void RenderAudioWorker::requestRenderingAudio(RenderTaskType tag, int32_t frame, Callback callback) {
    // A new preview request replaces the earlier ones, while requests with other tags add up.
    if (tag == kRenderPreview) renderThread_.cancelTask(kRenderPreview);
    renderThread_.addTask(tag, [this, frame, callback = std::move(callback)] { renderFrame(frame, callback); });
}

// Waiting for the render thread covers its object tasks too, as its frames drain objectThread_
// before they end. Blocks from createSceneAudioBlock are not waited for.
void RenderAudioWorker::waitAll() { renderThread_.waitAll(); }

void RenderAudioWorker::cancelRendering(RenderTaskType tag) { renderThread_.cancelTask(tag); }

size_t RenderAudioWorker::pendingTaskCount() { return renderThread_.pendingTaskCount(); }

void RenderAudioWorker::renderFrame(int32_t frame, const Callback& callback) {
    Media::AudioBuffer mix;
    {
        std::unique_ptr<Edit::ReadSection> read = reader_ ? reader_() : nullptr;
        // Without a scene to read the callback is not called at all.
        if (!read || !read->scene) return;
        clearScenes();
        // Whatever leaves the walk, the tasks it queued finish before the mix
        // and the lock they use go away.
        struct Drain {
            Worker::WorkerThread& thread;
            ~Drain() { thread.waitAll(); }
        } drain{objectThread_};
        const AudioSection walk(*this, *read->scene, frame, mix);
    }
    // Called after the block above has ended, so the listener runs with the object tasks finished
    // and the read section released.
    if (callback) callback(frame, mix);
}

std::shared_ptr<RenderAudioWorker::RenderingBuffer> RenderAudioWorker::requestPreInputAudio(Edit::Scene& scene,
                                                                                            int32_t frame) {
    auto buffer = std::make_shared<RenderingBuffer>();
    // The scene is captured by reference and no read section is taken here, so it must stay alive
    // until the buffer's event is set.
    renderThread_.addTask(kRenderExport, [this, &scene, frame, buffer] {
        struct Signal {
            RenderingBuffer& buffer;
            // Declared before the drain and so destroyed after it: the event is set only once the
            // queued tasks have finished with the buffer.
            ~Signal() { buffer.event.set(); }  // a failed render leaves the buffer empty, not waited on forever
        } signal{*buffer};
        clearScenes();
        {
            struct Drain {
                Worker::WorkerThread& thread;
                ~Drain() { thread.waitAll(); }
            } drain{objectThread_};
            const AudioSection walk(*this, scene, frame, *buffer);
        }
    });
    return buffer;
}

void RenderAudioWorker::createSceneAudioBlock(Edit::Scene& scene, int32_t block, BlockDone done) {
    const int32_t rate = scene.audioRate;
    auto out = std::make_shared<Media::AudioBlockBuffer>(rate, 2);
    auto frameMix = std::make_shared<Media::AudioBuffer>();
    const int64_t start = static_cast<int64_t>(block) * rate;
    // The frame in which the block's first sample falls, rounded down. With no usable rate or
    // scale it is the scene's end, so the loop is skipped and done still gets a block.
    int64_t frame = scene.videoScale > 0 && rate > 0
                        ? start * scene.videoRate / (static_cast<int64_t>(rate) * scene.videoScale)
                        : scene.length;
    int64_t filled = 0;
    while (frame < scene.length && filled < rate) {
        { const AudioSection walk(*this, scene, static_cast<int32_t>(frame), *frameMix); }
        const int64_t first = firstSample(scene, frame);
        const int64_t frameSamples = firstSample(scene, frame + 1) - first;
        // Only the first frame usually starts inside itself. For block 1 at 44100 Hz and
        // 30000/1001, frame 29 spans samples 42673 to 44143, so the offset is 1427 and 44 samples
        // are copied; frame 30 then starts at offset 0. An offset equal to the frame's length is
        // valid and copies nothing.
        const int64_t sourceOffset = start + filled - first;
        if (sourceOffset < 0 || sourceOffset > frameSamples) {
            System::Log::error(kBlockScope, "invalid rendering sample position.");
            break;
        }
        // The copy is queued behind the section's own tasks, so it sees the finished mix, and
        // ahead of the next frame's clearing of the same buffer. Positions are captured by value
        // because the loop moves on before the task runs.
        objectThread_.addTask(kRenderInternal, [out, frameMix, rate, filled, sourceOffset, frameSamples] {
            if (frameMix->samples != frameSamples) {
                System::Log::error(kBlockScope, "invalid rendering sample num.");
                return;
            }
            // The last frame may reach past the block; only what still fits is copied, and the
            // next block picks up the rest through its own offset.
            const int64_t n = std::min<int64_t>(rate - filled, frameSamples - sourceOffset);
            if (n <= 0) return;
            for (int32_t channel = 0; channel < 2; ++channel)
                std::memcpy(out->getChannel(channel) + filled, frameMix->getChannel(channel) + sourceOffset,
                            static_cast<size_t>(n) * sizeof(float));
        });
        filled += frameSamples - sourceOffset;
        ++frame;
    }
    // Queued last, so done runs on the object thread after the copies.
    objectThread_.addTask(kRenderInternal, [out, done = std::move(done)] {
        if (done) done(out);
    });
}

void RenderAudioWorker::setSampleOffset(AudioRenderContext& context) const {
    // Samples from the object's start to this frame, which is why resetObject must have set the
    // object first. At 48000 Hz and 30 frames a second, an object starting at frame 30 has offset
    // 24000 at frame 45.
    context.range.offset = context.range.first - firstSample(*context.scene, context.object->start);
}

RenderAudioWorker::AudioSection::AudioSection(RenderAudioWorker& worker, Edit::Scene& scene, int32_t frame,
                                              Media::AudioBuffer& mix) {
    context.scene = &scene;
    context.frame = frame;
    context.preciseFrame = frame;
    context.mixBuffer = &mix;
    context.range.rate = scene.audioRate;
    context.range.first = firstSample(scene, frame);
    context.range.count = static_cast<int32_t>(firstSample(scene, frame + 1) - context.range.first);

    // Queued rather than done here, because tasks of an earlier frame may still be using the same
    // mix.
    worker.objectThread_.addTask(kRenderInternal, [&mix, count = context.range.count] {
        mix.resize(count, 2);
        mix.clear();
    });

    const int32_t key = scene.id;
    if (!worker.enterScene(scene, key)) return;  // the mix stays silent
    struct KeyRelease {
        RenderAudioWorker& worker;
        int32_t key;
        // Leaves the scene however the walk ends; it is set up only after enterScene has
        // succeeded, so the two stay paired.
        ~KeyRelease() { worker.leaveScene(key, 0); }
    } release{worker, key};
    walk(worker);
}

void RenderAudioWorker::AudioSection::walk(RenderAudioWorker& worker) {
    Edit::Scene& scene = *context.scene;
    const int32_t last = std::min(scene.lastUsedLayer, scene.layerCount() - 1);
    for (int32_t i = 0; i <= last; ++i) {
        std::shared_ptr<Edit::Object> object = scene.findLayerObject(i, context.frame, EffectBase::kAudio);
        if (!object) continue;
        context.layer = i;
        while (!groups.empty() && groups.back().lastLayer < i) groups.pop_back();
        // With ended groups popped, the top of the stack is the innermost group still reaching
        // this layer. A group on layer 2 with a range of 3 covers layers up to 5 and is gone at
        // layer 6.
        context.groupControl = groups.empty() ? nullptr : groups.back().object;

        const EffectBase& first = *object->effects.front();
        if (first.role == EffectBase::kControl) {
            if (std::wcscmp(first.name, AudioPass::kGroupControlName) == 0) {
                // The group's parent is recorded, and its control effect run, before the group
                // becomes the current one; otherwise it would be its own parent.
                groupLayers.set(*object, context.groupControl ? context.groupControl->layer : -1);
                worker.controlAudioObject(*this, object);
                context.groupControl = object;
                groups.push_back({object, static_cast<int64_t>(object->layer) + layerRange(*object)});
            } else {
                worker.controlAudioObject(*this, object);
            }
        } else if (first.role == EffectBase::kInput && outputsAudio(*object)) {
            worker.renderAudioObject(*this, object);
        }
        // Audio filter objects reach the mix through the chain of the object before them.
    }
}

void RenderAudioWorker::renderAudioObject(AudioSection& section, const std::shared_ptr<Edit::Object>& object) {
    AudioRenderContext& context = section.context;
    context.resetObject(object);
    setSampleOffset(context);
    AudioPass::collectObjectChain(context);
    AudioPass::addGroupAudioChain(context, section.groupLayers);
    AudioPass::preInputAudio(context);
    // The task gets its own copy of the context, since the walk reuses the section's for the next
    // object before the task may have run.
    objectThread_.addTask(kRenderInternal, [copy = context]() mutable { AudioPass::renderAudio(copy); });
    context.chain.reset();
}

void RenderAudioWorker::controlAudioObject(AudioSection& section, const std::shared_ptr<Edit::Object>& object) {
    AudioRenderContext& context = section.context;
    context.resetObject(object);
    setSampleOffset(context);
    // Only the object's front effect takes part here, with no chain collected. Its controlAudio is
    // queued in layer order, ahead of the rendering of objects on higher layers.
    object->effects.front()->preInputAudio(context);
    objectThread_.addTask(kRenderInternal,
                          [copy = context]() mutable { copy.object->effects.front()->controlAudio(copy); });
}

}  // namespace Render
