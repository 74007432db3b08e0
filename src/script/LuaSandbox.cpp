#include "script/LuaSandbox.h"

#include "script/LuaModule.h"

namespace Plugin {

namespace {

// The real functions stay in upvalues only; with debug gone no script
// reaches them.
constexpr const char* kRestrictCode = R"lua(
local error, type, tostring, ipairs, setmetatable = error, type, tostring, ipairs, setmetatable
local find, gsub, gmatch, sub, concat = string.find, string.gsub, string.gmatch, string.sub, table.concat
local open, output, realLoadstring = io.open, io.output, loadstring
local suffix = " is not allowed in a project's script"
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
io.open = function(name, mode)
  if mode ~= nil and mode ~= "r" and mode ~= "rb" then error("io.open for writing" .. suffix, 2) end
  return open(name, mode)
end
io.output = function(file)
  if file ~= nil then error("io.output" .. suffix, 2) end
  return output()
end
-- No reading from the program's input: a read there would wait for ever.
io.input("/dev/null")
io.stdin = nil

-- Source text only: a compiled chunk can reach past the engine's checks.
local function source(text, level)
  if type(text) == "string" and find(text, "\27", 1, true) then error("a compiled chunk" .. suffix, level + 1) end
  return text
end
local function loadText(file, level)
  if type(file) ~= "string" then error("loading without a file name" .. suffix, level + 1) end
  local f, message = open(file, "rb")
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
loadfile = function(file) return loadText(file, 2) end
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
    local f = open(file, "rb")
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
if type(jit) == "table" then jit.on = refuse("jit.on") end
)lua";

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

bool run(LuaModule& lua, lua_State* state, const char* code, int results) {
    if (lua.luaL_loadstring(state, code) != 0 || lua.lua_pcall(state, 0, results, 0) != 0) {
        lua.lua_settop(state, 0);
        return false;
    }
    return true;
}

}  // namespace

bool LuaSandbox::restrict(LuaModule& lua, lua_State* state) { return run(lua, state, kRestrictCode, 0); }

bool LuaSandbox::makeValueEvaluator(LuaModule& lua, lua_State* state) {
    if (!run(lua, state, kValueEvaluatorCode, 1)) return false;
    lua.lua_setfield(state, Lua::kRegistryIndex, LuaSandbox::kValueEvaluator);
    return true;
}

}  // namespace Plugin
