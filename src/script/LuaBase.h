#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "script/LuaModule.h"
#include "script/LuaStateGuard.h"
#include "script/ScriptPlugin.h"

namespace Plugin {

class LuaInstance;

// An engine speaking the Lua 5.1 API through its library. The library is
// loaded when the first state is needed. States are pooled by nesting depth:
// the run at depth d uses the state at index d, created once and kept until
// the engine goes (or until a run passed the memory cap in it, or until
// another project is opened: a state made for one project is closed at its
// next use after the next opening, so nothing one project's scripts leave
// in it reaches another's). A project's own scripts run in states of their
// own, with the restricted library of LuaSandbox, so nothing they leave in
// the globals reaches the installed scripts. The engine lock is held for
// the whole of a run.
class LuaBase : public ScriptPlugin {
public:
    static constexpr int32_t kMaxDepth = 4;
    // Registry keys of the functions every state gets for the program's own
    // table accesses (see LuaInstance).
    static constexpr const char* kSetFieldHelper = "velmo.setfield";
    static constexpr const char* kGetFieldHelper = "velmo.getfield";
    static constexpr const char* kPackagePathHelper = "velmo.setpaths";

    LuaBase() = default;
    ~LuaBase() override;

    std::unique_ptr<ScriptPluginInstance> createMovementInstance(const Effect::ScriptMovement& movement,
                                                                 const Effect::EffectItemNumber& item,
                                                                 const Render::SectionPosition& position,
                                                                 Render::RenderContext& context) override;
    std::unique_ptr<ScriptPluginInstance> createEffectInstance(Effect::ScriptEffect& effect,
                                                               Render::RenderContext& context) override;
    // Waits for the runs of other threads; a run of this thread keeps its state.
    void closeStates(const ClosingListener& closing) override;

    LuaModule& module() { return module_; }
    std::recursive_mutex& engineLock() { return lock_; }

    // For inspection; both are read under the engine lock.
    int32_t depth() const { return depth_; }
    size_t poolSize() const;

    struct PooledState {
        lua_State* state = nullptr;
        std::unique_ptr<LuaStateGuard> guard;  // outlives the state
        // The scripts that ran in it, each once: what closing it may run.
        std::vector<std::wstring> scripts;
        uint64_t opening = 0;  // the project opening it was made in
    };

private:
    friend class LuaInstance;

    // The state for a new instance of the script, with the engine lock
    // held: the restricted kind for a project's own script.
    PooledState& createLuaState(bool restricted, const std::wstring& script);
    // The instance at the current depth is done with its state; a discarded
    // state is closed, and the next run at that depth makes a new one.
    void releaseLuaState(bool restricted, bool discard);
    void closeState(PooledState& pooled);

    LuaModule module_;
    // [restricted][depth]
    std::array<std::array<PooledState, kMaxDepth>, 2> pool_;
    int32_t depth_ = 0;
    std::recursive_mutex lock_;
    std::atomic<bool> toldCompilerOff_{false};  // jit.on() was logged
};

}  // namespace Plugin
