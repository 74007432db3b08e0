#include "script/ScriptEditRunner.h"

#include "core/Exception.h"
#include "core/Log.h"
#include "core/TextConvert.h"
#include "media/gpu/ResourceBuffer.h"
#include "script/ScriptEffect.h"
#include "script/ScriptService.h"

namespace Plugin {

namespace {

constexpr const char* kScope = "Effect::ScriptEdit::filterVideo";

// The script effect the typed texts run as: no parameters, the filter's
// name, the engine bound once.
class TypedScriptEffect : public Effect::ScriptEffect, public Effect::ScriptEdit::Binding {
public:
    TypedScriptEffect(const wchar_t* filterName, std::shared_ptr<ScriptPlugin> engine)
        : ScriptEffect(filterName, kFilter, kVideo) {
        createCommonResource();
        commonResource().name = filterName;
        commonResource().engine = std::move(engine);
        commonResource().fromProject = true;
        // The typed text is no script file: it carries no shaders.
        commonResource().shaderMap = std::make_shared<CommonResource::ShaderMap>();
    }
    std::shared_ptr<EffectBase> createInstance() const override { return nullptr; }
};

// One run of a typed text: the shared engine and name, standing in the
// object's effect list as the filter that holds the text, so that the
// script finds its own place there (obj.effect() runs the filters after it).
class TypedScriptRun : public Effect::ScriptEffect {
public:
    TypedScriptRun(const TypedScriptEffect& shared, const Effect::ScriptEdit& filter)
        : ScriptEffect(filter.name, kFilter, kVideo), filter_(filter) {
        shareResource(shared);
    }
    std::shared_ptr<EffectBase> createInstance() const override { return nullptr; }
    const EffectBase& listedEffect() const override { return filter_; }

private:
    const Effect::ScriptEdit& filter_;
};

}  // namespace

ScriptEditRunner::ScriptEditRunner() : previous_(Effect::ScriptEdit::setRunner(this)) {}

ScriptEditRunner::~ScriptEditRunner() { Effect::ScriptEdit::setRunner(previous_); }

std::shared_ptr<Effect::ScriptEdit::Binding> ScriptEditRunner::bind(Effect::ScriptEdit& effect) {
    try {
        const ScriptService* service = ScriptService::get();
        if (!service)
            throw System::messageException("Plugin::ScriptService::findScriptPlugin", "not found script plugin.");
        return std::make_shared<TypedScriptEffect>(effect.name, service->findScriptPlugin());
    } catch (const std::exception& e) {
        System::Log::warn(kScope, "script exception: %s", e.what());
        return nullptr;
    }
}

std::shared_ptr<Media::ResourceBuffer> ScriptEditRunner::run(Effect::ScriptEdit& effect,
                                                             Effect::ScriptEdit::Binding& binding,
                                                             Render::RenderContext& context,
                                                             std::shared_ptr<Media::ResourceBuffer> image) {
    TypedScriptRun run(static_cast<const TypedScriptEffect&>(binding), effect);
    return run.runScript(context, std::move(image), System::wideToUtf8(effect.script.text), kScope);
}

}  // namespace Plugin
