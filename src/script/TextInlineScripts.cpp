#include "script/TextInlineScripts.h"

#include "core/Exception.h"
#include "core/TextConvert.h"
#include "effect/RenderContext.h"
#include "script/ScriptEffect.h"
#include "script/ScriptPlugin.h"
#include "script/ScriptPluginInstance.h"
#include "script/ScriptService.h"
#include "script/StoppedScripts.h"

namespace Plugin {

namespace {

// The script effect an inline block runs as: no parameters, the text
// object's name, the default engine.
class InlineScriptEffect : public Effect::ScriptEffect {
public:
    InlineScriptEffect(const wchar_t* scriptName, uint8_t mediaCode) : ScriptEffect(scriptName, kInput, mediaCode) {
        createCommonResource();
        commonResource().name = scriptName;
        commonResource().fromProject = true;
    }
    std::shared_ptr<EffectBase> createInstance() const override { return nullptr; }
};

}  // namespace

TextInlineScripts::TextInlineScripts() : previous_(Effect::TextInput::setInlineScripts(this)) {}

TextInlineScripts::~TextInlineScripts() { Effect::TextInput::setInlineScripts(previous_); }

std::wstring TextInlineScripts::run(Effect::TextInput& effect, const std::wstring& code, Render::RenderContext* context,
                                    const std::shared_ptr<Edit::Object>& owner) {
    return runBlock(effect, code, context, nullptr, owner);
}

std::wstring TextInlineScripts::runBlock(const Effect::EffectBase& text, const std::wstring& code,
                                         Render::RenderContext* context, const std::string* engineName,
                                         const std::shared_ptr<Edit::Object>& owner) {
    ScriptService* service = ScriptService::get();
    if (service == nullptr)
        throw System::messageException("Plugin::ScriptService::findScriptPlugin", "not found script plugin.", "luaJIT");
    // Measuring has no object: the run gets an empty context and exchanges
    // only the values every run has.
    Render::RenderContext blank;
    Render::RenderContext& runContext = context != nullptr ? *context : blank;
    InlineScriptEffect effect(text.name, context != nullptr ? Effect::EffectBase::kVideo : 0);
    // A block a limit stopped writes nothing until the block changes, where
    // it is measured as where it is drawn: the text is drawn without it.
    const std::string block = System::wideToUtf8(code);
    StoppedScripts::Run run(StoppedScripts::of(text), runContext, block, owner);
    try {
        ScriptPluginInstance* instance = run.start([&] {
            const std::shared_ptr<ScriptPlugin> engine =
                engineName != nullptr ? service->findScriptPlugin(*engineName) : service->findScriptPlugin();
            return engine->createEffectInstance(effect, runContext);
        });
        if (instance == nullptr) return {};
        instance->executeEffect(block);
        return instance->messageText;
    } catch (const std::exception& e) {
        (void)run.failed(e.what());
        throw;
    }
}

}  // namespace Plugin
