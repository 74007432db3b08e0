/*
 * Builds scenes of flat-coloured tiles and times a render worker going through their frames on the
 * software Vulkan driver. addSolidGrid gives each layer a SolidSource and a PlaceOutput; in a
 * frame the source hands over its cleared image and the output copies that into the target at its
 * own cell. measureExportFrames queues the frames and counts the callbacks, so a missing frame
 * shows up as an error.
 */
#include "BenchFixture.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "edit/Object.h"
#include "effect/RenderContext.h"
#include "media/gpu/RenderBuffer.h"

namespace Bench {

void loadSoftwareGpu() { dlopen("libvulkan_lvp.so", RTLD_NOW | RTLD_NODELETE); }

void finishGpu(Platform::gpu::Context& context) {
    if (Platform::failed(context.finish())) {
        std::fputs("the GPU failed to finish its work\n", stderr);
        std::abort();
    }
}

// The SoftwareGpu base is built first and d3d next, so the driver is loaded before the device
// holder exists and the shaders come last.
GpuServices::GpuServices(Shaders shaders) {
    if (shaders == kWithShaders) resources.emplace();
}

std::shared_ptr<Media::ResourceBuffer> filledImage(uint32_t width, uint32_t height, const float (&colour)[4]) {
    auto image = std::make_shared<Media::ResourceBuffer>(width, height);
    Platform::gpu::Context& context = *Media::Direct3DService::get()->context;
    context.clearRenderTargetView(image->getRenderTargetView(), colour);
    finishGpu(context);
    return image;
}

VideoEffect::VideoEffect(const wchar_t* effectName, uint8_t effectRole) {
    name = effectName;
    role = effectRole;
    media = kVideo;
    placement = kVideo;
}

// addSolidGrid asks for this exact text and Catalog::findEffect compares it, so both places must
// change together.
SolidSource::SolidSource() : VideoEffect(L"ベンチ単色", kInput) {}

std::shared_ptr<Effect::EffectBase> SolidSource::createInstance() const { return std::make_shared<SolidSource>(); }

std::shared_ptr<Media::ResourceBuffer> SolidSource::inputVideo(Render::RenderContext&) {
    // color is read only while image is empty; changing it after the first frame has no effect.
    if (!image) {
        image = std::make_shared<Media::ResourceBuffer>(480, 270);
        image->Direct3D->context->clearRenderTargetView(image->getRenderTargetView(), color);
    }
    return image;
}

PlaceOutput::PlaceOutput() : VideoEffect(L"ベンチ配置", kOutput) {}

std::shared_ptr<Effect::EffectBase> PlaceOutput::createInstance() const { return std::make_shared<PlaceOutput>(); }

void PlaceOutput::outputVideo(Render::RenderContext&, Media::RenderBuffer& target,
                              std::shared_ptr<Media::ResourceBuffer> image) {
    target.Direct3D->context->copySubresourceRegion(*target.texture, x, y, *image->texture, nullptr);
}

void addSolidGrid(Edit::Scene& scene, int32_t objects, int32_t frames) {
    for (int32_t i = 0; i < objects; ++i) {
        auto object = scene.createObject(L"ベンチ単色", i, 0, frames - 1);
        // Only red varies: with 8 objects layer 2 gets 0.25, while green and blue stay 1. The
        // casts are unchecked, so the catalogue must supply a SolidSource first and a PlaceOutput
        // second.
        static_cast<SolidSource&>(*object->effects[0]).color[0] = static_cast<float>(i) / objects;
        auto& output = static_cast<PlaceOutput&>(*object->effects[1]);
        // Layer 5 lands in column 1, row 1, at (480, 270); 16 layers fill 1920x1080.
        output.x = static_cast<uint32_t>(i % 4) * 480;
        output.y = static_cast<uint32_t>(i / 4) * 270;
    }
    scene.update();
}

Render::RenderVideoWorker::Settings solidGridSettings() {
    Render::RenderVideoWorker::Settings settings;
    settings.temporaryImageCacheSize = 33177600;
    return settings;
}

void measureExportFrames(benchmark::State& state, Render::RenderVideoWorker& worker, Platform::gpu::Context& context,
                         int32_t frames) {
    std::atomic<int32_t> rendered{0};
    const auto counted = [&rendered](int32_t, Media::RenderBuffer&, Anchor::AnchorList*) { ++rendered; };
    uint64_t submissions = 0;
    for (auto _ : state) {
        const uint64_t before = context.submissionCount();
        for (int32_t frame = 0; frame < frames; ++frame)
            worker.requestRenderingFrame(Render::kRenderExport, frame, counted);
        // The worker must be done before finish and the second count, or submissions of late
        // frames would be missed.
        worker.waitAll();
        (void)context.finish();
        submissions += context.submissionCount() - before;
    }
    const double total = static_cast<double>(state.iterations()) * frames;
    state.counters["fps"] = benchmark::Counter(total, benchmark::Counter::kIsRate);
    state.counters["submits/frame"] = static_cast<double>(submissions) / total;
    // Each frame calls back once, so 10 iterations of 300 frames must count 3000.
    if (rendered != static_cast<int32_t>(total)) state.SkipWithError("frames were lost");
}

}  // namespace Bench
