/*
 * Turns the sound around the current frame into an image. preInputVideo starts fetching the sound
 * ahead, from the chosen file through movie or from the scene through the render service's audio
 * worker, and inputVideo collects it later from the same source. The sound is then reduced to a
 * row of floats, either samples or spectrum levels, which drawPass uploads as a texture and a
 * pixel shader draws as a grid. The shaders and their constant buffer come from
 * createCommonResource, and without them no image is made. Presets overwrite the grid items as one
 * undoable edit.
 */
#include "effects/WaveImageInput.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "core/Exception.h"
#include "edit/EditGesture.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/PopupMenu.h"
#include "edit/Scene.h"
#include "edit/SceneLayer.h"
#include "edit/UndoService.h"
#include "edit/UpdateSection.h"
#include "effect/AudioRenderContext.h"
#include "effect/RenderContext.h"
#include "effects/MediaPlayPosition.h"
#include "media/audio/AudioBuffer.h"
#include "media/audio/RawAudioBuffer.h"
#include "media/gpu/ConstantBufferCommon.h"
#include "media/gpu/Direct3DService.h"
#include "media/gpu/PixelShader.h"
#include "media/gpu/ResourceBuffer.h"
#include "platform/gpu/Texture.h"
#include "plugin/InputService.h"
#include "render/RenderAudioWorker.h"
#include "render/RenderService.h"
#include "shaders/BuiltinShaders.h"

