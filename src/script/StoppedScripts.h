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
// gives, instead of running the script to the limit again on every frame and
// on every change made to its object. A mark holds for the script's text on
// its object in the project opening it was made in, under the limits it was
// stopped by: the script runs again once its text changes (it is typed anew,
// its file is read again), the limits change or a project is opened, not when
// its object's other values change. One runner may run several texts (a
// text's inline blocks): each is marked by itself. A run without an object
// of its own (a text measured on the UI thread) is marked on the object
// named for it.
class StoppedScripts {
public:
    struct Runner {
        const void* key;                   // the effect or the item
        const Effect::EffectBase* effect;  // or none
        const Effect::EffectItem* item;    // or none
    };
    static Runner of(const Effect::EffectBase& effect) { return {&effect, &effect, nullptr}; }
    static Runner of(const Effect::EffectItem& item) { return {&item, nullptr, &item}; }

    // Whether the runner's script, as the text, was stopped on the object.
    // A mark that holds is taken as holding for the object as it is now.
    static bool stopped(const Runner& runner, const std::shared_ptr<Edit::Object>& object, const std::string& text);
    // Marks the runner's script as stopped on the object (none: nothing is
    // marked).
    static void stop(const Runner& runner, const std::shared_ptr<Edit::Object>& object, const std::string& text);
    // Whether a script the effect runs, itself or through the movement of
    // one of its items, was left out as stopped by its last run with the
    // object as it is now: a text the effect no longer runs is not counted.
    static bool stoppedIn(const Effect::EffectBase& effect, const Edit::Object& object);

    // One run of a runner's script: every kind of script of an object runs
    // through one, so that a stopped script stays out.
    class Run {
    public:
        // The text is the caller's and outlives the run. The run is marked on
        // the context's object, or on the owner when the context has none.
        Run(const Runner& runner, const Render::RenderContext& context, const std::string& text,
            std::shared_ptr<Edit::Object> owner = nullptr);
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
        std::shared_ptr<Edit::Object> object_;
        const std::string& text_;
        std::unique_ptr<ScriptPluginInstance> instance_;
    };
};

}  // namespace Plugin
