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
    StoppedScripts::Run run(StoppedScripts::of(item), context, movement.scriptText);
    try {
        ScriptPluginInstance* instance =
            run.start([&] { return createMovementInstance(movement, item, position, context); });
        return instance != nullptr ? instance->executeMovement(movement.scriptText) : 0;
    } catch (const std::exception& e) {
        (void)run.failed(e.what());
        throw;
    }
}

}  // namespace Plugin
