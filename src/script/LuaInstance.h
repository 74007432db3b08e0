#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "script/LuaBase.h"
#include "script/ScriptPluginInstance.h"

struct lua_State;

namespace Effect {
struct OutputView;
}
namespace Media {
class ResourceBuffer;
class VertexList;
}  // namespace Media

namespace Plugin {

class LuaModule;
class LuaStateGuard;

// The font settings a script's text functions start from in every effect run.
struct ScriptTextState {
    std::wstring fontName;
    float size = 40.0f;
    int32_t decorationType = 0;
    float color1[4] = {1, 1, 1, 1};
    float color2[4] = {0, 0, 0, 1};
};

// A run on a Lua engine. Creating it takes the lock of the engine's core
// (recursive, so a run may nest another of the same engine on its thread)
// and a state from the core's pool, and makes it the current instance;
// destroying it undoes all three in reverse.
class LuaInstance : public ScriptPluginInstance {
public:
    LuaInstance(LuaBase& engine, Effect::ScriptEffect& effect, Render::RenderContext& context);
    LuaInstance(LuaBase& engine, const Effect::ScriptMovement& movement, const Effect::EffectItemNumber& item,
                const Render::SectionPosition& position, Render::RenderContext& context);
    ~LuaInstance() override;

    void executeEffect(const std::string& scriptText) override;
    double executeMovement(const std::string& scriptText) override;
    void setScriptVariables() override;
    double getFieldNumber(const char* name) override;
    void setFieldNumber(const char* name, double value) override;
    void setFieldBoolean(const char* name, bool value) override;
    bool stoppedByLimit(const std::string& error) const override;
    // The run's state's memory guard: what the script's images are weighed against.
    const LuaStateGuard& guard() const { return *guard_; }
    LuaStateGuard& guard() { return *guard_; }

    // Pushes the global table "obj" for the object-variable operations and pops
    // it again; "obj table not defined" when a script replaced it.
    class VariableAccessSection {
    public:
        explicit VariableAccessSection(LuaInstance& instance);
        ~VariableAccessSection();
        VariableAccessSection(const VariableAccessSection&) = delete;
        VariableAccessSection& operator=(const VariableAccessSection&) = delete;

    private:
        LuaInstance& instance_;
    };

    // The number item a script names: "0" to "9..." are the track items
    // ("track" and the name), other names the local variables of --track@
    // lines. None when there is no such number item; the current instance
    // must be an effect run.
    static Effect::EffectItemNumber* findTrackItem(const std::string& name);

    // A path as a script names it: absolute paths stay, others are taken
    // relative to the folder of the script's file.
    std::wstring resolveScriptPath(const std::string& path) const;

    // Draws the source into the target through the object's output stage:
    // a scene change made by a script draws with its own view; an object
    // draws through the output of the first object of its chain when that is
    // a placing output; anything else draws nothing. Without a render
    // context (a movement run) it throws "not effect script.".
    void drawToObjectTarget(const Effect::OutputView& view, Media::ResourceBuffer& target,
                            Media::ResourceBuffer& source, Media::VertexList* list);

    // The log text for a Lua error message: the error text and up to three
    // script lines from the one before the error line; the message itself
    // when it names no line of the chunk. The chunk is named as the engines
    // show its name (see chunkName), or in brackets ("[string "..."]").
    static std::wstring formatScriptError(const std::string& message, const std::string& chunk,
                                          const std::string& name = {});

    // The name the engines' messages give the run's script, followed by the
    // line: the script file's name, or for a text of the project's, the
    // object and the setting as the boxes name them (without the scene
    // where that would not fit the engines' 59 bytes).
    std::string chunkName() const;

    lua_State* state() const { return state_; }
    // Whether the run has the restricted library of a project's own script.
    bool restricted() const { return restricted_; }
    LuaBase& engine() const { return engine_; }

    // This thread's current engine library, for the script library's functions.
    static LuaModule* currentModule();
    // The assignments setScriptVariables put in front of the chunk.
    static const std::string& variablePrefix();
    static ScriptTextState& textState();

private:
    // Locks the core the run takes: an outer run's of the engine on this
    // thread, else the engine's current one.
    void takeCore();
    void enter();
    // What the thread's owner calls when it gives the thread up: the
    // engines go on without the cores this run and its outer runs hold.
    std::function<void()> abandoning() const;
    void setPackagePaths();
    // Pushes the global "obj" without asking metamethods.
    void pushObjectTable();
    // Calls the helper below its arguments in protected mode; an error a
    // script's metamethod raised is logged and thrown like a script error.
    void callHelper(int arguments, int results);
    // lua_pcall of script code: the guard looks at the time as it allocates.
    int callScript(int arguments, int results);
    // Runs the finalizers of what the run let go of, as part of the run.
    void runFinalizers(const std::string& chunk);
    // Compiles the text as the chunk of the run's script, its lines counted
    // from the line of the script's file the text begins on: the variable
    // prefix stays on the first line.
    int loadChunk(const std::string& prefix, const std::string& text, std::string& chunk);
    [[noreturn]] void raiseError(const std::string& chunk);
    void raiseWhenStopped(const std::string& chunk);

    // The limits of the state armed for one run.
    class RunScope;

    LuaBase& engine_;
    std::shared_ptr<LuaBase::Core> core_;
    std::unique_lock<LuaBase::CoreLock> lock_;
    lua_State* state_ = nullptr;
    LuaStateGuard* guard_ = nullptr;
    std::string chunkName_;  // of the chunk loaded last
    bool restricted_ = false;
    LuaModule* previousModule_ = nullptr;
    ScriptPluginInstance* previousInstance_ = nullptr;
};

}  // namespace Plugin
