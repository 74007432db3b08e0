#include "script/ScriptPlugin.h"

#include "effect/EffectItemNumber.h"
#include "effect/ScriptMovement.h"
#include "script/ScriptPluginInstance.h"
#include "script/StoppedScripts.h"

namespace Plugin {

double ScriptPlugin::executeMovement(const Effect::ScriptMovement& movement, const Effect::EffectItemNumber& item,
                                     const Render::SectionPosition& position, Render::RenderContext& context) {
    // A script a limit stopped gives what a failed run gives, until its
    // object or its text change.
    const StoppedScripts::Runner runner = StoppedScripts::of(item);
    if (StoppedScripts::stopped(runner, context, movement.scriptText)) return 0;
    const std::unique_ptr<ScriptPluginInstance> instance = createMovementInstance(movement, item, position, context);
    try {
        return instance->executeMovement(movement.scriptText);
    } catch (const std::exception& e) {
        if (instance->stoppedByLimit(e.what())) StoppedScripts::stop(runner, context, movement.scriptText);
        throw;
    }
}

}  // namespace Plugin
