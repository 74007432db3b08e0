/*
 * Answers questions about the machine, the user's environment and this process from sysconf,
 * environment variables and /proc. The functions share no state and can be called in any order.
 * Those that can fail report it through a Result or a bool, while the language and DPI lookups
 * fall back to defaults.
 */
#include "platform/os/SystemInfo.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace Platform::os {

Result inputTimings(InputTimings& out) {
    out = InputTimings{};
    return kOk;
}

bool commandLineArguments(std::vector<std::string>& out) {
    out.clear();
    // The kernel keeps the arguments NUL-separated, each ended by a NUL.
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    // Opening a stream need not set errno, so ENOENT stands in when it is zero.
    if (!in) {
        errno = errno ? errno : ENOENT;
        return false;
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // "a\0b\0" gives "a" at 0 and "b" at 2, then begin is 4 and the loop ends. Empty arguments are
    // kept, and a last one without its NUL runs to the end of the text.
    for (size_t begin = 0; begin < text.size();) {
        const size_t end = std::min(text.find('\0', begin), text.size());
        out.emplace_back(text, begin, end - begin);
        begin = end + 1;
    }
    return true;
}

Result installedMemoryKb(uint64_t& out) {
    out = 0;
    // sysconf can return -1 without touching errno, so a stale value must be cleared first; EINVAL
    // then covers that case.
    errno = 0;
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return resultFromSystemError(errno != 0 ? errno : EINVAL);
    out = static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize) / 1024;
    return kOk;
}

std::string userUiLanguage() {
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value == nullptr || value[0] == '\0') continue;
        std::string text = value;
        // LANGUAGE is a priority list: its first entry counts.
        if (const size_t colon = text.find(':'); colon != std::string::npos) text.resize(colon);
        // A value such as ":en" is empty after the cut, so the next variable is tried.
        if (!text.empty()) return text;
    }
    return "C";
}

// Unusable inputs fall back to 96 and 1. With GDK_DPI_SCALE=1.25 and GDK_SCALE=2 the result is 96
// * 1.25 * 2 = 240.
uint32_t systemDpi(double displayResolution, int32_t displayScale) {
    double resolution = displayResolution > 0 && displayResolution < 96 * 16 ? displayResolution : 96;
    double scale = displayScale > 0 && displayScale <= 16 ? displayScale : 1;
    if (const char* s = std::getenv("GDK_SCALE"); s != nullptr) {
        // atoi gives 0 for text that is no number, which the range check then ignores.
        const int factor = std::atoi(s);
        if (factor > 0 && factor <= 16) scale = factor;
    }
    if (const char* s = std::getenv("GDK_DPI_SCALE"); s != nullptr) {
        double d = 0;
        const auto r = std::from_chars(s, s + std::strlen(s), d);  // not strtod: the locale may use a comma
        if (r.ec == std::errc() && d > 0 && d < 16) resolution = 96 * d;
    }
    return static_cast<uint32_t>(std::lround(resolution * scale));
}

}  // namespace Platform::os

namespace Platform::os {

int32_t currentProcessId() { return static_cast<int32_t>(::getpid()); }

bool isSameProgramRunning(int32_t processId) {
    if (processId <= 0) return false;
    char own[4096];
    char other[4096];
    const std::string link = "/proc/" + std::to_string(processId) + "/exe";
    const ssize_t ownLength = ::readlink("/proc/self/exe", own, sizeof own);
    const ssize_t otherLength = ::readlink(link.c_str(), other, sizeof other);
    // readlink adds no NUL and returns -1 on failure, so lengths are compared first and an
    // unreadable link counts as not running.
    return ownLength > 0 && ownLength == otherLength && std::memcmp(own, other, static_cast<size_t>(ownLength)) == 0;
}

}  // namespace Platform::os
