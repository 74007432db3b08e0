#pragma once
#include "script/LuaApi.h"

namespace Plugin {

class LuaModule;

// The library of the states that run a project's own scripts (the typed text
// of a script filter, the inline scripts of a text): nothing that runs a
// program, writes, removes or renames a file, ends the process, loads native
// code or compiled chunks, or reaches past the engine (debug, ffi). Reading
// files stays. Each refused call raises an error that names the caller's line.
class LuaSandbox {
public:
    // Both run once on a new state, before any script; false when the state
    // could not be set up.
    static bool restrict(LuaModule& lua, lua_State* state);
    // Every state: the function (registry key kValueEvaluator) that takes
    // the value texts of a script's parameters, which come from the project,
    // and gives the table of their values, each evaluated in an environment
    // of its own that holds only plain functions and "obj".
    static bool makeValueEvaluator(LuaModule& lua, lua_State* state);

    static constexpr const char* kValueEvaluator = "velmo.values";
    // What every refusal's error text ends with, after the refused call.
    static constexpr const char* kRefusal = " is not allowed in a project's script";
};

}  // namespace Plugin
