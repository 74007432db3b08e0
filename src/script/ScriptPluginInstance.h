#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "script/ScriptRecord.h"
#include "script/StoppedScripts.h"

namespace Media {
class ResourceBuffer;
class ImageBuffer;
}  // namespace Media
namespace Render {
class RenderContext;
struct SectionPosition;
}  // namespace Render
namespace Effect {
class ScriptEffect;
class ScriptMovement;
class EffectItemNumber;
}  // namespace Effect

namespace Plugin {

// One run of one script: made by the script's engine, used once, destroyed.
// While it lives it is the current instance of its thread, through which the
// script library finds the object, the context and the image it works on.
class ScriptPluginInstance {
public:
    ScriptPluginInstance(const ScriptPluginInstance&) = delete;
    ScriptPluginInstance& operator=(const ScriptPluginInstance&) = delete;

    virtual ~ScriptPluginInstance();
    virtual void executeEffect(const std::string& scriptText);
    virtual double executeMovement(const std::string& scriptText);
    // Writes the object's values into the table "obj" (inside a variable access).
    virtual void setObjectVariables();
    // Reads the values a script may change back into the render context.
    virtual void getObjectVariables();
    virtual void setScriptVariables();
    // Field access on the table a variable access section has pushed.
    virtual double getFieldNumber(const char* name);
    virtual void setFieldNumber(const char* name, double value);
    virtual void setFieldBoolean(const char* name, bool value);

    // Whether a limit of the run (its time or memory, an image past its
    // cap) ended it; a stop asked for from outside is none.
    virtual bool stoppedByLimit(const std::string& error) const;
    // The run of an object's script this instance serves, if any.
    void setStoppedRun(const StoppedScripts::Run* run) { stoppedRun_ = run; }
    // The run did not end and its thread was given up: its script is left
    // out from now on, as a stopped one, and the user is told.
    void givenUp() const;

    // The instance on top of this thread's instance stack, or none.
    static ScriptPluginInstance* current();

    // Replaces the image the script works on (none releases it). An image
    // the run did not make itself may be shared (with a source's kept upload,
    // a filter's kept result, a named buffer): it is never written into.
    void setObjectImage(std::shared_ptr<Media::ResourceBuffer> image, bool madeByTheRun = false);
    const std::shared_ptr<Media::ResourceBuffer>& objectImage() const { return objectImage_; }
    // The object image to write into: a shared one is first replaced by a
    // copy of the run's own.
    const std::shared_ptr<Media::ResourceBuffer>& writableObjectImage();
    std::shared_ptr<Media::ResourceBuffer> takeObjectImage() { return std::move(objectImage_); }
    // The bytes of the images the run keeps alive, each counted once: its
    // object image, draw target and pixel copy, and the named buffers of the
    // render it draws in (which every run of that render reaches).
    uint64_t imageBytesHeld() const;

    // Effect runs only; both throw "not effect script." otherwise.
    Render::RenderContext& getRenderVideoTarget() const;
    Effect::ScriptEffect& getEffect() const;
    bool hasRenderContext() const { return renderContext_ != nullptr; }

    Render::RenderContext& genericContext() const { return genericContext_; }
    const ScriptRecord& record() const { return record_; }
    const Effect::ScriptMovement* movement() const { return movement_; }
    const Effect::EffectItemNumber* movedItem() const { return movedItem_; }
    const Render::SectionPosition* sectionPosition() const { return sectionPosition_; }

    std::wstring messageText;          // what `mes` appended
    float sceneChangeProgress = 0.0f;  // set by a scene change before its run
    uint8_t drawn = 0;                 // set by the drawing functions
    // The buffer the drawing functions draw into instead of the frame, or none.
    std::shared_ptr<Media::ResourceBuffer> drawTarget;
    // Pixel reads: source 0 the object image, 1 the frame buffer; type 0
    // "col", 1 "rgb", 2 "yc"; the 8-bit BGRA copy read from, made on first read.
    int32_t pixelSource = 0;
    int32_t pixelType = 0;
    std::shared_ptr<Media::ImageBuffer> pixelCopy;

protected:
    // An effect run.
    ScriptPluginInstance(Effect::ScriptEffect& effect, const ScriptRecord& record, Render::RenderContext& context);
    // A movement run; the record is the movement's, kept by the instance.
    ScriptPluginInstance(const Effect::ScriptMovement& movement, const Effect::EffectItemNumber& item,
                         const Render::SectionPosition& position, Render::RenderContext& context);

    static void setCurrent(ScriptPluginInstance* instance);

private:
    Render::RenderContext& genericContext_;
    std::shared_ptr<Media::ResourceBuffer> objectImage_;
    bool objectImageOwned_ = false;  // made by the run: written in place
    ScriptRecord ownRecord_;  // a movement's record
    const ScriptRecord& record_;
    Render::RenderContext* renderContext_ = nullptr;
    Effect::ScriptEffect* scriptEffect_ = nullptr;
    const Effect::ScriptMovement* movement_ = nullptr;
    const Effect::EffectItemNumber* movedItem_ = nullptr;
    const Render::SectionPosition* sectionPosition_ = nullptr;
    const StoppedScripts::Run* stoppedRun_ = nullptr;
};

}  // namespace Plugin
