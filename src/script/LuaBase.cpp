#include "script/LuaBase.h"

#include <algorithm>
#include <atomic>

#include "core/Exception.h"
#include "core/Log.h"
#include "edit/Project.h"
#include "script/LuaInstance.h"
#include "script/LuaPatterns.h"
#include "script/LuaSandbox.h"
#include "script/ScriptLibrary.h"

namespace Plugin {

namespace {

constexpr const char* kStateScope = "Plugin::LuaBase::createLuaState";

// The program's own accesses to script-visible tables run through these, in
// protected calls: a metamethod a script put on "obj" or "package" may raise
// an error, and an error outside a protected call would end the process.
// They are made before any script runs, so they hold the original globals.
struct Helper {
    const char* key;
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
    LuaModule* lua = LuaInstance::currentModule();
    if (lua == nullptr) return 0;
    auto* told = static_cast<std::atomic<bool>*>(lua->lua_touserdata(state, LuaModule::upvalueIndex(1)));
    if (told != nullptr && !told->exchange(true))
        System::Log::info("Plugin::LuaBase::jit.on",
                          "jit.on() leaves the compiler off: compiled code would run past the script limits");
    return 0;
}

}  // namespace

LuaBase::~LuaBase() {
    if (module_.loaded()) {
        for (auto& kind : pool_)
            for (PooledState& pooled : kind) closeState(pooled);
        module_.freeModule();
    }
    depth_ = 0;
}

size_t LuaBase::poolSize() const {
    size_t count = 0;
    for (const auto& kind : pool_)
        for (const PooledState& pooled : kind) count += pooled.state != nullptr ? 1 : 0;
    return count;
}

void LuaBase::closeState(PooledState& pooled) {
    if (pooled.state != nullptr) module_.lua_close(pooled.state);
    pooled.state = nullptr;
    pooled.guard.reset();
    pooled.scripts.clear();
}

void LuaBase::closeStates(const ClosingListener& closing) {
    const std::lock_guard<std::recursive_mutex> lock(lock_);
    for (auto& kind : pool_)
        for (size_t depth = static_cast<size_t>(depth_); depth < kind.size(); ++depth) {
            PooledState& pooled = kind[depth];
            if (pooled.state == nullptr) continue;
            closing(pooled.scripts);
            closeState(pooled);
        }
    closing({});
}

LuaBase::PooledState& LuaBase::createLuaState(bool restricted, const std::wstring& script) {
    if (depth_ >= kMaxDepth) throw System::messageException(kStateScope, "lua recursive call limit exceeded.");
    PooledState& pooled = pool_[restricted ? 1 : 0][static_cast<size_t>(depth_)];
    const uint64_t opening = Edit::Project::openings();
    if (pooled.state != nullptr && pooled.opening != opening) closeState(pooled);
    if (pooled.state != nullptr) {
        if (std::find(pooled.scripts.begin(), pooled.scripts.end(), script) == pooled.scripts.end())
            pooled.scripts.push_back(script);
        ++depth_;
        return pooled;
    }
    module_.loadModule(moduleFile);
    auto guard = std::make_unique<LuaStateGuard>(module_);
    lua_State* state = guard->newState();
    if (state == nullptr) throw System::messageException(kStateScope, "luaL_newstate() failed.");
    const auto fail = [&] {
        module_.lua_close(state);
        throw System::messageException(kStateScope, "luaL_newstate() failed.");
    };
    module_.luaL_openlibs(state);
    const bool compiler = module_.luaJIT_setmode != nullptr;
    // Compiled code never calls the hook, and a loop the compiler took would
    // run on past every limit and stop request: the compiler stays off, and
    // no script turns it on.
    if (compiler) {
        module_.luaJIT_setmode(state, 0, 0);
        module_.getGlobal(state, "jit");
        if (module_.lua_type(state, -1) == Lua::kTypeTable) {
            module_.lua_pushlightuserdata(state, &toldCompilerOff_);
            module_.lua_pushcclosure(state, &keepCompilerOff, 1);
            module_.lua_setfield(state, -2, "on");
        }
        module_.pop(state, 1);
    }
    if (!guard->installHookLibrary(state)) fail();
    LuaPatterns::install(module_, state, compiler);
    module_.luaL_register(state, "_G", ScriptLibrary::globalFunctions());
    module_.luaL_register(state, "obj", ScriptLibrary::objFunctions());
    for (const Helper& helper : kHelpers) {
        if (module_.luaL_loadstring(state, helper.code) != 0 || module_.lua_pcall(state, 0, 1, 0) != 0) fail();
        module_.lua_setfield(state, Lua::kRegistryIndex, helper.key);
    }
    module_.lua_settop(state, 0);
    if (!LuaSandbox::makeValueEvaluator(module_, state)) fail();
    if (restricted && !LuaSandbox::restrict(module_, state)) fail();
    module_.lua_settop(state, 0);
    pooled.state = state;
    pooled.guard = std::move(guard);
    pooled.scripts.assign(1, script);
    pooled.opening = opening;
    ++depth_;
    return pooled;
}

void LuaBase::releaseLuaState(bool restricted, bool discard) {
    --depth_;
    if (discard) closeState(pool_[restricted ? 1 : 0][static_cast<size_t>(depth_)]);
}

std::unique_ptr<ScriptPluginInstance> LuaBase::createMovementInstance(const Effect::ScriptMovement& movement,
                                                                      const Effect::EffectItemNumber& item,
                                                                      const Render::SectionPosition& position,
                                                                      Render::RenderContext& context) {
    return std::make_unique<LuaInstance>(*this, movement, item, position, context);
}

std::unique_ptr<ScriptPluginInstance> LuaBase::createEffectInstance(Effect::ScriptEffect& effect,
                                                                    Render::RenderContext& context) {
    return std::make_unique<LuaInstance>(*this, effect, context);
}

}  // namespace Plugin
