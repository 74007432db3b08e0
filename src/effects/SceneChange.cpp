/*
 * Draws the change from the frame before an object began to the current one, into the frame buffer
 * that already holds the current one. preInputVideo asks for the earlier frame; controlVideo later
 * picks it up, copies it, gathers the item values into one parameter block and passes that to the
 * table function of the chosen key, or to wipe() for keys past the table. Functions that still
 * need the current frame must copy it out before they clear or overwrite the target. The shared
 * constant block is refilled and uploaded before each draw that reads it.
 */
#include "effects/SceneChange.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Exception.h"
#include "core/Log.h"
#include "edit/Object.h"
#include "edit/UpdateSection.h"
#include "effect/RenderContext.h"
#include "effects/BoxBlur.h"
#include "effects/RadialBlur.h"
#include "media/gpu/ConstantBufferCommon.h"
#include "media/gpu/Direct3DService.h"
#include "media/gpu/PixelShader.h"
#include "media/gpu/PixelShaderList.h"
#include "media/gpu/RenderBuffer.h"
#include "media/gpu/ResourceBuffer.h"
#include "media/gpu/ResourceService.h"
#include "media/resource/TransitionList.h"
#include "render/RenderVideoWorker.h"
#include "shaders/BuiltinShaders.h"

namespace Effect {

namespace {

using Params = SceneChange::SceneChangeParams;
using Define = SceneChange::SceneChangeDefine;
using Image = std::shared_ptr<Media::ResourceBuffer>;

constexpr float kPi = 3.14159265358979323846f;
// The shared plain copy and the copy that hands its second source to the blend.
constexpr size_t kCopy = 2;
constexpr size_t kTwoCopies = 7;
// Blend entries: premultiplied over is the layers' own; the mixes by the
// second output's alpha; the cross-fade by a factor.
constexpr size_t kMaskShowsTarget = 4;
constexpr size_t kMaskShowsSource = 5;
constexpr size_t kCrossFade = 20;

Resource::ResourceService& resources() {
    Resource::ResourceService* service = Resource::ResourceService::get();
    if (!service) throw System::messageException("Effect::SceneChange", "resource service not available.");
    return *service;
}

Media::Direct3DService& device() { return *Media::Direct3DService::get(); }

// x: the progress, turned back where the transition shows "反転" and it is on.
float shownProgress(const Params& p, const Define& define) {
    return (define.flags & 1u) && p.invert ? 1.0f - p.progress : p.progress;
}

// source x (1 - f) + target x f.
void blendPass(Media::RenderBuffer& target, Media::ResourceBuffer& source, float f) {
    Resource::ResourceService& shared = resources();
    const float factor[4] = {f, f, f, f};
    shared.pixelShaders[kCopy].drawResourceToRenderWithFactor(target, source, factor,
                                                              shared.blendStates[kCrossFade].createResource());
}

// The 16-byte shared constant block written, then one of the class programs
// over the whole target: its discarded pixels keep the target's.
template <class Block>
void constantPass(Params& p, SceneChange::Program program, Media::ResourceBuffer& source, const Block& block) {
    static_assert(sizeof(Block) <= 16);
    Shader::PixelShaderList& list = resources().pixelShaders;
    // Blocks may be shorter than 16 bytes: Offset fills 8, and the rest must not carry values over
    // from an earlier pass.
    std::memset(list.constant, 0, sizeof list.constant);
    std::memcpy(list.constant, &block, sizeof block);
    Platform::gpu::Buffer* buffer = list.constantBuffer.buffer.get();
    device().context->updateSubresource(*buffer, list.constant);
    p.resource->shaders[program]->drawResourceToRenderWithConstant(*p.target, source, buffer, nullptr);
}

struct Offset {
    int32_t x, y;
};

// Offsets are rounded to whole pixels, since the program's block holds integers.
void offsetPass(Params& p, Media::ResourceBuffer& source, float dx, float dy) {
    constantPass(p, SceneChange::kOffset, source, Offset{int32_t(std::lroundf(dx)), int32_t(std::lroundf(dy))});
}

// A plain copy of the target (the current frame).
Image copyOfTarget(Params& p) { return Image(p.target->createResourceBuffer(true)); }

// Afterwards the target holds the before frame and the returned image the current one.
Image swapRoles(Params& p) {
    // The copy has to come first: the next draw overwrites the only current frame in the target.
    Image current = copyOfTarget(p);
    resources().pixelShaders[kCopy].drawResourceToRender(*p.target, *p.before);
    return current;
}

// The default colour is fully transparent, which the moving transitions use as their empty ground.
void clearTarget(Params& p, float r = 0, float g = 0, float b = 0, float a = 0) {
    const float colour[4] = {r, g, b, a};
    device().context->clearRenderTargetView(p.target->renderTargetView, colour);
}

void clearImage(Media::ResourceBuffer& image, const float colour[4]) {
    device().context->clearRenderTargetView(image.getRenderTargetView(), colour);
}

void layer(Params& p, const OutputView& view, Media::ResourceBuffer& source, bool keepBlend) {
    p.effect->drawTransition(view, *p.target, source, keepBlend);
}

int32_t targetWidth(const Params& p) { return static_cast<int32_t>(p.target->width); }
int32_t targetHeight(const Params& p) { return static_cast<int32_t>(p.target->height); }

// "分割数", at most half the height and at least 1.
int32_t bands(const Params& p) { return std::max(1, std::min(p.divide, targetHeight(p) / 2)); }

void crossFade(Params& p, const Define&) { blendPass(*p.target, *p.before, p.progress); }

// From the before frame to the colour in the first half, from the colour to
// the current frame in the second.
void throughColour(Params& p, const float colour[4]) {
    // Each half runs its own fade: progress 0.25 gives u 0.5, half before frame and half colour;
    // progress 0.75 gives u 1.5 and a factor of 0.5, half colour and half current frame.
    const float u = 2 * p.progress;
    if (u < 1) {
        // The current frame is not needed in this half, so the target itself can become the colour
        // that the before frame fades into.
        clearTarget(p, colour[0], colour[1], colour[2], colour[3]);
        blendPass(*p.target, *p.before, u);
    } else {
        // Here the before frame is no longer needed, so its image is reused as the colour source.
        // It is the copy made by controlVideo, so the rendered buffer stays untouched.
        clearImage(*p.before, colour);
        blendPass(*p.target, *p.before, u - 1);
    }
}

void blackOut(Params& p, const Define&) {
    static constexpr float kBlack[4] = {0, 0, 0, 1};
    throughColour(p, kBlack);
}

void whiteOut(Params& p, const Define&) {
    static constexpr float kWhite[4] = {1, 1, 1, 1};
    throughColour(p, kWhite);
}

void slice(Params& p, const Define& define) {
    struct Block {
        int32_t offsetX, offsetY, divide;
    };
    // The fraction is cut off: a width of 1920 at a shown progress of 0.25 gives 480.
    const auto offset = static_cast<int32_t>(static_cast<float>(targetWidth(p)) * shownProgress(p, define));
    const Block block{p.vertical ? 0 : offset, p.vertical ? offset : 0, bands(p)};
    if (!p.invert) {
        constantPass(p, SceneChange::kSlice, *p.before, block);
        return;
    }
    // Inverted, the current frame is the one drawn in slices over the before frame. The shown
    // progress then falls from 1 to 0, so the offset ends at 0 with the current frame in place.
    const Image current = swapRoles(p);
    constantPass(p, SceneChange::kSlice, *current, block);
}

void randomLine(Params& p, const Define&) {
    struct Block {
        float ratio;
        int32_t divideX, divideY;
    };
    const int32_t n = bands(p);
    // Only the axis across the lines gets a count; the other stays 0.
    const Block block{p.progress, p.vertical ? n : 0, p.vertical ? 0 : n};
    Resource::ResourceService& shared = resources();
    Shader::PixelShaderList& list = shared.pixelShaders;
    std::memset(list.constant, 0, sizeof list.constant);
    std::memcpy(list.constant, &block, sizeof block);
    Platform::gpu::Buffer* buffer = list.constantBuffer.buffer.get();
    device().context->updateSubresource(*buffer, list.constant);
    // Bound by hand, because the two-source draw below is not given the buffer, unlike the draw in
    // constantPass.
    device().context->setConstantBuffer(Platform::gpu::ShaderStage::Pixel, 0, buffer);
    const Image random = shared.permutationTexture.get();
    p.resource->shaders[SceneChange::kRandomLine]->drawTwoResourcesToRender(*p.target, *p.before, *random, nullptr);
}

// Moves one frame out along the angle, or in when inverted. The full shift is the shortest one in
// that direction that takes the frame wholly off the target, and the shown progress scales it.
void slide(Params& p, const Define& define) {
    const float w = static_cast<float>(targetWidth(p)), h = static_cast<float>(targetHeight(p));
    const float theta = static_cast<float>(p.angle) * kPi / 180.0f;
    const float c = std::cos(theta), s = std::sin(theta);
    float dx, dy;
    // Picks the axis on which the frame leaves first; this also keeps the divisor from being 0.
    // For 1920 x 1080, 0 degrees gives a shift of (1920, 0), and 45 degrees gives (1080, 1080), as
    // the height is used up before the width.
    if (std::fabs(h * c) > std::fabs(w * s)) {
        dx = c <= 0 ? -w : w;
        dy = w * s / std::fabs(c);
    } else {
        dy = s <= 0 ? -h : h;
        dx = h * c / std::fabs(s);
    }
    const float x = shownProgress(p, define);
    if (!p.invert) {
        offsetPass(p, *p.before, dx * x, dy * x);
        return;
    }
    // The inverted progress runs from 1 to 0, so the current frame starts at the far end of the
    // shift and comes to rest at 0.
    const Image current = swapRoles(p);
    offsetPass(p, *current, dx * x, dy * x);
}

// Moves both frames by the same amount, one full size apart, so their edges stay together. With a
// width of 1920 at progress 0.25 the before frame is at 480 and the current one at -1440, ending
// where the other begins.
void push(Params& p, const Define&) {
    float dx = p.vertical ? 0.0f : static_cast<float>(targetWidth(p));
    float dy = p.vertical ? -static_cast<float>(targetHeight(p)) : 0.0f;
    if (p.invert) dx = -dx, dy = -dy;
    const float t = p.progress;
    const Image current = copyOfTarget(p);
    clearTarget(p);
    offsetPass(p, *p.before, dx * t, dy * t);
    offsetPass(p, *current, (t - 1) * dx, (t - 1) * dy);
}

OutputView layerView(float x, float y, float z) {
    OutputView view;
    view.x = x;
    view.y = y;
    view.z = z;
    return view;
}

// Moves the two frames to opposite sides and back while they trade depth. The sine makes the
// sideways shift 0 at both ends and largest, 0.33 of the size, at the middle.
void swap(Params& p, const Define&) {
    const float a = 180.0f * p.progress * kPi / 180.0f;
    float d = 0.33f * static_cast<float>(p.vertical ? targetHeight(p) : targetWidth(p)) * std::sin(a);
    if (p.invert) d = -d;
    const Image current = copyOfTarget(p);
    clearTarget(p);
    // These are the depths of the current and the before frame: the first goes from 1024 to 0, the
    // second from 0 to 1024, and both are 512 at the middle.
    const float nearZ = 512.0f * (1 + std::cos(a)), farZ = 512.0f * (1 - std::cos(a));
    const OutputView now = p.vertical ? layerView(0, -d, nearZ) : layerView(d, 0, nearZ);
    const OutputView then = p.vertical ? layerView(0, d, farZ) : layerView(-d, 0, farZ);
    // The frame with the smaller depth is drawn last so that it lies on top; the order therefore
    // turns round at the middle, where the depths cross.
    if (p.progress < 0.5f) {
        layer(p, now, *current, false);
        layer(p, then, *p.before, false);
    } else {
        layer(p, then, *p.before, false);
        layer(p, now, *current, false);
    }
}

void shrinkTurn(Params& p, const Define& define) {
    const float x = shownProgress(p, define);
    OutputView view = layerView(0, 0, 8192.0f * x * x);
    view.rotationZ = 360.0f * x;
    view.opacity = 1 - x * x;
    if (!p.invert) {
        layer(p, view, *p.before, true);
        return;
    }
    const Image current = swapRoles(p);
    layer(p, view, *current, true);
}

void turnOver(Params& p, const Define&) {
    const Image current = copyOfTarget(p);
    clearTarget(p);
    const float angle = p.invert ? -180.0f * p.progress : 180.0f * p.progress;
    OutputView view;
    // A reference, so that both halves below set the chosen axis without asking for the direction
    // again.
    float& turn = p.vertical ? view.rotationX : view.rotationY;
    if (p.progress < 0.5f) {
        turn = angle;
        layer(p, view, *p.before, true);
    } else {
        // The half turn added here brings the second picture in from edge-on and ends it facing
        // front: at progress 0.75 the angle is 135 + 180 = 315, and at 1 it is 360. Inverted, it
        // ends at 0.
        turn = angle + 180.0f;
        layer(p, view, *current, true);
    }
}

// Turns both frames as neighbouring faces of a cube, always 90 degrees apart: at progress 0.25 the
// before frame is at 22.5 and the current one at -67.5. Half the size along the turning direction
// serves as both depth and centre depth.
void cube(Params& p, const Define&) {
    const Image current = copyOfTarget(p);
    clearTarget(p);
    const float half = static_cast<float>(p.vertical ? targetHeight(p) : targetWidth(p)) / 2;
    const float k = p.invert ? -90.0f : 90.0f;
    const float t = p.progress;
    const auto face = [&](Media::ResourceBuffer& image, float angle) {
        OutputView view = layerView(0, 0, half);
        view.centerZ = half;
        (p.vertical ? view.rotationX : view.rotationY) = angle;
        layer(p, view, image, true);
    };
    // The face turned less from the front is drawn last, so it covers the other; from the middle
    // on that is the current frame.
    if (t < 0.5f) {
        face(*current, (t - 1) * k);
        face(*p.before, t * k);
    } else {
        face(*p.before, t * k);
        face(*current, (t - 1) * k);
    }
}

// The picture of the half the progress is in, put over the target.
void showHalf(Params& p, const Image& picture) {
    resources().pixelShaders[kCopy].drawResourceToRender(*p.target, *picture);
}

void radialBlur(Params& p, const Define&) {
    // A triangle over the progress: 0 at the ends, 40 at 0.25 and 80 at the middle, where the
    // picture switches from the before frame to the current one under the strongest blur.
    const float strength = (1 - std::fabs(2 * p.progress - 1)) * 80;
    Image picture = p.progress < 0.5f ? p.before : copyOfTarget(p);
    if (strength > 0 && picture) {
        float centreX = 0, centreY = 0;
        // With keepSize set the centre pair is not changed, so the two zeros are only there to
        // fill the references, and the result still fits the target.
        picture = RadialBlur::registered().radialBlur(*picture, centreX, centreY, strength, 0, 0, true);
    }
    showHalf(p, picture);
}

void blurThrough(Params& p, const Define&) {
    // The same triangle as in radialBlur with a peak of 400: progress 0.25 gives 200. A size that
    // rounds to 0 skips the blur and shows the picture as it is.
    const auto size = static_cast<int32_t>(std::lroundf((1 - std::fabs(2 * p.progress - 1)) * 400));
    Image picture = p.progress < 0.5f ? Image(p.before->clone()) : copyOfTarget(p);
    if (size > 0) picture = BoxBlur::registered().blurImage(std::move(picture), size, 0, 2);
    showHalf(p, picture);
}

// A missing built-in program stops the setup with an exception, so no draw function meets an empty
// slot.
void load(Media::PixelShader& program, const char* name) {
    const std::vector<uint8_t>* code = Shader::BuiltinShaders::code(name, Platform::gpu::ShaderStage::Pixel);
    if (!code) throw System::messageException("Effect::SceneChange::CommonResource", "built-in shader missing.");
    program.loadFromMemory(code->data(), code->size());
}

}  // namespace

const std::vector<SceneChange::SceneChangeDefine>& SceneChange::defineList() {
    // The position in this list is the key stored in kind, so the order must stay. The thirteen
    // entries must also match kFirstWipe: controlVideo looks here first, and a further entry would
    // take key 13 from the first wipe. The last number adds up the item bits: 37 = 32 + 4 + 1
    // shows the vertical, divide and invert items.
    static const std::vector<SceneChangeDefine> list = {
        {L"クロスフェード", crossFade, 0},
        {L"暗転", blackOut, 0},
        {L"ホワイトアウト", whiteOut, 0},
        {L"スライス", slice, 37},
        {L"ランダムライン", randomLine, 36},
        {L"スライド", slide, 3},
        {L"押し出し", push, 33},
        {L"スワップ", swap, 33},
        {L"縮小回転", shrinkTurn, 1},
        {L"回転", turnOver, 33},
        {L"キューブ回転", cube, 33},
        {L"放射ブラー", radialBlur, 0},
        {L"ぼかし", blurThrough, 0},
    };
    return list;
}

SceneChange::SceneChange() {
    role = kControl;
    media = kVideo;
    kind.notify = 1;
    menuGroup = L"シーンチェンジ";
    placement = kSceneChange;
}

void SceneChange::createCommonResource() {
    // The count has to cover the Program values, which index the shaders here and in the draw
    // functions.
    resource = ShaderResource::create(3, 0);
    load(*resource->shaders[kSlice], "SceneChangeSlice");
    load(*resource->shaders[kOffset], "SceneChangeOffset");
    load(*resource->shaders[kRandomLine], "SceneChangeRandomLine");
}

// The count starts one frame before the object, so progress inside it is never 0: for frames 100
// to 109, frame 100 gives 0.1 and frame 109 gives 1. The clamp holds frames outside that span to 0
// or 1.
float SceneChange::progressAt(int32_t frame, int32_t start, int32_t end) {
    const float t = static_cast<float>(frame - (start - 1)) / static_cast<float>(end - start + 1);
    return std::clamp(t, 0.0f, 1.0f);
}

// Leaves the request in the context, where beforeFrame looks for it. For an object that starts at
// 100, frame 103 asks for frame 99 with a distance of 4, limited to the layer below the object's
// own.
void SceneChange::requestBeforeFrame(Render::RenderContext& context) {
    if (!context.videoWorker || !context.object || !context.scene) return;
    const int32_t before = context.object->start - 1;
    context.preInput = context.videoWorker->requestPreInputFrame(*context.scene, before, context.frame - before,
                                                                 context.object->layer - 1);
}

// The pointer returned still belongs to context.preInput and must not outlive it.
Media::RenderBuffer* SceneChange::beforeFrame(Render::RenderContext& context, const char* scope) {
    if (!context.preInput) {
        System::Log::warn(scope, "no before frame buffer");
        return nullptr;
    }
    auto* rendered = dynamic_cast<Render::RenderVideoWorker::RenderingBuffer*>(context.preInput.get());
    if (!rendered) System::Log::warn(scope, "invalid before frame buffer");
    return rendered;
}

void SceneChange::preInputVideo(Render::RenderContext& context) { requestBeforeFrame(context); }

// Each early return leaves the target alone, so the current frame is shown without a transition.
void SceneChange::controlVideo(Render::RenderContext& context) {
    constexpr const char* kScope = "Effect::SceneChange::controlVideo";
    Media::RenderBuffer* rendered = beforeFrame(context, kScope);
    if (!rendered) return;
    Media::RenderBuffer* target = context.view.frameBuffer;
    if (!target || !target->texture || !rendered->texture) return;

    SceneChangeParams p;
    p.effect = this;
    p.resource = resource.get();
    // The draw functions may overwrite this image, so they get a copy and not the rendered buffer.
    p.before = Image(rendered->createResourceBuffer(true));
    p.target = target;
    p.progress = progressAt(context.frame, context.object->start, context.object->end);
    p.angle = static_cast<int32_t>(std::lround(angle.getValue(context)));
    p.divide = static_cast<int32_t>(std::lround(divide.getValue(context)));
    p.blur = static_cast<int32_t>(std::lround(blur.getValue(context)));
    p.vertical = vertical.value ? 1 : 0;
    p.invert = invert.value ? 1 : 0;
    p.keepAspect = keepAspect.value ? 1 : 0;

    const int32_t key = kind.index;
    const std::vector<SceneChangeDefine>& defines = defineList();
    // Keys outside the table go on to wipe() with kFirstWipe taken off, so key 15 means entry 2. A
    // negative key stays negative and is turned down there with a warning.
    if (key >= 0 && static_cast<size_t>(key) < defines.size()) {
        const SceneChangeDefine& define = defines[static_cast<size_t>(key)];
        if (!define.draw) {
            System::Log::warn(kScope, "no scene change func");
            return;
        }
        define.draw(p, define);
        return;
    }
    wipe(p, key - kFirstWipe);
}

// Lays the before frame over the target through a mask made for this progress. An entry out of
// range or a mask that could not be made leaves the current frame as it is.
void SceneChange::wipe(SceneChangeParams& p, int32_t k) {
    const float x = p.invert ? 1.0f - p.progress : p.progress;
    Resource::ResourceService* shared = Resource::ResourceService::get();
    const Resource::TransitionList* list = shared ? shared->transitions.get() : nullptr;
    std::unique_ptr<Media::ResourceBuffer> mask;
    if (list && k >= 0 && static_cast<size_t>(k) < list->transitions.size())
        mask = list->transitions[static_cast<size_t>(k)].createMask(p.target->width, p.target->height, x, p.blur,
                                                                    p.keepAspect != 0);
    if (!mask) {
        System::Log::warn("Effect::SceneChange::wipe", "no scene change mask");
        return;
    }
    // A mask exists only if the service was found, so shared is not null here. Inverting turns
    // round both the progress and the side the mask reveals; changing only one of them would run
    // the transition from the current frame back to the before frame.
    shared->pixelShaders[kTwoCopies].drawTwoResourcesToRender(
        *p.target, *p.before, *mask,
        shared->blendStates[p.invert ? kMaskShowsSource : kMaskShowsTarget].createResource());
}

// Claims item changes only. The scope is optional: without one the event still counts as handled,
// but no new layout is asked for.
bool SceneChange::itemEvent(const ItemEvent& event) {
    if (event.kind != ItemEvent::kItemChanged) return false;
    // Another transition shows other items: the settings are laid out anew.
    if (event.scope) {
        event.scope->effectStateChanged = true;
        event.scope->effectsChanged = true;
    }
    return true;
}

void SceneChange::updateItemState() {
    const std::vector<SceneChangeDefine>& defines = defineList();
    const int32_t key = kind.index;
    // Keys outside the table share the wipe flags, 17 = 16 + 1, which show the aspect and invert
    // items.
    const uint32_t flags =
        key >= 0 && static_cast<size_t>(key) < defines.size() ? defines[static_cast<size_t>(key)].flags : kWipeFlags;
    invert.shown = (flags & 1u) != 0;
    angle.shown = (flags & 2u) != 0;
    divide.shown = (flags & 4u) != 0;
    blur.shown = (flags & 8u) != 0;
    keepAspect.shown = (flags & 16u) != 0;
    vertical.shown = (flags & 32u) != 0;
}

// The built-in transitions (keys 0 to 12), then the mask wipes of the
// transition list from key 13: its names once the resources list them, else
// the built-in wipe shapes.
std::shared_ptr<const EffectItemSelect::SharedList> SceneChange::transitionList() {
    // Built once, on the first call, which comes from the initialiser of kind. The names are
    // therefore fixed when the first SceneChange is made, and transitions loaded later do not
    // appear.
    static const std::shared_ptr<const EffectItemSelect::SharedList> list = [] {
        auto l = EffectItemSelect::SharedList::create();
        const std::vector<SceneChangeDefine>& defines = defineList();
        for (size_t i = 0; i < defines.size(); ++i) l->insert(static_cast<int32_t>(i), defines[i].name.c_str());
        const Resource::ResourceService* shared = Resource::ResourceService::get();
        if (shared && shared->transitions && !shared->transitions->names.empty()) {
            for (const auto& [k, name] : shared->transitions->names) l->add(kFirstWipe + k, name);
        } else {
            const wchar_t* wipes[] = {L"ワイプ(円)", L"ワイプ(四角)", L"ワイプ(時計)",  L"ワイプ(横)",
                                      L"ワイプ(縦)", L"ワイプ(星型)", L"ワイプ(ハート)"};
            // These take keys 13 to 19, and controlVideo turns them back into entries 0 to 6.
            for (int32_t k = 0; k < 7; ++k) l->insert(kFirstWipe + k, wipes[k]);
        }
        return l;
    }();
    return list;
}

}  // namespace Effect
