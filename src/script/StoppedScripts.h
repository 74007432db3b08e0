#pragma once
#include <functional>
#include <memory>
#include <string>

namespace Edit {
class Object;
}
namespace Effect {
class EffectBase;
class EffectItem;
}  // namespace Effect
namespace Render {
class RenderContext;
}

namespace Plugin {

class ScriptPluginInstance;

// The scripts a limit stopped (their time or memory) or that were given up,
// by the effect (or the moved number item) that runs them: such an effect is
// drawn without its script, and such an item takes the value a failed run
// gives, instead of running the script to the limit again on every frame,
// until the script or the settings of its object change or a project is
// opened. What a mark compares is the script text, the text form of the
// items of the effect or the item and of the object's effects, the object
// itself and the project opening it was made in; a run without an object
// leaves no mark. One runner may run several texts (a text's inline
// blocks): each is marked by itself.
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
    // Marks the runner's script as stopped.
    static void stop(const Runner& runner, const Render::RenderContext& context, const std::string& text);
    // Whether a script the effect runs, itself or through the movement of
    // one of its items, is stopped on the object as the object is now.
    static bool stoppedIn(const Effect::EffectBase& effect, const Edit::Object& object);

    // One run of a runner's script: every kind of script of an object runs
    // through one, so that a stopped script stays out.
    class Run {
    public:
        // The text is the caller's and outlives the run.
        Run(const Runner& runner, const Render::RenderContext& context, const std::string& text);
        ~Run();
        Run(const Run&) = delete;
        Run& operator=(const Run&) = delete;

        // The run's instance, made by make; none when the script was stopped
        // with its object as it is now, looked at again once the instance is
        // made (another thread may have stopped it while this one waited for
        // the engine).
        ScriptPluginInstance* start(const std::function<std::unique_ptr<ScriptPluginInstance>()>& make);
        // The run ended with the error: true when a limit stopped it, which
        // marks the script.
        bool failed(const std::string& error);
        // The run did not end and its thread was given up: the script is
        // marked (on the thread that gave it up).
        void givenUp() const;

    private:
        Runner runner_;
        const Render::RenderContext& context_;
        const std::string& text_;
        std::unique_ptr<ScriptPluginInstance> instance_;
    };
};

}  // namespace Plugin