namespace Effect {

namespace {

// The programs in the resource's order.
constexpr const char* kShaderNames[3] = {"WaveForm", "WaveSpectrum", "WaveSpectrumMirror"};
// These index both kShaderNames and the loaded shaders, so they must follow the order of the
// names.
constexpr size_t kWaveform = 0, kSpectrum = 1, kMirroredSpectrum = 2;
// Levels the data row holds at most.
constexpr size_t kMaxLevels = 8000;
// One 32-bit float per texel, which is why drawPass gives a row pitch of count * sizeof(float).
constexpr int32_t kR32Float = 41;

// Guards the installed shower, which is shared by all instances; hold it around each use of
// menuShower().
std::mutex showerMutex;
WaveImageInput::MenuShower& menuShower() {
    static WaveImageInput::MenuShower shower;
    return shower;
}

// The audio context of the video context's frame.
Render::AudioRenderContext audioContext(const Render::RenderContext& context) {
    Render::AudioRenderContext audio;
    // Assigning through the base copies just the part both context types share, so the audio range
    // has to be set separately.
    static_cast<Render::ContextBase&>(audio) = context;
    audio.range = context.getAudioRange();
    return audio;
}

}  // namespace

const std::vector<WaveImageInput::Preset>& WaveImageInput::presets() {
    // The numbers are columns, rows, horizontal space and vertical space. Type3, for example, is a
    // spectrum of 32 by 40 cells with 25 for both spaces. A resolution of 0 means no fixed grid:
    // the drawing derives it from the image size. The table is static because menu entries keep
    // references to its rows.
    static const std::vector<Preset> rows = {
        {L"Type1", 0, 0, 0, 0, false, false},    {L"Type2", 200, 100, 50, 50, false, false},
        {L"Type3", 32, 40, 25, 25, true, false}, {L"Type4", 0, 0, 0, 0, true, false},
        {L"Type5", 40, 40, 80, 0, true, true},
    };
    return rows;
}

WaveImageInput::MenuShower WaveImageInput::setMenuShower(MenuShower shower) {
    const std::lock_guard guard(showerMutex);
    // After the swap the parameter holds the previous shower, which is what gets returned.
    std::swap(menuShower(), shower);
    return shower;
}

WaveImageInput::WaveImageInput() {
    role = kInput;
    media = kVideo;
    placement = kVideo;
    playSpeed.notify = 1;
    preparePlayPosition(playPosition);
    file.notify = 1;
    file.placeholder = L"現在のシーンの音声";
    file.clearOnCancel = 1;
    // The button and the two check buttons share one row: 0.333 + 0.333 + 0.334 makes exactly the
    // full width.
    preset.layout.width = 0.333f;
    // The callback keeps a raw this, so it must not be called after this instance is gone.
    preset.action = [this] { showPresetMenu(); };
    spectrum.layout.width = 0.333f;
    mirror.layout.width = 0.334f;
    resolutionX.placeholder = L"---";
    resolutionY.placeholder = L"---";
    spaceX.placeholder = L"---";
    spaceY.placeholder = L"---";
    // movie works on this effect's own items through pointers, so they must stay in place for as
    // long as movie uses them.
    movie.positionItem = &playPosition;
    movie.speedItem = &playSpeed;
    movie.fileItem = &file;
    movie.mediaKind = 2;
    menuGroup = L"カスタムオブジェクト";
}

void WaveImageInput::createCommonResource() {
    resource = ShaderResource::create(3, sizeof(Constant));
    // Loads by position: program i of the resource gets the code of name i.
    for (size_t i = 0; i < std::size(kShaderNames); ++i) {
        const std::vector<uint8_t>* code =
            Shader::BuiltinShaders::code(kShaderNames[i], Platform::gpu::ShaderStage::Pixel);
        // Fails here, at set-up, because the next line dereferences the code.
        if (!code) throw System::messageException("Effect::WaveImageInput::CommonResource", "built-in shader missing.");
        resource->shaders[i]->loadFromMemory(code->data(), code->size());
    }
}

void WaveImageInput::preInputVideo(Render::RenderContext& context) {
    if (!file.path.empty()) {
        Render::AudioRenderContext audio = audioContext(context);
        movie.preloadAudio(audio);
        return;
    }
    Render::RenderService* render = Render::RenderService::get();
    if (render == nullptr || context.scene == nullptr) return;
    // The request travels in the context; inputVideo picks it up there and waits for it to finish.
    context.preInput = render->audio().requestPreInputAudio(*context.scene, context.frame);
}

std::shared_ptr<Media::ResourceBuffer> WaveImageInput::inputVideo(Render::RenderContext& context) {
    const auto draw = [&](const Media::AudioBuffer& sound) {
        return spectrum.value ? drawSpectrum(context, sound) : drawWaveform(context, sound);
    };
    // This must be the same test as in preInputVideo, since preInput is requested just for the
    // scene's sound and the file's sound is read through movie.
    if (!file.path.empty()) {
        Render::AudioRenderContext audio = audioContext(context);
        const std::shared_ptr<Media::AudioBuffer> sound = movie.readAudio(audio);
        return sound ? draw(*sound) : nullptr;
    }
    // A missing request and one of another type both give null here, and so no image.
    auto* rendered = dynamic_cast<Render::RenderAudioWorker::RenderingBuffer*>(context.preInput.get());
    if (rendered == nullptr) return nullptr;
    // The worker fills the buffer on its own time, so samples and the sound may be read only after
    // this wait.
    rendered->event.wait();
    return rendered->samples > 0 ? draw(*rendered) : nullptr;
}

std::wstring WaveImageInput::getDisplayName() const {
    if (file.path.empty()) return EffectBase::getDisplayName();
    // Cuts after the last separator of either kind, so "C:\a/b.wav" shows as "b.wav"; a path
    // without one is shown whole.
    const size_t slash = file.path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? file.path : file.path.substr(slash + 1);
}

bool WaveImageInput::isSupportedFile(const std::wstring& path) const {
    Plugin::InputService* input = Plugin::InputService::get();
    // The 2 is the same kind that the constructor gives movie.mediaKind, so the check and the
    // reader agree on what counts as usable.
    return input && input->getInputFile(path, 2) != nullptr;
}

bool WaveImageInput::itemEvent(const ItemEvent& event) { return movie.dispatch(event); }

std::shared_ptr<Media::ResourceBuffer> WaveImageInput::drawPass(size_t shader, const float* levels, size_t count,
                                                                uint32_t width, uint32_t height,
                                                                const Constant& constant) {
    // An empty sound or a zero-sized image ends here with null, before any texture is created.
    if (!resource || !resource->constant || shader >= resource->shaders.size() || count == 0 || width == 0 ||
        height == 0)
        return nullptr;
    auto data = Media::ResourceBuffer::createBlank(uint32_t(count), 1, kR32Float);
    Platform::gpu::InitialData initial;
    initial.data = levels;
    initial.rowPitch = uint32_t(count * sizeof(float));
    data->createTexture2D(&initial);
    auto target = std::make_shared<Media::ResourceBuffer>(width, height);
    Media::Direct3DService* d3d = Media::Direct3DService::get();
    // The constant buffer belongs to the shared resource, so it must be refilled right before the
    // draw; another instance may have left its own values in it.
    d3d->context->updateSubresource(*resource->constant->buffer, &constant);
    resource->shaders[shader]->drawResourceToResourceWithConstant(*target, *data, resource->constant->buffer.get(),
                                                                  nullptr);
    return target;
}

namespace {

// The target size and the parts of the constants both drawings share.
WaveImageInput::Constant baseConstant(WaveImageInput& w, Render::RenderContext& context, uint32_t& width,
                                      uint32_t& height) {
    const double wide = std::lround(w.width.getValue(context));
    const double high = std::lround(w.height.getValue(context));
    // Limits the value while it is still a double, because converting a negative or too large one
    // to unsigned would be undefined. A size of 0 passes through and makes drawPass return null.
    width = wide > 0 ? uint32_t(std::min(wide, double(Media::ResourceBuffer::kMaxSize))) : 0;
    height = high > 0 ? uint32_t(std::min(high, double(Media::ResourceBuffer::kMaxSize))) : 0;
    WaveImageInput::Constant c{};
    c.color[0] = float(w.color.red) / 255.0f;
    c.color[1] = float(w.color.green) / 255.0f;
    c.color[2] = float(w.color.blue) / 255.0f;
    c.color[3] = 1;
    c.size[0] = int32_t(width);
    c.size[1] = int32_t(height);
    // Maps a space of 0..100 to 0.5..0: no space gives 0.5, 50 gives 0.25 and 100 gives 0.
    c.pad[0] = float((100 - w.spaceX.value) * 0.005);
    c.pad[1] = float((100 - w.spaceY.value) * 0.005);
    return c;
}

}  // namespace

std::shared_ptr<Media::ResourceBuffer> WaveImageInput::drawWaveform(Render::RenderContext& context,
                                                                    const Media::AudioBuffer& sound) {
    // Asks for one channel of 32-bit floats, so a block is 4 bytes and the data can be read as a
    // plain float array in the call to drawPass.
    Media::RawAudioBuffer mono;
    mono.channels = 1;
    mono.formatTag = Media::RawAudioBuffer::kFormatIeeeFloat;
    mono.bitsPerSample = 32;
    mono.blockAlign = 4;
    sound.convertTo(mono);
    // A negative count becomes 0 before the cast, which would otherwise make it huge. Samples past
    // kMaxLevels are not drawn.
    const size_t count = std::min<size_t>(size_t(std::max(mono.sampleCount, 0)), kMaxLevels);
    uint32_t w = 0, h = 0;
    Constant c = baseConstant(*this, context, w, h);
    c.res[0] = resolutionX.value <= 0 ? int32_t(w) : resolutionX.value;
    // There can't be more columns than samples: with the resolution at 0, an 800 pixel wide image
    // over 735 samples gets 735 columns. This has to follow the default above, which knows only
    // the width.
    if (size_t(c.res[0]) > count) c.res[0] = int32_t(count);
    c.res[1] = resolutionY.value <= 0 || resolutionY.value > int32_t(h) ? int32_t(h) : resolutionY.value;
    // A volume of 100 gives a factor of 0.25.
    c.vol = float(volume.getValue(context) * 0.01 * 0.25);
    return drawPass(kWaveform, reinterpret_cast<const float*>(mono.data.data()), count, w, h, c);
}

std::shared_ptr<Media::ResourceBuffer> WaveImageInput::drawSpectrum(Render::RenderContext& context,
                                                                    const Media::AudioBuffer& sound) {
    uint32_t w = 0, h = 0;
    Constant c = baseConstant(*this, context, w, h);
    // Bands and rows fall back to one per pixel when they are 0 or exceed the image: 1000 bands on
    // an 800 pixel image become 800.
    const int32_t bands = resolutionX.value <= 0 || resolutionX.value > int32_t(w) ? int32_t(w) : resolutionX.value;
    const int32_t rows = resolutionY.value <= 0 || resolutionY.value > int32_t(h) ? int32_t(h) : resolutionY.value;
    const std::vector<float> levels = sound.getSpectrum(bands);
    const size_t count = std::min(levels.size(), kMaxLevels);
    // The shader is told the number of levels really uploaded, which can be lower than the bands
    // asked for.
    c.res[0] = int32_t(count);
    c.res[1] = rows;
    // A volume of 100 gives 1/8192, a far smaller factor than the waveform's because spectrum
    // levels are on another scale.
    c.vol = float(volume.getValue(context) * 0.01 / 8192);
    return drawPass(mirror.value ? kMirroredSpectrum : kSpectrum, levels.data(), count, w, h, c);
}

void WaveImageInput::applyPreset(const Preset& row) {
    const auto apply = [this, &row] {
        resolutionX.value = row.resolutionX;
        resolutionY.value = row.resolutionY;
        spaceX.value = row.spaceX;
        spaceY.value = row.spaceY;
        spectrum.value = row.spectrum;
        mirror.value = row.mirror;
    };
    // Without an edit service there is no undo to record, so the values are set directly.
    Edit::EditService* edit = Edit::EditService::instance();
    if (!edit) {
        apply();
        return;
    }
    // The undo step names this effect as the model holds it; its object is
    // told changed, so the preview draws the new grid and the settings panel
    // reads its rows again.
    std::shared_ptr<EffectBase> self;
    std::shared_ptr<Edit::Object> owner;
    // Finds the shared pointer that owns this effect, as the undo step can't be built from a raw
    // this. If the current scene doesn't hold the effect, self and owner stay null and no undo
    // item is added.
    if (const std::shared_ptr<Edit::Scene>& scene = edit->currentScene())
        for (const auto& layer : scene->layers)
            for (const auto& object : layer->objects)
                for (const auto& effect : object->effects)
                    if (effect.get() == this) {
                        self = effect;
                        owner = object;
                    }
    // Both callbacks capture locals by reference, so they must have run by the time once returns.
    Edit::EditGesture::once(
        Edit::Refresh::Object | Edit::Refresh::EffectState, owner,
        [&self](Undo::UndoService& undo) {
            if (self) undo.addEffectUndoUpdate(self);
        },
        [&apply](Edit::UpdateSection&) { apply(); });
}

void WaveImageInput::showPresetMenu() {
    MenuShower shower;
    {
        // Copies the shower under the lock and calls it after release, so a shower that calls
        // setMenuShower doesn't deadlock on the mutex.
        const std::lock_guard guard(showerMutex);
        shower = menuShower();
    }
    if (!shower) return;
    shower([this](Edit::PopupMenu& menu) {
        // Capturing row by reference is sound since the preset table lives until the program ends.
        for (const Preset& row : presets()) menu.insertItem(row.name, true, [this, &row] { applyPreset(row); });
    });
}

}  // namespace Effect
