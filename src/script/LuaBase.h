#pragma once
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "script/LuaModule.h"
#include "script/LuaStateGuard.h"
#include "script/ScriptPlugin.h"

namespace Plugin {

class LuaInstance;

// An engine speaking the Lua 5.1 API through its library. The library is
// loaded when the first state is needed. States are pooled by nesting depth,
// in the engine's core:
// the run at depth d uses the state at index d, created once and kept until
// the engine goes (or until a run passed the memory cap in it, or until
// another project is opened: a state made for one project is closed at its
// next use after the next opening, so nothing one project's scripts leave
// in it reaches another's). A project's own scripts run in states of their
// own, with the restricted library of LuaSandbox, so nothing they leave in
// the globals reaches the installed scripts. The core's lock is held for
// the whole of a run. A run that was given up keeps its core, states and
// lock for good; the engine goes on at once with a new core, whose states
// are made afresh.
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

    // Held by one thread at a time for the whole of a run, recursively (a
    // run may nest another of the engine on its thread). A core left to a
    // run given up keeps its lock held for good: whoever waits for it is
    // woken when it is left, to go on with the core the engine took instead.
    class CoreLock {
    public:
        // Waits until this thread holds the lock (true), or until the core
        // is left to a run given up (false).
        bool lockUnlessLeft();
        bool try_lock();
        void unlock();
        // The core is left to a run given up: every wait ends.
        void leave();

    private:
        std::mutex mutex_;
        std::condition_variable changed_;
        std::thread::id owner_;  // under mutex_, as the two below
        uint32_t count_ = 0;
        bool left_ = false;
    };

    LuaModule& module() { return *module_; }
    // The lock of the core new runs take.
    CoreLock& engineLock() { return currentCore()->lock; }

    // For inspection, of the current core; both are read under its lock.
    int32_t depth() const { return currentCore()->depth; }
    size_t poolSize() const;

    struct PooledState {
        lua_State* state = nullptr;
        std::unique_ptr<LuaStateGuard> guard;  // outlives the state
        // The scripts that ran in it, each once: what closing it may run.
        std::vector<std::wstring> scripts;
        uint64_t opening = 0;  // the project opening it was made in
    };

    // What one run at a time holds: the lock, held for the whole of a run
    // (recursive, so a run may nest another of the engine on its thread),
    // and the states lent by nesting depth.
    struct Core {
        CoreLock lock;
        // [restricted][depth]
        std::array<std::array<PooledState, kMaxDepth>, 2> pool;
        int32_t depth = 0;
    };
    // The core new runs take.
    std::shared_ptr<Core> currentCore() const;
    // The core new runs take, with its lock held by this thread: the wait
    // goes on with the core the engine takes instead when the one waited
    // for is left to a run given up.
    std::shared_ptr<Core> lockCurrentCore();
    // The run holding the core was given up: the core stays with it, and
    // the engine's later runs take a new one. Its states allocate nothing
    // more, so that what runs in them ends at its next allocation.
    void abandonCore(const std::shared_ptr<Core>& core);

private:
    friend class LuaInstance;

    // The state for a new instance of the script, with the core's lock
    // held: the restricted kind for a project's own script. A state made
    // for an earlier project is closed first, watched as a run is (a
    // finalizer runs there): past the give-up limit, giveUp is what the
    // thread's owner calls.
    PooledState& createLuaState(Core& core, bool restricted, const std::wstring& script,
                                const std::function<void()>& giveUp);
    // The instance at the current depth is done with its state; a discarded
    // state is closed, and the next run at that depth makes a new one.
    void releaseLuaState(Core& core, bool restricted, bool discard);
    // Runs the finalizers of what the scripts left in the state under the
    // limits of a run, then closes it.
    void closeState(PooledState& pooled);

    std::unique_ptr<LuaModule> module_ = std::make_unique<LuaModule>();
    mutable std::mutex coreMutex_;
    std::shared_ptr<Core> core_ = std::make_shared<Core>();  // under coreMutex_
    // Cores left to runs given up: never destroyed, nor the library they use.
    std::vector<std::shared_ptr<Core>> abandoned_;  // under coreMutex_
    std::atomic<bool> toldCompilerOff_{false};  // jit.on() was logged
};

}  // namespace Plugin
