/*
 * Sets up a Lua state for a project's scripts with two separate chunks, each run once on the
 * state's globals. The first overwrites library functions in place; its replacements that open a
 * file by name go through the C function openRegular, which checks the file and then calls the
 * engine's own open. The second builds a function that evaluates value texts and leaves it in the
 * registry. Both chunks capture the functions they need as these stand when they run, so what is
 * global at that moment decides what they use later.
 */
#include "script/LuaSandbox.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "script/LuaInstance.h"
#include "script/LuaModule.h"

namespace Plugin {

namespace {

// The real functions stay in upvalues only; with debug gone no script
// reaches them.
constexpr const char* kRestrictCode = R"lua(
local openRegular, suffix = ...
local error, type, tostring, ipairs, setmetatable, getmetatable = error, type, tostring, ipairs, setmetatable, getmetatable
local find, gsub, gmatch, sub, concat = string.find, string.gsub, string.gmatch, string.sub, table.concat
local output, input, lines, realLoadstring = io.output, io.input, io.lines, loadstring
local function refuse(name)
  return function() error(name .. suffix, 2) end
end
local function refusedTable(name)
  local function raise() error(name .. suffix, 2) end
  return setmetatable({}, {__index = raise, __newindex = raise, __metatable = false})
end
for _, name in ipairs({"execute", "remove", "rename", "exit", "tmpname", "setlocale"}) do
  os[name] = refuse("os." .. name)
end
io.popen = refuse("io.popen")
io.tmpfile = refuse("io.tmpfile")
-- No reading from the program's input: a read there would wait for ever.
input("/dev/null")
io.stdin = nil
-- Reading regular files only (and none of the kernel's own file systems):
-- the open of a pipe waits for its writer, a read of a device may never end.
local function open(name, mode, level)
  local file, message, code, refused = openRegular(name, mode)
  if refused then error("reading " .. tostring(name) .. ", which is no regular file," .. suffix, level + 1) end
  return file, message, code
end
io.open = function(name, mode)
  if mode ~= nil and mode ~= "r" and mode ~= "rb" then error("io.open for writing" .. suffix, 2) end
  local file, message, code = open(name, mode, 2)
  return file, message, code
end
io.lines = function(name)
  if name == nil then return lines() end
  local file, message = open(name, "r", 2)
  if not file then error(message, 2) end
  local nextLine = file:lines()
  return function()
    local line = nextLine()
    if line == nil then file:close() end
    return line
  end
end
io.input = function(file)
  if type(file) == "string" then
    local opened, message = open(file, "r", 2)
    if not opened then error(message, 2) end
    file = opened
  end
  return input(file)
end
io.output = function(file)
  if file ~= nil then error("io.output" .. suffix, 2) end
  return output()
end
-- No proxies (the files' shared table is kept from every script).
newproxy = refuse("newproxy")

-- Source text only: a compiled chunk can reach past the engine's checks.
local function source(text, level)
  if type(text) == "string" and find(text, "\27", 1, true) then error("a compiled chunk" .. suffix, level + 1) end
  return text
end
local function loadText(file, level)
  if type(file) ~= "string" then error("loading without a file name" .. suffix, level + 1) end
  local f, message = open(file, "rb", level + 1)
  if not f then return nil, message end
  local text = f:read("*a")
  f:close()
  if sub(text, 1, 1) == "#" then text = "--" .. text end
  return realLoadstring(source(text, level + 1), "@" .. file)
end
loadstring = function(text, name) return realLoadstring(source(text, 2), name) end
load = function(reader, name)
  if type(reader) ~= "function" then return realLoadstring(source(reader, 2), name) end
  local parts = {}
  while true do
    local piece = reader()
    if piece == nil or piece == "" then break end
    parts[#parts + 1] = piece
  end
  return realLoadstring(source(concat(parts), 2), name or "=(load)")
end
loadfile = function(file)
  local chunk, message = loadText(file, 2)
  return chunk, message
end
dofile = function(file)
  local chunk, message = loadText(file, 2)
  if not chunk then error(message, 2) end
  return chunk()
end

-- Modules: Lua source from package.path only.
package.loadlib = refuse("package.loadlib")
local loaders = package.loaders
loaders[2] = function(name)
  local base = gsub(name, "%.", "/")
  local tried = {}
  for template in gmatch(tostring(package.path), "[^;]+") do
    local file = gsub(template, "%?", function() return base end)
    local f = open(file, "rb", 3)
    if f then
      f:close()
      local chunk, message = loadText(file, 3)
      if not chunk then error("error loading module '" .. name .. "': " .. tostring(message), 3) end
      return chunk
    end
    tried[#tried + 1] = "\n\tno file '" .. file .. "'"
  end
  return concat(tried)
end
loaders[3] = nil
loaders[4] = nil
local preload = package.preload
for _, name in ipairs({"ffi", "jit.util", "jit.profile"}) do
  preload[name] = function() error(name .. suffix, 3) end
end
debug = refusedTable("debug")
package.loaded.debug = debug
)lua";

// Each text is compiled behind "return ", so "1+2" gives 3, and the parentheses around f() keep
// one result, so "1, 2" gives 1. Every text gets a new empty environment: a global it assigns
// stays there, unseen by the next text. Reads fall through to plain, filled once when the chunk
// runs, so OR, RGB and the others must be global by then; obj is looked up at each read and may
// change between calls. Level 0 leaves the message without an added position.
constexpr const char* kValueEvaluatorCode = R"lua(
local G, pairs, ipairs, type, select, error, loadstring, setfenv, setmetatable =
  _G, pairs, ipairs, type, select, error, loadstring, setfenv, setmetatable
local function copy(t)
  local c = {}
  if type(t) == "table" then for k, v in pairs(t) do c[k] = v end end
  return c
end
local plain = {
  math = copy(math), string = copy(string), table = copy(table), bit = bit and copy(bit),
  tonumber = tonumber, tostring = tostring, type = type, unpack = unpack, select = select,
  pairs = pairs, ipairs = ipairs, next = next,
}
for _, name in ipairs({"OR", "AND", "XOR", "SHIFT", "RGB", "HSV", "rand", "rotation"}) do plain[name] = G[name] end
local meta = {
  __index = function(_, k)
    if k == "obj" then return G.obj end
    return plain[k]
  end,
  __metatable = false,
}
return function(...)
  local values = {}
  for i = 1, select("#", ...) do
    local f, message = loadstring("return " .. select(i, ...), "=value")
    if not f then error(message, 0) end
    setfenv(f, setmetatable({}, meta))
    values[i] = (f())
  end
  return values
end
)lua";

// Leaves three results in the form of a failed io.open, such as nil, "a.txt: No such file or
// directory", 2. The concat folds the three strings into one.
void pushOpenFailure(LuaModule& lua, lua_State* state, const char* name, int error) {
    lua.lua_pushnil(state);
    lua.lua_pushstring(state, name);
    lua.lua_pushstring(state, ": ");
    lua.lua_pushstring(state, std::strerror(error));
    lua.lua_concat(state, 3);
    lua.lua_pushinteger(state, error);
}

// A file of the kernel's own file systems: "regular" files there may wait
// for ever on a read (the kernel's message log, a trace pipe).
bool isKernelFile(int descriptor) {
    constexpr long kProc = 0x9fa0, kSys = 0x62656572, kDebug = 0x64626720, kTrace = 0x74726163;
    struct statfs system {};
    // A descriptor whose file system cannot be told counts as the kernel's, so openRegular refuses
    // it.
    if (::fstatfs(descriptor, &system) != 0) return true;
    const long type = static_cast<long>(system.f_type);
    return type == kProc || type == kSys || type == kDebug || type == kTrace;
}

// (name, mode) -> what the engine's open (upvalue 1) gives for a regular
// file; nil, message, code for one that cannot be opened; and a fourth
// result, true, for one that is no regular file. The file is looked at
// before it is opened, opened without waiting, looked at again, and only
// then handed to the engine's open through its descriptor, so a file put
// in its place meanwhile is never the one read.
int openRegular(lua_State* state) {
    LuaModule* lua = LuaInstance::currentModule();
    if (lua == nullptr) std::abort();  // a state is used by runs only
    const char* name = lua->luaL_checklstring(state, 1, nullptr);
    // Fixes the stack at two slots: a missing mode becomes nil and extra arguments go, so index 2
    // can be passed on below.
    lua->lua_settop(state, 2);
    struct stat info {};
    if (::stat(name, &info) != 0) {
        pushOpenFailure(*lua, state, name, errno);
        return 3;
    }
    // Stays or becomes -1 for whatever is no regular file, so both looks end in the one refusal
    // below.
    int descriptor = -1;
    if (S_ISREG(info.st_mode)) {
        // Should a pipe have taken the name since the stat, O_NONBLOCK keeps this open from
        // waiting for a writer.
        descriptor = ::open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (descriptor < 0) {
            pushOpenFailure(*lua, state, name, errno);
            return 3;
        }
        // Asks about the opened file itself, which a later change of the name cannot alter.
        if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode) || isKernelFile(descriptor)) {
            ::close(descriptor);
            descriptor = -1;
        }
    }
    if (descriptor < 0) {
        // The fourth result makes the chunk's open raise its refusal, so the EINVAL message before
        // it is not shown.
        pushOpenFailure(*lua, state, name, EINVAL);
        lua->lua_pushboolean(state, 1);
        return 4;
    }
    char path[40];
    // Opening this path opens the same file anew, with an offset of its own and without
    // O_NONBLOCK, so the descriptor can be closed afterwards. The text needs at most 14 + 10
    // characters and the end mark, 25 of the 40 bytes.
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", descriptor);
    lua->lua_pushvalue(state, LuaModule::upvalueIndex(1));
    lua->lua_pushstring(state, path);
    lua->lua_pushvalue(state, 2);
    // A protected call, since an error raised straight through here would skip the close and leak
    // the descriptor; it is raised again once that is done.
    const int failed = lua->lua_pcall(state, 2, 3, 0);
    ::close(descriptor);
    if (failed != 0) lua->lua_error(state);
    return 3;
}

// On success the results are left on the stack. On failure the whole stack is cleared, the error
// message with it, so a caller must keep nothing there.
bool run(LuaModule& lua, lua_State* state, const char* code, int results) {
    if (lua.luaL_loadstring(state, code) != 0 || lua.lua_pcall(state, 0, results, 0) != 0) {
        lua.lua_settop(state, 0);
        return false;
    }
    return true;
}

}  // namespace

bool LuaSandbox::restrict(LuaModule& lua, lua_State* state) {
    if (lua.luaL_loadstring(state, kRestrictCode) != 0) return false;
    // The engine's open has to be taken before the chunk runs: afterwards io.open leads back to
    // openRegular, which would call itself without end. The stack goes from chunk, io, open to
    // chunk, io, openRegular (open is now its upvalue 1), and the insert and pop leave chunk,
    // openRegular. The refusal text then becomes the second argument.
    lua.getGlobal(state, "io");
    lua.lua_getfield(state, -1, "open");
    lua.lua_pushcclosure(state, &openRegular, 1);
    lua.lua_insert(state, -2);
    lua.pop(state, 1);
    lua.lua_pushstring(state, kRefusal);
    if (lua.lua_pcall(state, 2, 0, 0) != 0) {
        lua.lua_settop(state, 0);
        return false;
    }
    return true;
}

bool LuaSandbox::makeValueEvaluator(LuaModule& lua, lua_State* state) {
    if (!run(lua, state, kValueEvaluatorCode, 1)) return false;
    // Takes the function off the stack, which is left as it was before the call.
    lua.lua_setfield(state, Lua::kRegistryIndex, LuaSandbox::kValueEvaluator);
    return true;
}

}  // namespace Plugin
