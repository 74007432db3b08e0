#pragma once
#include "script/LuaApi.h"

namespace Plugin {

class LuaModule;

// The pattern functions of the string library (find, match, gmatch, gsub)
// in place of the engine's, whose matcher never returns to the engine while
// it backtracks: these give the same results, and look at the run's time
// limit and stop requests as they go (LuaStateGuard::checkStop), so a
// pattern that backtracks for ever ends with the run. A pattern nested
// deeper than the engines allow ends with "pattern too complex". string.rep
// of an empty text returns at once instead of counting the repeats.
class LuaPatterns {
public:
    // Puts the functions into the state's "string" table, before any
    // script or copy of the table is made. `graphClass`: the engine knows
    // the class %g.
    static void install(LuaModule& lua, lua_State* state, bool graphClass);
};

}  // namespace Plugin
