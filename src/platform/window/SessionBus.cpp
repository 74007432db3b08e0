#include "platform/window/SessionBus.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace Platform::window {

namespace {

// Connects to a socket path ("@" first: the abstract namespace).
bool connects(const std::string& path, bool abstract) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const size_t offset = abstract ? 1 : 0;
    if (path.empty() || path.size() + offset >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
    ::close(fd);
    return ok;
}

// The value of key=... in one "unix:" entry of a bus address, or empty.
std::string valueOf(const std::string& entry, const std::string& key) {
    size_t at = entry.find(':');
    while (at != std::string::npos) {
        const size_t start = at + 1;
        const size_t end = entry.find(',', start);
        const std::string pair = entry.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (pair.rfind(key + "=", 0) == 0) return pair.substr(key.size() + 1);
        at = end;
    }
    return {};
}

}  // namespace

bool SessionBus::reachable() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address == nullptr || *address == '\0') {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        return runtime != nullptr && *runtime != '\0' && connects(std::string(runtime) + "/bus", false);
    }
    // Entries separated by ";"; any that answers will do. Other transports
    // (tcp and the rest) are taken as reachable: they are not tried here.
    const std::string text = address;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(';', start);
        const std::string entry = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (entry.rfind("unix:", 0) != 0) {
            if (!entry.empty()) return true;
        } else if (const std::string path = valueOf(entry, "path"); !path.empty()) {
            if (connects(path, false)) return true;
        } else if (const std::string name = valueOf(entry, "abstract"); !name.empty()) {
            if (connects(name, true)) return true;
        } else {
            return true;  // a form not known here
        }
        if (end == std::string::npos) return false;
        start = end + 1;
    }
}

void SessionBus::chooseSettingsStore() {
    if (!reachable()) ::setenv("GSETTINGS_BACKEND", "memory", 0);
}

}  // namespace Platform::window
