#pragma once
#include <string>

namespace Effect {
class EffectBase;
class EffectItem;
}  // namespace Effect
namespace Render {
class RenderContext;
}

namespace Plugin {

// The scripts a limit stopped (their time or memory), by the effect (or
// the moved number item) that runs them: such an effect is drawn without
// its script, and such an item takes the value a failed run gives, instead
// of running the script to the limit again on every frame, until the script
// or the settings of its object change or a project is opened. What a mark
// compares is the script text, the text form of the items of the effect or
// the item and of the object's effects, the object itself and the project
// opening it was made in; a run without an object leaves no mark.
class StoppedScripts {
public:
    struct Runner {
        const void* key;                   // the effect or the item
        const Effect::EffectBase* effect;  // or none
        const Effect::EffectItem* item;    // or none
    };
    static Runner of(const Effect::EffectBase& effect) { return {&effect, &effect, nullptr}; }
    static Runner of(const Effect::EffectItem& item) { return {&item, nullptr, &item}; }

    // Whether the runner's script, as the text, was stopped with the object
    // as it is now.
    static bool stopped(const Runner& runner, const Render::RenderContext& context, const std::string& text);
    // Marks the runner's script as stopped by a limit.
    static void stop(const Runner& runner, const Render::RenderContext& context, const std::string& text);
};

}  // namespace Plugin
