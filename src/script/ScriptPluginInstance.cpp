/*
 * Holds the engine-independent half of a script run: the effect or movement it serves, the image
 * it works on, and the exchange of object values with the script. An effect run fills the script's
 * fields from the render context through setObjectVariables, and getObjectVariables later writes
 * the changeable ones back into the context's view. Both go through the virtual field accessors,
 * whose versions here only throw, so an engine's subclass has to supply them. A movement run has
 * no render target or effect, and asking for either throws. The current instance is kept per
 * thread.
 */
#include "script/ScriptPluginInstance.h"

#include <algorithm>

#include "core/Exception.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/RenderContext.h"
#include "effect/ScriptMovement.h"
#include "media/gpu/ResourceBuffer.h"
#include "media/image/ImageBuffer.h"
#include "render/ResourceCache.h"
#include "script/ScriptCall.h"
#include "script/ScriptEffect.h"
#include "script/ScriptNotices.h"

namespace Plugin {

namespace {

// Each thread runs its own stack of instances, so runs of the two engines on
// different threads never see each other's current instance.
thread_local ScriptPluginInstance* tCurrentInstance = nullptr;

constexpr const char* kTargetScope = "Plugin::ScriptPluginInstance::getRenderVideoTarget";
constexpr const char* kEffectScope = "Plugin::ScriptPluginInstance::getEffect";

// Copies the movement's script data into a ScriptRecord, so that code reading record() works the
// same for both kinds of run.
ScriptRecord movementRecord(const Effect::ScriptMovement& movement) {
    ScriptRecord record;
    record.name = movement.scriptName;
    record.information = movement.information;
    record.folder = movement.folder;
    record.scriptText = movement.scriptText;
    record.file = movement.file;
    record.firstLine = movement.firstLine;
    return record;
}

}  // namespace

// The record is kept by reference, not copied, so the caller's record, effect and context must
// outlive the instance.
ScriptPluginInstance::ScriptPluginInstance(Effect::ScriptEffect& effect, const ScriptRecord& record,
                                           Render::RenderContext& context)
    : genericContext_(context), record_(record), renderContext_(&context), scriptEffect_(&effect) {}

// record_ refers to the instance's own copy here. renderContext_ and scriptEffect_ stay null,
// which is how the getters below recognise a movement run. The movement, item and position are
// kept as pointers and must outlive the instance.
ScriptPluginInstance::ScriptPluginInstance(const Effect::ScriptMovement& movement, const Effect::EffectItemNumber& item,
                                           const Render::SectionPosition& position, Render::RenderContext& context)
    : genericContext_(context),
      ownRecord_(movementRecord(movement)),
      record_(ownRecord_),
      movement_(&movement),
      movedItem_(&item),
      sectionPosition_(&position) {}

ScriptPluginInstance::~ScriptPluginInstance() = default;

void ScriptPluginInstance::executeEffect(const std::string&) {
    throw System::notImplementException("Plugin::ScriptPluginInstance::executeEffect");
}
double ScriptPluginInstance::executeMovement(const std::string&) {
    throw System::notImplementException("Plugin::ScriptPluginInstance::executeMovement");
}
void ScriptPluginInstance::setScriptVariables() {
    throw System::notImplementException("Plugin::ScriptPluginInstance::setScriptVariables");
}
// setObjectVariables and getObjectVariables reach these accessors by virtual call, so without an
// override their first field access ends in this exception.
double ScriptPluginInstance::getFieldNumber(const char*) {
    throw System::notImplementException("Plugin::ScriptPluginInstance::getFieldNumber");
}
void ScriptPluginInstance::setFieldNumber(const char*, double) {
    throw System::notImplementException("Plugin::ScriptPluginInstance::setFieldNumber");
}
void ScriptPluginInstance::setFieldBoolean(const char*, bool) {
    throw System::notImplementException("Plugin::ScriptPluginInstance::setFieldBoolean");
}

// Recognises only the image cap, by its text within the error message; time and memory stops are
// not looked for here, so an engine that has them must override this.
bool ScriptPluginInstance::stoppedByLimit(const std::string& error) const {
    return error.find(ScriptCall::kImageOverCap) != std::string::npos;
}

// Marks the stopped run first, when one was set, then posts the notice. The run is held by a plain
// pointer, so it must still exist when this is called.
void ScriptPluginInstance::givenUp() const {
    if (stoppedRun_ != nullptr) stoppedRun_->givenUp();
    ScriptNotices::runGivenUp(genericContext_, record_.name);
}

ScriptPluginInstance* ScriptPluginInstance::current() { return tCurrentInstance; }
// Only replaces the pointer. The previous instance is not remembered here, so a nested run's
// caller has to put it back.
void ScriptPluginInstance::setCurrent(ScriptPluginInstance* instance) { tCurrentInstance = instance; }

// The ownership flag is set together with the image; a flag left from the previous image would let
// a shared one be written into.
void ScriptPluginInstance::setObjectImage(std::shared_ptr<Media::ResourceBuffer> image, bool madeByTheRun) {
    objectImage_ = std::move(image);
    objectImageOwned_ = madeByTheRun;
}

const std::shared_ptr<Media::ResourceBuffer>& ScriptPluginInstance::writableObjectImage() {
    // Copies at most once per image: after the clone the run owns it, and later calls return the
    // same one. An image without a texture is returned as it is.
    if (objectImage_ && !objectImageOwned_ && objectImage_->texture) {
        objectImage_ = objectImage_->clone();
        objectImageOwned_ = true;
    }
    return objectImage_;
}

// Sums the cache's images, then those held outside it. A movement run has no render context, so it
// counts only its own images.
uint64_t ScriptPluginInstance::imageBytesHeld() const {
    constexpr uint64_t kPixelCopyBytes = 4;  // 8-bit BGRA
    const Render::ResourceCache* cache = renderContext_ ? renderContext_->resourceCache : nullptr;
    // The cache counts the pixels of its images.
    uint64_t bytes =
        cache ? static_cast<uint64_t>(std::max<int64_t>(cache->used(), 0)) * ScriptCall::kImagePixelBytes : 0;
    // An image the cache holds is already in its total and is skipped. The width is widened before
    // multiplying: 65536 by 65536 would wrap to 0 in 32 bits.
    const auto add = [&](const Media::ResourceBuffer* image) {
        if (image == nullptr || (cache && cache->holds(image))) return;
        bytes += uint64_t{image->width} * image->height * ScriptCall::kImagePixelBytes;
    };
    add(objectImage_.get());
    // Drawing may be directed at the object image itself, which must not count twice.
    if (drawTarget != objectImage_) add(drawTarget.get());
    if (pixelCopy) bytes += uint64_t{pixelCopy->width} * pixelCopy->height * kPixelCopyBytes;
    return bytes;
}

Render::RenderContext& ScriptPluginInstance::getRenderVideoTarget() const {
    if (renderContext_ == nullptr) throw System::messageException(kTargetScope, "not effect script.");
    return *renderContext_;
}

Effect::ScriptEffect& ScriptPluginInstance::getEffect() const {
    if (scriptEffect_ == nullptr) throw System::messageException(kEffectScope, "not effect script.");
    return *scriptEffect_;
}

// Needs an effect run and, as setFieldNumber writes to it, the script's table already pushed.
// Audio and other non-video effects get only the size, index, timing, screen and layer fields.
void ScriptPluginInstance::setObjectVariables() {
    Render::RenderContext& context = getRenderVideoTarget();
    const double width = objectImage_ ? objectImage_->width : 0;
    const double height = objectImage_ ? objectImage_->height : 0;
    setFieldNumber("w", width);
    setFieldNumber("h", height);
    setFieldNumber("index", context.index);
    setFieldNumber("num", context.count);
    const Edit::Object* object = context.object.get();
    const Edit::Scene* scene = context.scene;
    const int32_t start = object ? object->start : 0;
    const int32_t end = object ? object->end : 0;
    // Without a scene the timing falls back to 30 frames per second. The frame rate is rate /
    // scale, so 30000 and 1001 give about 29.97.
    const double rate = scene ? scene->videoRate : 30;
    const double scale = scene ? scene->videoScale : 1;
    // The end frame belongs to the object: start 100 and end 199 make 100 frames. Frame 130 is
    // then frame 30 to the script, at 1 second for 30 frames per second.
    const int32_t totalFrames = end - start + 1;
    setFieldNumber("frame", context.frame - start);
    setFieldNumber("time", (static_cast<double>(context.frame) - start) * scale / rate);
    setFieldNumber("totalframe", totalFrames);
    setFieldNumber("totaltime", scale * totalFrames / rate);
    setFieldNumber("framerate", rate / scale);
    setFieldNumber("screen_w", scene ? scene->videoWidth : 0);
    setFieldNumber("screen_h", scene ? scene->videoHeight : 0);
    setFieldNumber("layer", object ? object->layer + 1 : 0);

    if (getEffect().media != Effect::EffectBase::kVideo) return;
    const Effect::OutputView& offsets = context.view;
    const Effect::OutputView view = context.getOutputView();
    // x, y and z are what the output view holds beyond the context's own offsets. They are not
    // read back after the run; a script moves the object through ox, oy and oz.
    setFieldNumber("x", view.x - offsets.x);
    setFieldNumber("y", view.y - offsets.y);
    setFieldNumber("z", view.z - offsets.z);
    setFieldNumber("ox", offsets.x);
    setFieldNumber("oy", offsets.y);
    setFieldNumber("oz", offsets.z);
    setFieldNumber("rx", offsets.rotationX);
    setFieldNumber("ry", offsets.rotationY);
    setFieldNumber("rz", offsets.rotationZ);
    setFieldNumber("cx", offsets.centerX);
    setFieldNumber("cy", offsets.centerY);
    setFieldNumber("cz", offsets.centerZ);
    setFieldNumber("zoom", std::max({offsets.scaleX, offsets.scaleY, offsets.scaleZ}));
    const float sx = offsets.scaleX;
    const float sy = offsets.scaleY;
    double aspect = 0;
    // The divisor is the larger of the two scales, which the check keeps above 0. Scales 1 and 2
    // give 0.5, scales 2 and 1 give -0.5; equal scales give 0.
    if (sx > 0 || sy > 0) aspect = sy > sx ? 1.0 - sx / sy : sy / sx - 1.0;
    setFieldNumber("aspect", aspect);
    setFieldNumber("alpha", offsets.opacity);
}

// The counterpart of setObjectVariables, for the same table. The fields not read here, such as w,
// time or layer, have no effect on the context when a script changes them.
void ScriptPluginInstance::getObjectVariables() {
    Render::RenderContext& context = getRenderVideoTarget();
    if (getEffect().media != Effect::EffectBase::kVideo) return;
    Effect::OutputView& view = context.view;
    view.x = static_cast<float>(getFieldNumber("ox"));
    view.y = static_cast<float>(getFieldNumber("oy"));
    view.z = static_cast<float>(getFieldNumber("oz"));
    view.rotationX = static_cast<float>(getFieldNumber("rx"));
    view.rotationY = static_cast<float>(getFieldNumber("ry"));
    view.rotationZ = static_cast<float>(getFieldNumber("rz"));
    view.centerX = static_cast<float>(getFieldNumber("cx"));
    view.centerY = static_cast<float>(getFieldNumber("cy"));
    view.centerZ = static_cast<float>(getFieldNumber("cz"));

    const double zoom = getFieldNumber("zoom");
    const float largest = std::max({view.scaleX, view.scaleY, view.scaleZ});
    // With no positive scale there is no ratio to keep and nothing to divide by, so zoom is taken
    // as it is for x and y.
    if (largest <= 0) {
        view.scaleX = static_cast<float>(zoom);
        view.scaleY = static_cast<float>(zoom);
    } else {
        // The script sees only the largest scale, so all three change by the same factor. Scales
        // 1, 2, 1 read as zoom 2; a zoom of 4 makes them 2, 4, 2.
        const double factor = zoom / largest;
        view.scaleX = static_cast<float>(view.scaleX * factor);
        view.scaleY = static_cast<float>(view.scaleY * factor);
        view.scaleZ = static_cast<float>(view.scaleZ * factor);
    }

    const double aspect = getFieldNumber("aspect");
    // Must follow the zoom step, since it works from the new scales. The larger one stays and the
    // aspect sets the other: with 2, 4 and an aspect of 0.5, x becomes 0.5 * 4 = 2 and y stays 4,
    // so an untouched aspect changes nothing.
    const double larger = std::max(view.scaleX, view.scaleY);
    if (aspect < 0) {
        view.scaleX = static_cast<float>(larger);
        view.scaleY = static_cast<float>((1 + aspect) * larger);
    } else {
        view.scaleX = static_cast<float>((1 - aspect) * larger);
        view.scaleY = static_cast<float>(larger);
    }
    view.opacity = static_cast<float>(getFieldNumber("alpha"));
}

}  // namespace Plugin
