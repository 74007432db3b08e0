#include "script/LuaStateGuard.h"

#include <cstdlib>

#include "core/Log.h"
#include "core/StopRequest.h"
#include "core/TextConvert.h"
#include "edit/PreviewYield.h"
#include "effect/NameTranslation.h"
#include "script/LuaModule.h"
#include "script/ScriptLimits.h"

namespace Plugin {

namespace {

// Room above the cap once it was hit, for the error that ends the run.
constexpr size_t kStopSlack = size_t{16} << 20;

// The guard of the run on top of this thread's runs; the hook fires only in
// the state of that run.
thread_local LuaStateGuard* tRunning = nullptr;

// The head of the engines' lua_Debug, which both lay out alike.
struct HookRecord {
    int event;
    const char* name;
    const char* nameWhat;
    const char* what;
    const char* source;
    int currentLine;
};

// Room for either engine's lua_Debug, whose head is the record above.
struct alignas(8) DebugRecord {
    HookRecord head;
    unsigned char rest[256];
};

// Registry key of the function that runs a script's hook (below).
constexpr const char* kScriptHookCall = "velmo.hookcall";

// debug.sethook and debug.gethook as a script sees them. Arguments: the
// guard's way to the engine, the instructions between the guard's looks,
// and for an engine that calls no hook inside a hook, the end of the
// refusal text (that engine's jit.attach and jit.profile are refused too).
// Returns the function the guard's hook calls on each event with the
// event's number and line: it runs the script's hook of the running
// thread, when that hook asked for the event, in a coroutine of its own
// (the engine calls no hook in the hook itself, so a loop there would never
// end).
constexpr const char* kHookLibraryCode = R"lua(
local setHook, interval, refusal = ...
local type, error, select, tostring, tonumber = type, error, select, tostring, tonumber
local floor, find = math.floor, string.find
local setmetatable, running, create, resume = setmetatable, coroutine.running, coroutine.create, coroutine.resume
local hooks = setmetatable({}, {__mode = "k"})
local main = {}
local names = {[0] = "call", [1] = "return", [2] = "line", [3] = "count", [4] = "tail return"}
local bits = {[0] = 1, [1] = 2, [2] = 4, [4] = 2}
debug.sethook = function(...)
  local thread, first = nil, 1
  if type((...)) == "thread" then thread, first = (...), 2 end
  local fn, mask, count = select(first, ...)
  local entry
  if fn ~= nil then
    if type(fn) ~= "function" then
      error("bad argument #" .. first .. " to 'sethook' (function expected, got " .. type(fn) .. ")", 2)
    end
    if refusal then error("debug.sethook with a hook function" .. refusal, 2) end
    mask = tostring(mask or "")
    count = floor(tonumber(count) or 0)
    local events, letters = 0, ""
    if find(mask, "c", 1, true) then events, letters = events + 1, letters .. "c" end
    if find(mask, "r", 1, true) then events, letters = events + 2, letters .. "r" end
    if find(mask, "l", 1, true) then events, letters = events + 4, letters .. "l" end
    if count > 0 then events = events + 8 else count = 0 end
    if events ~= 0 then entry = {fn = fn, events = events, mask = letters, count = count, passed = 0} end
  end
  hooks[thread or running() or main] = entry
  setHook(thread, entry and entry.events or 0, entry and entry.count or 0)
end
-- The compiler's engine calls its event and profiler callbacks with every
-- hook off as well.
if refusal and type(jit) == "table" then
  jit.attach = function() error("jit.attach" .. refusal, 2) end
  package.preload["jit.profile"] = function() error("jit.profile" .. refusal, 3) end
  package.loaded["jit.profile"] = nil
end
debug.gethook = function(thread)
  local entry = hooks[thread or running() or main]
  if entry == nil then return nil, "", 0 end
  return entry.fn, entry.mask, entry.count
end
return function(event, line)
  local entry = hooks[running() or main]
  if entry == nil then return end
  if event == 3 then
    if entry.count == 0 then return end
    entry.passed = entry.passed + (entry.count < interval and entry.count or interval)
    if entry.passed < entry.count then return end
    entry.passed = 0
  elseif floor(entry.events / bits[event]) % 2 == 0 then
    return
  end
  local ok, message = resume(create(entry.fn), names[event], event == 2 and line or nil)
  if not ok then error(message, 0) end
end
)lua";

// Registry key of the function that runs the finalizers due (below).
constexpr const char* kFinalizers = "velmo.finalizers";

// Arguments: the end of a refusal's text, and the function that names the
// script of the run in progress. The engines call a finalizer with every
// hook off, so the finalizers they call are the program's own, which note
// the script's finalizer, its object and the script that set it; the
// finalizers noted run in script code, where the limits reach them, each in
// a run of the script that set it: the run that happens to collect the
// object leaves another script's finalizer to that script's next run.
// A proxy made by newproxy(true) has a metatable of the engine's that no
// script sees: getmetatable gives a table of its own, whose fields are
// copied into the engine's, but for __gc. The files' shared metatable,
// which only the registry (or a function's environment) gives, is given as
// a table of the same kind, whose __gc is noted, and is not replaced. A
// finalizer given to ffi.gc, or in a metatable given to ffi.metatype, is
// noted the same way.
// Returns the function that runs the finalizers due to the run's script
// and, given true, every one due and those of every proxy and file kept
// (the state closes; nothing more is noted then, and files are closed).
constexpr const char* kFinalizerCode = R"lua(
local refusal, runningScript = ...
local type, error, pairs, ipairs, getmetatable, setmetatable, rawget =
  type, error, pairs, ipairs, getmetatable, setmetatable, rawget
local remove = table.remove
local makeProxy, collect = newproxy, collectgarbage
-- {finalizer, object, script, then} in the order they fell due; then, when
-- there is one, is called with the object after the finalizer.
local due = {}
-- Every proxy alive, with the fields its script set in its metatable.
local live = setmetatable({}, {__mode = "k"})
-- The script that set each finalizer, by the table of the proxy's fields.
local setBy = setmetatable({}, {__mode = "k"})
local closing = false
local function runDue(all)
  local script = runningScript()
  local i = 1
  while i <= #due do
    local entry = due[i]
    if all or entry[3] == nil or entry[3] == script then
      remove(due, i)
      live[entry[2]] = nil
      entry[1](entry[2])
      if entry[4] ~= nil then entry[4](entry[2]) end
    else
      i = i + 1
    end
  end
end
-- The engine's finalizer for a script's: notes it with its setter.
local function noting(finalizer, script)
  return function(object)
    if not closing then due[#due + 1] = {finalizer, object, script} end
  end
end
if type(makeProxy) == "function" then
  newproxy = function(kind)
    if kind ~= true then
      if kind == nil or kind == false then return makeProxy(kind) end
      local fields = live[kind]
      if fields == nil then error("bad argument #1 to 'newproxy' (boolean or proxy expected)", 2) end
      local proxy = makeProxy(kind)
      live[proxy] = fields
      return proxy
    end
    local proxy = makeProxy(true)
    local real = getmetatable(proxy)
    local fields = {}
    local shown
    shown = setmetatable({}, {
      __index = fields,
      __newindex = function(_, key, value)
        fields[key] = value
        if key == "__metatable" then
          real[key] = value == nil and shown or value
        elseif key == "__gc" then
          setBy[fields] = runningScript()
        else
          real[key] = value
        end
      end,
      __metatable = false,
    })
    real.__metatable = shown
    real.__gc = function(object)
      local finalizer = fields.__gc
      if closing or finalizer == nil then return end
      due[#due + 1] = {finalizer, object, setBy[fields]}
    end
    live[proxy] = fields
    return proxy
  end
end
local function finished(...)
  runDue(false)
  return ...
end
collectgarbage = function(...) return finished(collect(...)) end
-- The files' shared metatable, and the finalizer a script set there.
local files, shownFiles, fileFinalizer, fileFinalizerBy
-- Files alive that a script may have kept, for that finalizer at the close.
local opened = setmetatable({}, {__mode = "k"})
if type(io) == "table" and io.stdout ~= nil then
  files = getmetatable(io.stdout)
  if type(files) == "table" then
    local close = files.__gc
    local function closeFile(file)
      if close ~= nil then close(file) end
    end
    files.__gc = function(file)
      if closing or fileFinalizer == nil then return closeFile(file) end
      due[#due + 1] = {fileFinalizer, file, fileFinalizerBy, closeFile}
    end
    -- A file's fields come from a table of the methods, not from the
    -- metatable itself, which a file's __index would give.
    local methods = {}
    for key, value in pairs(files) do
      if key ~= "__index" and key ~= "__gc" then methods[key] = value end
    end
    files.__index = methods
    shownFiles = setmetatable({}, {
      __index = function(_, key)
        if key == "__gc" then
          if fileFinalizer ~= nil then return fileFinalizer end
          return close
        end
        local value = files[key]
        if value == files or value == methods then return shownFiles end
        return value
      end,
      __newindex = function(_, key, value)
        if key == "__gc" then
          fileFinalizer, fileFinalizerBy = value, runningScript()
          return
        end
        files[key] = value
        if type(key) ~= "string" or key:sub(1, 2) ~= "__" then methods[key] = value end
      end,
      __metatable = false,
    })
    files.__metatable = false
    for _, name in ipairs({"stdin", "stdout", "stderr"}) do
      if io[name] ~= nil then opened[io[name]] = true end
    end
    local open = io.open
    if type(open) == "function" then
      io.open = function(...)
        local file, message, code = open(...)
        if file ~= nil then opened[file] = true end
        return file, message, code
      end
    end
  else
    files = nil
  end
end
if type(debug) == "table" then
  local getMeta, setMeta = debug.getmetatable, debug.setmetatable
  debug.getmetatable = function(value)
    if type(value) == "userdata" then return getmetatable(value) end
    return getMeta(value)
  end
  debug.setmetatable = function(value, meta)
    if type(value) == "userdata" then error("debug.setmetatable on a userdata" .. refusal, 2) end
    return setMeta(value, meta)
  end
  local getRegistry, getEnv, setEnv = debug.getregistry, debug.getfenv, debug.setfenv
  if files ~= nil and type(getRegistry) == "function" then
    local registry = getRegistry()
    local shownRegistry = setmetatable({}, {
      __index = function(_, key)
        local value = registry[key]
        if value == files then return shownFiles end
        return value
      end,
      __newindex = function(_, key, value)
        if registry[key] == files then error("replacing the files' shared metatable" .. refusal, 2) end
        registry[key] = value
      end,
      __metatable = false,
    })
    debug.getregistry = function() return shownRegistry end
  end
  if files ~= nil and type(getEnv) == "function" then
    debug.getfenv = function(value)
      local env = getEnv(value)
      if env == files then return shownFiles end
      return env
    end
    if type(setEnv) == "function" then
      debug.setfenv = function(value, env)
        if getEnv(value) == files then error("debug.setfenv on the files' functions" .. refusal, 2) end
        return setEnv(value, env)
      end
    end
  end
end
-- The compiler engine's ffi, loaded at its first require.
local preload = type(package) == "table" and package.preload
if type(preload) == "table" and type(preload.ffi) == "function" then
  local load = preload.ffi
  preload.ffi = function(...)
    local ffi = load(...)
    if type(ffi) ~= "table" then return ffi end
    local gc, metatype = ffi.gc, ffi.metatype
    ffi.gc = function(cdata, finalizer, ...)
      if finalizer == nil then return gc(cdata, finalizer, ...) end
      return gc(cdata, noting(finalizer, runningScript()), ...)
    end
    ffi.metatype = function(ctype, meta, ...)
      if type(meta) == "table" and rawget(meta, "__gc") ~= nil then
        local copy = {}
        for key, value in pairs(meta) do copy[key] = value end
        copy.__gc = noting(meta.__gc, runningScript())
        meta = copy
      end
      return metatype(ctype, meta, ...)
    end
    return ffi
  end
end
return function(all)
  if not all then return runDue(false) end
  collect()
  -- From here the engine's finalizers note nothing, and close the files.
  closing = true
  runDue(true)
  local kept = {}
  for proxy in pairs(live) do kept[#kept + 1] = proxy end
  for i = #kept, 1, -1 do
    local proxy = kept[i]
    local finalizer = live[proxy] and live[proxy].__gc
    live[proxy] = nil
    if finalizer ~= nil then finalizer(proxy) end
  end
  if fileFinalizer ~= nil then
    local finalizer = fileFinalizer
    fileFinalizer = nil
    local keptFiles = {}
    for file in pairs(opened) do keptFiles[#keptFiles + 1] = file end
    for _, file in ipairs(keptFiles) do finalizer(file) end
  end
end
)lua";

constexpr const char* kFinalizerRefusal = " is not allowed: a finalizer it set would run past the script limits";

std::chrono::steady_clock::time_point steadyNow() { return std::chrono::steady_clock::now(); }
std::atomic<LuaStateGuard::Clock> gClock{&steadyNow};

}  // namespace

lua_State* LuaStateGuard::newState() {
    lua_State* state = module_.lua_newstate(&LuaStateGuard::allocate, this);
    state_ = state;
    if (state != nullptr) applyHook(state, 0, 0);
    return state;
}

bool LuaStateGuard::installHookLibrary(lua_State* state) {
    LuaModule& lua = module_;
    lua.getGlobal(state, "debug");
    const bool hasDebug = lua.lua_type(state, -1) == Lua::kTypeTable;
    lua.pop(state, 1);
    if (!hasDebug) return true;
    if (lua.luaL_loadstring(state, kHookLibraryCode) != 0) return false;
    lua.lua_pushcclosure(state, &LuaStateGuard::setHook, 0);
    lua.lua_pushinteger(state, kCheckInterval);
    if (lua.luaJIT_setmode != nullptr)
        lua.lua_pushstring(state, kHookRefusal);
    else
        lua.lua_pushnil(state);
    if (lua.lua_pcall(state, 3, 1, 0) != 0) return false;
    lua.lua_setfield(state, Lua::kRegistryIndex, kScriptHookCall);
    return true;
}

bool LuaStateGuard::installFinalizers(lua_State* state) {
    LuaModule& lua = module_;
    if (lua.luaL_loadstring(state, kFinalizerCode) != 0) return false;
    lua.lua_pushstring(state, kFinalizerRefusal);
    lua.lua_pushcclosure(state, &LuaStateGuard::runningScript, 0);
    if (lua.lua_pcall(state, 2, 1, 0) != 0) return false;
    lua.lua_setfield(state, Lua::kRegistryIndex, kFinalizers);
    return true;
}

bool LuaStateGuard::pushFinalizers(LuaModule& lua, lua_State* state, bool all) {
    lua.lua_getfield(state, Lua::kRegistryIndex, kFinalizers);
    if (lua.lua_type(state, -1) != Lua::kTypeFunction) {
        lua.pop(state, 1);
        return false;
    }
    lua.lua_pushboolean(state, all ? 1 : 0);
    return true;
}

void LuaStateGuard::runFinalizers(lua_State* state, const std::vector<std::wstring>& scripts) {
    std::wstring names;
    for (const std::wstring& name : scripts) names += (names.empty() ? L"" : L"', '") + name;
    LuaModule& lua = module_;
    beginRun(state, names);
    lua.lua_settop(state, 0);
    if (pushFinalizers(lua, state, true)) {
        enterScript();
        const int status = lua.lua_pcall(state, 1, 0, 0);
        leaveScript();
        if (status != 0) {
            const char* text = lua.lua_tolstring(state, -1, nullptr);
            const std::string message =
                stop_ != Stop::None ? stopMessage() : text != nullptr ? text : "(error object is not a string)";
            System::Log::error("Plugin::LuaStateGuard::runFinalizers", "closing a script state: %s",
                               message.c_str());
        }
    }
    lua.lua_settop(state, 0);
    endRun(state);
}

bool LuaStateGuard::mayPark() {
    for (const LuaStateGuard* guard = tRunning; guard != nullptr; guard = guard->outer_)
        if (guard->libraryCalls_.load(std::memory_order_relaxed) != 0) return false;
    return true;
}

void LuaStateGuard::setClock(Clock clock) { gClock = clock != nullptr ? clock : &steadyNow; }

void LuaStateGuard::applyHook(lua_State* state, int scriptMask, int scriptCount) {
    // Once stopped, every instruction raises the stop again, so that a
    // script's own pcall cannot keep it going.
    if (stop_ != Stop::None) {
        module_.lua_sethook(state, &LuaStateGuard::onHook, Lua::kMaskCount, 1);
        return;
    }
    const int events = scriptMask & (Lua::kMaskCall | Lua::kMaskReturn | Lua::kMaskLine);
    const bool counted = (scriptMask & Lua::kMaskCount) != 0 && scriptCount > 0 && scriptCount < kCheckInterval;
    module_.lua_sethook(state, &LuaStateGuard::onHook, Lua::kMaskCount | events,
                        counted ? scriptCount : kCheckInterval);
}

int LuaStateGuard::runningScript(lua_State* state) {
    const LuaStateGuard* guard = tRunning;
    if (guard == nullptr || !guard->running_) return 0;
    guard->module_.lua_pushstring(state, guard->scriptName_.c_str());
    return 1;
}

int LuaStateGuard::setHook(lua_State* state) {
    LuaStateGuard* guard = tRunning;
    if (guard == nullptr) return 0;
    // Setting the hook starts its count again: a loop that sets it would
    // never be counted out, so the limits are looked at here.
    if (guard->running_ && guard->shouldStop()) guard->raiseStop(state, 1);
    LuaModule& lua = guard->module_;
    lua_State* target = lua.lua_type(state, 1) == Lua::kTypeThread ? lua.lua_tothread(state, 1) : state;
    if (target == nullptr) return 0;
    const int mask = static_cast<int>(lua.lua_tointeger(state, 2));
    const int count = static_cast<int>(lua.lua_tointeger(state, 3));
    if (mask != 0) guard->scriptHooks_ = true;
    if (target == guard->state_) {
        guard->mainMask_ = mask;
        guard->mainCount_ = count;
    }
    guard->applyHook(target, mask, count);
    return 0;
}

void LuaStateGuard::beginRun(lua_State* state, const std::wstring& scriptName) {
    const ScriptLimits::Values limits = ScriptLimits::get();
    scriptName_ = System::wideToUtf8(scriptName);
    // The messages name the script as the user sees it, in the UI's language.
    shownName_ = System::wideToUtf8(Effect::translateName(scriptName.c_str()));
    stop_ = Stop::None;
    stopLine_ = 0;
    stopLineNoted_ = false;
    chunkName_.clear();
    stopGeneration_ = System::StopRequest::generation();
    timeLimitSeconds_ = limits.timeLimitSeconds;
    timed_ = limits.timeLimitSeconds > 0;
    if (timed_) deadline_ = gClock.load()() + std::chrono::seconds(limits.timeLimitSeconds);
    memoryLimitMegabytes_ = limits.memoryLimitMegabytes;
    cap_ = limits.memoryLimitMegabytes > 0 ? static_cast<size_t>(limits.memoryLimitMegabytes) << 20 : 0;
    work_ = 0;
    looked();
    inScript_ = false;
    libraryCalls_.store(0, std::memory_order_relaxed);
    bytesSinceLook_ = 0;
    allocationsSinceLook_ = 0;
    // Whatever happened to the hook before, it is in place for this run.
    applyHook(state, mainMask_, mainCount_);
    running_ = true;
    outer_ = tRunning;
    tRunning = this;
}

void LuaStateGuard::endRun(lua_State* state) {
    // A stop made the hook fire on every instruction; back to the interval.
    if (stop_ != Stop::None) {
        const Stop stop = stop_;
        stop_ = Stop::None;
        applyHook(state, mainMask_, mainCount_);
        stop_ = stop;
    }
    running_ = false;
    inScript_ = false;
    cap_ = 0;
    tRunning = outer_;
    outer_ = nullptr;
}

std::string LuaStateGuard::stopMessage() const {
    const std::string script = "script '" + shownName_ + "'";
    switch (stop_) {
    case Stop::Time: return script + " ran longer than " + std::to_string(timeLimitSeconds_) + " s and was stopped";
    case Stop::Request: return script + " was stopped";
    case Stop::Memory:
        return script + " used more than " + std::to_string(memoryLimitMegabytes_) + " MB and was stopped";
    case Stop::None: break;
    }
    return {};
}

void* LuaStateGuard::allocate(void* userData, void* block, size_t oldSize, size_t newSize) {
    auto* guard = static_cast<LuaStateGuard*>(userData);
    const size_t old = block != nullptr ? oldSize : 0;
    if (newSize == 0) {
        std::free(block);
        guard->used_ -= old;
        return nullptr;
    }
    if (newSize > old && guard->abandoned_.load(std::memory_order_relaxed)) return nullptr;
    if (newSize > old && guard->inScript_ && guard->overAtAllocation(newSize - old)) return nullptr;
    if (newSize > old && guard->cap_ != 0) {
        const size_t limit = guard->stop_ == Stop::Memory ? guard->cap_ + kStopSlack : guard->cap_;
        if (guard->used_ - old + newSize > limit) {
            // The engine raises its memory error; the hook ends the run
            // should the script catch that.
            if (guard->stop_ == Stop::None) {
                guard->stop_ = Stop::Memory;
                if (guard->inScript_) guard->noteStopLine(guard->state_, 0);
            }
            return nullptr;
        }
    }
    void* grown = std::realloc(block, newSize);
    if (grown == nullptr) return nullptr;
    guard->used_ = guard->used_ - old + newSize;
    return grown;
}

bool LuaStateGuard::overAtAllocation(size_t grown) {
    bytesSinceLook_ += grown;
    if (bytesSinceLook_ < kBytesBetweenLooks && ++allocationsSinceLook_ < kAllocationsBetweenLooks) return false;
    bytesSinceLook_ = 0;
    allocationsSinceLook_ = 0;
    // Refused once, as the stop is found: the engine raises its memory
    // error, which the run ends with (named as the stop), and the hook ends
    // it should the script catch that.
    if (stop_ != Stop::None || !running_) return false;
    if (!shouldStop()) return false;
    // Where the script stood as it asked for the memory: a line of the
    // state's own thread (of the call that resumed a coroutine, say).
    noteStopLine(state_, 0);
    return true;
}

bool LuaStateGuard::shouldStop() {
    if (stop_ != Stop::None) return true;
    // A preview's run an edit waits for ends as a requested stop does: the
    // frame is drawn again, the script not taken as stopped.
    if (System::StopRequest::held() || System::StopRequest::generation() != stopGeneration_ ||
        Edit::PreviewYield::yieldNow())
        stop_ = Stop::Request;
    else if (timed_ && gClock.load()() >= deadline_)
        stop_ = Stop::Time;
    return stop_ != Stop::None;
}

std::string LuaStateGuard::stopError() const {
    if (chunkName_.empty()) return stopMessage();
    if (stopLine_ > 0) return chunkName_ + ":" + std::to_string(stopLine_) + ": " + stopMessage();
    return chunkName_ + ": " + stopMessage() + " (line not known)";
}

int LuaStateGuard::scriptLine(lua_State* state, int level) const {
    if (chunkName_.empty() || module_.lua_getstack == nullptr || module_.lua_getinfo == nullptr) return 0;
    // The engines record the name of a chunk loaded as "=name" as given.
    const std::string source = "=" + chunkName_;
    for (int at = level; at < level + 256; ++at) {
        DebugRecord record{};
        auto* debug = reinterpret_cast<lua_Debug*>(&record);
        if (module_.lua_getstack(state, at, debug) == 0) break;
        if (module_.lua_getinfo(state, "Sl", debug) == 0) continue;
        if (record.head.source != nullptr && record.head.currentLine > 0 && source == record.head.source)
            return record.head.currentLine;
    }
    return 0;
}

void LuaStateGuard::noteStopLine(lua_State* state, int level) {
    if (stopLineNoted_) return;
    stopLineNoted_ = true;
    stopLine_ = scriptLine(state, level);
}

void LuaStateGuard::raiseStop(lua_State* state, int level) {
    noteStopLine(state, level);
    // From now on every instruction of this thread raises the error again,
    // so that a script's own pcall cannot keep it going.
    applyHook(state, 0, 0);
    module_.lua_pushstring(state, stopError().c_str());
    module_.lua_error(state);
    std::abort();  // lua_error does not return
}

void LuaStateGuard::onHook(lua_State* state, lua_Debug* debug) {
    LuaStateGuard* guard = tRunning;
    if (guard == nullptr || !guard->running_) return;
    // In script code: no library call of the run is in progress (one left
    // by an error is not).
    guard->libraryCalls_.store(0, std::memory_order_relaxed);
    const auto* record = reinterpret_cast<const HookRecord*>(debug);
    // While a script's hook is dispatched the engine counts on with its
    // hooks off, and a count that runs out then is lost: with a script's
    // hook in place, every event looks at the limits.
    if ((record->event == Lua::kHookCount || guard->scriptHooks_) && guard->shouldStop()) guard->raiseStop(state, 0);
    if (!guard->scriptHooks_ || guard->stop_ != Stop::None) return;
    LuaModule& lua = guard->module_;
    lua.lua_getfield(state, Lua::kRegistryIndex, kScriptHookCall);
    if (lua.lua_type(state, -1) != Lua::kTypeFunction) {
        lua.pop(state, 1);
        return;
    }
    lua.lua_pushinteger(state, record->event);
    lua.lua_pushinteger(state, record->currentLine);
    lua.lua_call(state, 2, 0);
}

void LuaStateGuard::checkStop(lua_State* state) {
    LuaStateGuard* guard = tRunning;
    if (guard == nullptr || !guard->running_ || !guard->shouldStop()) return;
    // Level 1: the script's line that called the library function.
    guard->raiseStop(state, 1);
}

}  // namespace Plugin
