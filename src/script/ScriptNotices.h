#pragma once
#include <string>

#include "script/LuaStateGuard.h"

namespace Render {
class RenderContext;
}

namespace Plugin {

// Tells the user, in the error box and once per object and cause, about a
// script run the sandbox refused a call or a limit stopped: the object, the
// refused call or the limit, and the script setting that lifts it. Other
// script errors stay in the log; a run stopped on request (closing, a new
// project, an export's abort) is not told.
class ScriptNotices {
public:
    // The run of the named script for the context's object ended with the
    // error message; stop is how its guard stopped it.
    static void runFailed(const Render::RenderContext& context, const std::wstring& scriptName,
                          const std::string& message, LuaStateGuard::Stop stop);
};

}  // namespace Plugin
