#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "effect/ScriptMovementRunner.h"

namespace Effect {
class ScriptEffect;
}

namespace Plugin {

class ScriptPluginInstance;

// A script engine as the script service registers it. Every run of a script
// asks its engine for an instance, uses it once and destroys it.
class ScriptPlugin : public Effect::ScriptMovementRunner {
public:
    ScriptPlugin() = default;
    ScriptPlugin(const ScriptPlugin&) = delete;
    ScriptPlugin& operator=(const ScriptPlugin&) = delete;
    ~ScriptPlugin() override = default;

    virtual std::unique_ptr<ScriptPluginInstance> createMovementInstance(const Effect::ScriptMovement& movement,
                                                                         const Effect::EffectItemNumber& item,
                                                                         const Render::SectionPosition& position,
                                                                         Render::RenderContext& context) = 0;
    virtual std::unique_ptr<ScriptPluginInstance> createEffectInstance(Effect::ScriptEffect& effect,
                                                                       Render::RenderContext& context) = 0;

    // Closes the engine's states now, on this thread, which runs what their
    // finalizers do; the next run makes new ones. Before each state, closing
    // is told the scripts that ran in it; after the last, an empty list.
    using ClosingListener = std::function<void(const std::vector<std::wstring>& scripts)>;
    virtual void closeStates(const ClosingListener& closing) { closing({}); }

    // One run of a movement script: the number its text returns.
    double executeMovement(const Effect::ScriptMovement& movement, const Effect::EffectItemNumber& item,
                           const Render::SectionPosition& position, Render::RenderContext& context) override;

    std::wstring description;  // shown in the log
    std::string name;          // the registry key
    std::wstring moduleFile;   // the engine library's file name
};

}  // namespace Plugin
