#pragma once
#include <string>

namespace Platform::window {

// The desktop's session message bus, which GTK's settings store talks through.
class SessionBus {
public:
    // Whether a bus answers at the address (DBUS_SESSION_BUS_ADDRESS, else
    // $XDG_RUNTIME_DIR/bus): a Unix socket that accepts a connection.
    static bool reachable();
    // Without one, GTK keeps its settings in memory (GSETTINGS_BACKEND, unless
    // already set), instead of warning on every file dialog that it cannot
    // store them. Called before GTK starts.
    static void chooseSettingsStore();
};

}  // namespace Platform::window
