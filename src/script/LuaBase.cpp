/*
 * Lends Lua states to script runs, one per nesting depth and kind, and builds, reuses and closes
 * them. A run takes the current core with its lock held, borrows a state through createLuaState
 * and hands it back through releaseLuaState, so the depth changes under that lock. When a run is
 * given up, abandonCore puts a fresh core in place, and threads waiting in lockCurrentCore move on
 * to it. coreMutex_ guards which core is current; the core's own lock guards its states and depth.
 */
#include "script/LuaBase.h"

#include <algorithm>
#include <atomic>

#include "core/Exception.h"
#include "core/Log.h"
#include "core/WorkerThread.h"
#include "edit/Project.h"
#include "script/LuaInstance.h"
#include "script/LuaPatterns.h"
#include "script/LuaSandbox.h"
#include "script/ScriptLibrary.h"
#include "script/ScriptLimits.h"
#include "script/ScriptNotices.h"

namespace Plugin {

namespace {

constexpr const char* kStateScope = "Plugin::LuaBase::createLuaState";

// The program's own accesses to script-visible tables run through these, in
// protected calls: a metamethod a script put on "obj" or "package" may raise
// an error, and an error outside a protected call would end the process.
// They are made before any script runs, so they hold the original globals.
struct Helper {
    const char* key;
    // A chunk that returns the helper: createLuaState runs it once and stores the returned
    // function under the key.
    const char* code;
};
constexpr Helper kHelpers[] = {
    {LuaBase::kSetFieldHelper, "return function(t, k, v) t[k] = v end"},
    {LuaBase::kGetFieldHelper, "return function(t, k) return t[k] end"},
    {LuaBase::kPackagePathHelper,
     "local type = type return function(p, c) "
     "if type(package) == 'table' then package.path = p package.cpath = c end end"},
};

// jit.on: the compiler stays off; the engine's log says so once (upvalue 1:
// the engine's flag).
int keepCompilerOff(lua_State* state) {
    // Null when no run is current on this thread; the call then does nothing.
    LuaModule* lua = LuaInstance::currentModule();
    if (lua == nullptr) return 0;
    auto* told = static_cast<std::atomic<bool>*>(lua->lua_touserdata(state, LuaModule::upvalueIndex(1)));
    // The exchange lets one caller through, even when threads call at the same moment.
    if (told != nullptr && !told->exchange(true))
        System::Log::info("Plugin::LuaBase::jit.on",
                          "jit.on() leaves the compiler off: compiled code would run past the script limits");
    return 0;
}

}  // namespace

LuaBase::~LuaBase() {
    const std::lock_guard lock(coreMutex_);
    if (module_->loaded()) {
        for (auto& kind : core_->pool)
            for (PooledState& pooled : kind) closeState(pooled);
        // A run given up may still run in the library: it stays loaded.
        if (abandoned_.empty()) {
            module_->freeModule();
        } else {
            // Allocated and never deleted, so the end of the process does not unload a library
            // that a given-up run may still be executing.
            static auto* left = new std::vector<std::unique_ptr<LuaModule>>;
            static std::mutex leftMutex;
            const std::lock_guard leftLock(leftMutex);
            left->push_back(std::move(module_));
        }
    }
    core_->depth = 0;
}

// Returns an owning copy, so the caller's core stays alive even if abandonCore replaces it right
// after.
std::shared_ptr<LuaBase::Core> LuaBase::currentCore() const {
    const std::lock_guard lock(coreMutex_);
    return core_;
}

std::shared_ptr<LuaBase::Core> LuaBase::lockCurrentCore() {
    for (;;) {
        std::shared_ptr<Core> core = currentCore();
        // False means the core was left; abandonCore had replaced it before that, so the next turn
        // finds another one.
        if (core->lock.lockUnlessLeft()) return core;
    }
}

void LuaBase::abandonCore(const std::shared_ptr<Core>& core) {
    {
        const std::lock_guard lock(coreMutex_);
        // Nested runs share a core and may each ask to abandon it: the first call replaces it, the
        // later ones end here.
        if (core_ != core) return;
        for (auto& kind : core->pool)
            for (PooledState& pooled : kind)
                if (pooled.guard) pooled.guard->abandon();
        abandoned_.push_back(core);
        core_ = std::make_shared<Core>();
    }
    // After the engine took the new core: the runs woken find it.
    core->lock.leave();
}

bool LuaBase::CoreLock::lockUnlessLeft() {
    std::unique_lock lock(mutex_);
    const std::thread::id self = std::this_thread::get_id();
    changed_.wait(lock, [&] { return count_ == 0 || owner_ == self || left_; });
    // The owning thread may still nest in a core that was left; other threads are turned away.
    if (owner_ != self && left_) return false;
    owner_ = self;
    ++count_;
    return true;
}

bool LuaBase::CoreLock::try_lock() {
    const std::lock_guard lock(mutex_);
    const std::thread::id self = std::this_thread::get_id();
    if (count_ != 0 && owner_ != self) return false;
    owner_ = self;
    ++count_;
    return true;
}

void LuaBase::CoreLock::unlock() {
    {
        const std::lock_guard lock(mutex_);
        // Just the outermost unlock frees the lock: after two nested locks the count goes 2, 1, 0,
        // and the owner is cleared at 0.
        if (--count_ != 0) return;
        owner_ = std::thread::id();
    }
    changed_.notify_one();
}

void LuaBase::CoreLock::leave() {
    {
        const std::lock_guard lock(mutex_);
        left_ = true;
    }
    // Wakes all waiters, not one as unlock does: this lock may never be released, so each must go
    // and look for the new core.
    changed_.notify_all();
}

size_t LuaBase::poolSize() const {
    size_t count = 0;
    for (const auto& kind : currentCore()->pool)
        for (const PooledState& pooled : kind) count += pooled.state != nullptr ? 1 : 0;
    return count;
}

void LuaBase::closeState(PooledState& pooled) {
    if (pooled.state != nullptr) {
        // Finalizers need a live state and its guard, so they run before lua_close; the guard is
        // dropped after the state it serves.
        pooled.guard->runFinalizers(pooled.state, pooled.scripts);
        module_->lua_close(pooled.state);
    }
    pooled.state = nullptr;
    pooled.guard.reset();
    pooled.scripts.clear();
}

void LuaBase::closeStates(const ClosingListener& closing) {
    const std::shared_ptr<Core> core = lockCurrentCore();
    const std::lock_guard lock(core->lock, std::adopt_lock);
    for (auto& kind : core->pool)
        for (size_t depth = static_cast<size_t>(core->depth); depth < kind.size(); ++depth) {
            PooledState& pooled = kind[depth];
            if (pooled.state == nullptr) continue;
            // Told before the closing, which clears the list and may still run these scripts'
            // finalizers.
            closing(pooled.scripts);
            closeState(pooled);
        }
    closing({});
}

LuaBase::PooledState& LuaBase::createLuaState(Core& core, bool restricted, const std::wstring& script,
                                              const std::function<void()>& giveUp) {
    // Depths 0 to 3 have a slot; a fifth nested run is refused here, before the depth is raised,
    // so there is nothing to release.
    if (core.depth >= kMaxDepth) throw System::messageException(kStateScope, "lua recursive call limit exceeded.");
    // Both kinds share one depth count: a restricted run nested in an unrestricted one at depth 0
    // uses [1][1], not [1][0].
    PooledState& pooled = core.pool[restricted ? 1 : 0][static_cast<size_t>(core.depth)];
    const uint64_t opening = Edit::Project::openings();
    if (pooled.state != nullptr && pooled.opening != opening) {
        // What the earlier project's scripts left may run here: watched as
        // a run of theirs.
        std::wstring names;
        // Leaves the last quote open for the label below to close: scripts a and b give 'a', 'b'.
        for (const std::wstring& name : pooled.scripts) names += (names.empty() ? L"'" : L"', '") + name;
        // A give-up is told as a run's is, naming the scripts.
        const Worker::WorkerThread::Deadline deadline(ScriptLimits::giveUpLimitMs(),
                                                      L"closing the state of script " + names + L"'",
                                                      [giveUp, scripts = pooled.scripts] {
                                                          // The list is a captured copy, since closeState
                                                          // clears the slot's own.
                                                          ScriptNotices::closeGivenUp(scripts);
                                                          giveUp();
                                                      });
        closeState(pooled);
    }
    if (pooled.state != nullptr) {
        // A reused state keeps its globals, so each script that ran in it stays listed until it is
        // closed.
        if (std::find(pooled.scripts.begin(), pooled.scripts.end(), script) == pooled.scripts.end())
            pooled.scripts.push_back(script);
        ++core.depth;
        return pooled;
    }
    LuaModule& module = *module_;
    module.loadModule(moduleFile);
    auto guard = std::make_unique<LuaStateGuard>(module);
    lua_State* state = guard->newState();
    if (state == nullptr) throw System::messageException(kStateScope, "luaL_newstate() failed.");
    // For failures after the state exists: it is closed here while the local guard, declared
    // earlier, is still alive.
    const auto fail = [&] {
        module.lua_close(state);
        throw System::messageException(kStateScope, "luaL_newstate() failed.");
    };
    module.luaL_openlibs(state);
    const bool compiler = module.luaJIT_setmode != nullptr;
    // Compiled code never calls the hook, and a loop the compiler took would
    // run on past every limit and stop request: the compiler stays off, and
    // no script turns it on.
    if (compiler) {
        module.luaJIT_setmode(state, 0, 0);
        module.getGlobal(state, "jit");
        if (module.lua_type(state, -1) == Lua::kTypeTable) {
            // A bare pointer to the engine's flag, so all its states share it and the notice is
            // logged once per engine, not per state.
            module.lua_pushlightuserdata(state, &toldCompilerOff_);
            module.lua_pushcclosure(state, &keepCompilerOff, 1);
            module.lua_setfield(state, -2, "on");
        }
        module.pop(state, 1);
    }
    if (!guard->installHookLibrary(state) || !guard->installFinalizers(state)) fail();
    LuaPatterns::install(module, state, compiler);
    module.luaL_register(state, "_G", ScriptLibrary::globalFunctions());
    module.luaL_register(state, "obj", ScriptLibrary::objFunctions());
    for (const Helper& helper : kHelpers) {
        // The call leaves the helper function on the stack, and lua_setfield pops it into the
        // registry.
        if (module.luaL_loadstring(state, helper.code) != 0 || module.lua_pcall(state, 0, 1, 0) != 0) fail();
        module.lua_setfield(state, Lua::kRegistryIndex, helper.key);
    }
    module.lua_settop(state, 0);
    if (!LuaSandbox::makeValueEvaluator(module, state)) fail();
    // Restricting comes last, so the setup steps above still work with the full library.
    if (restricted && !LuaSandbox::restrict(module, state)) fail();
    module.lua_settop(state, 0);
    // The slot is filled only once every step has succeeded: a throw above leaves it empty and the
    // depth unchanged, and the next run tries again.
    pooled.state = state;
    pooled.guard = std::move(guard);
    pooled.scripts.assign(1, script);
    pooled.opening = opening;
    ++core.depth;
    return pooled;
}

void LuaBase::releaseLuaState(Core& core, bool restricted, bool discard) {
    // Lowered first, so that it indexes the slot the ending run used: from 2 to 1, slot 1. Runs
    // must therefore end in the reverse order of their start.
    --core.depth;
    if (discard) closeState(core.pool[restricted ? 1 : 0][static_cast<size_t>(core.depth)]);
}

std::unique_ptr<ScriptPluginInstance> LuaBase::createMovementInstance(const Effect::ScriptMovement& movement,
                                                                      const Effect::EffectItemNumber& item,
                                                                      const Render::SectionPosition& position,
                                                                      Render::RenderContext& context) {
    // The constructor takes the core's lock and borrows the state, so this may wait for another
    // thread's run, and it throws when no state can be had.
    return std::make_unique<LuaInstance>(*this, movement, item, position, context);
}

std::unique_ptr<ScriptPluginInstance> LuaBase::createEffectInstance(Effect::ScriptEffect& effect,
                                                                    Render::RenderContext& context) {
    return std::make_unique<LuaInstance>(*this, effect, context);
}

}  // namespace Plugin
