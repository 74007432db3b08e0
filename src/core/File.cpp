/*
 * Puts whole-or-throw file operations on top of a platform handle, and lists folders by pattern. A
 * file is opened, used and closed through the same handle, while the path kept from open() serves
 * the texts of later failures. Paths are wide strings here and become UTF-8 at the platform calls.
 * Listings split the pattern into a folder and a name part, let the platform match the names and
 * then filter the entries further.
 */
#include "core/File.h"

#include <cerrno>

#include "core/Exception.h"
#include "core/FileName.h"
#include "core/Log.h"
#include "core/TextConvert.h"
#include "core/TextFormat.h"
#include "platform/os/ErrorText.h"
#include "platform/os/FileSystem.h"
#include "platform/os/KnownFolder.h"

namespace System {
namespace {

// The text after the last point that follows the last separator.
std::wstring extensionOf(const std::wstring& name) {
    const size_t slash = name.rfind(kPathSeparator);
    const size_t point = name.rfind(L'.');
    // A point before the last separator belongs to a folder: "/data.d/readme" has its point at 5
    // and its separator at 7, so it has no extension.
    if (point == std::wstring::npos || (slash != std::wstring::npos && point < slash)) return {};
    return name.substr(point + 1);
}

void splitPattern(const std::wstring& pattern, std::string& folder, std::wstring& namePattern) {
    const size_t slash = pattern.rfind(kPathSeparator);
    if (slash == std::wstring::npos) {
        folder.assign(1, '.');  // (not = ".": GCC 12 warns wrongly about it)
        namePattern = pattern;
    } else {
        // With the separator at 0 the text before it would be empty, so the root is kept as "/".
        folder = wideToUtf8(slash == 0 ? std::wstring(1, kPathSeparator) : pattern.substr(0, slash));
        namePattern = pattern.substr(slash + 1);
    }
}

// A failed call on the file: as the system's exception of the call, with the
// file's path before the system's message, so that what is shown says which
// file and why.
std::runtime_error fileFailure(const char* call, const char* scope, const std::wstring& file) {
    // Read first, since the conversions and the log call below may change the last error.
    const HResult hr = hresultFromWin32(Platform::os::lastError());
    const std::string message = Platform::os::resultMessage(hr);
    const std::string name = wideToUtf8(file);
    const auto code = static_cast<uint32_t>(hr);
    Log::error("Exception", "%s() failed in %s() [%s: %s] (HRESULT: 0x%08X)", call, scope, message.c_str(),
               name.c_str(), code);
    char text[1024];
    formatText(text, sizeof text, "%s() failed.\n\n[Note]\nHRESULT: 0x%08X\n%s\n%s\n\n[Place]\n%s()", call, code,
               name.c_str(), message.c_str(), scope);
    return std::runtime_error(text);
}

}  // namespace

void File::open(const std::wstring& name, int32_t mode) {
    constexpr const char* kScope = "System::File::open";
    // The old file is let go before the mode is checked, so even a refused open leaves nothing
    // open and no name behind. A mode-1 file not yet closed is dropped here.
    handle_.close();
    name_.clear();
    // The range check also guards the cast to FileMode below. A bad mode sets EINVAL so that it
    // can share the failure path of a real open, which reads the last error.
    if (mode < kRead || mode > kOpenAlways) {
        Platform::os::setLastError(EINVAL);
    } else {
        const std::string path = wideToUtf8(name);
        // Only mode 1 writes to a temporary file; the other modes, 2 included, work on the named
        // file directly.
        const auto r = mode == kWrite ? handle_.openReplacement(path)
                                      : handle_.open(path, static_cast<Platform::os::FileMode>(mode));
        if (Platform::succeeded(r)) {
            name_ = name;
            return;
        }
    }
    // Logged, then replaced by the message naming the file and why it failed.
    const std::string cause = Platform::os::resultMessage(hresultFromWin32(Platform::os::lastError()));
    (void)lastErrorException("CreateFileW", kScope);
    throw formatException(kScope, "failed to open file.", L"%ls\n%ls", name.c_str(), utf8ToWide(cause).c_str());
}

void File::readBlock(void* buffer, int32_t size) {
    constexpr const char* kScope = "System::File::readBlock";
    size_t done = 0;
    // Refused before the cast to size_t, which would turn -1 into the largest possible size.
    if (size < 0) {
        Platform::os::setLastError(EINVAL);
        throw lastErrorException("ReadFile", kScope);
    }
    if (Platform::failed(handle_.read(buffer, static_cast<size_t>(size), done)))
        throw fileFailure("ReadFile", kScope, name_);
    // A read can succeed and still stop early, as at the end of the file: 10 bytes of a wanted 16
    // end here. The buffer then already holds those 10, so its content must not be used after a
    // throw.
    if (done != static_cast<size_t>(size)) throw win32ErrorException(kScope, Platform::os::kErrorReadFault);
}

void File::write(const void* buffer, int32_t size) {
    constexpr const char* kScope = "System::File::write";
    size_t done = 0;
    if (size < 0) {
        Platform::os::setLastError(EINVAL);
        throw lastErrorException("WriteFile", kScope);
    }
    if (Platform::failed(handle_.write(buffer, static_cast<size_t>(size), done)))
        throw fileFailure("WriteFile", kScope, name_);
    // A short write that reported no failure is an error too; the bytes already written are not
    // taken back here.
    if (done != static_cast<size_t>(size)) throw win32ErrorException(kScope, Platform::os::kErrorWriteFault);
}

void File::seek(int64_t position) {
    if (Platform::failed(handle_.seek(position))) throw fileFailure("SetFilePointerEx", "System::File::seek", name_);
}

int64_t File::getSize() const {
    int64_t size = 0;
    if (Platform::failed(handle_.size(size)))
        throw fileFailure("GetFileSizeEx", "System::File::getSize", name_);
    return size;
}

void File::startWriteback() {
    if (Platform::failed(handle_.startWriteback()))
        throw fileFailure("WriteFile", "System::File::startWriteback", name_);
}

void File::close(Platform::os::ReplacedFile* replaced) {
    // Only a replacement has something to put in place, so only this branch can throw. For other
    // files replaced is left untouched.
    if (handle_.isReplacement()) {
        if (Platform::failed(handle_.commit(replaced))) throw fileFailure("MoveFileExW", "System::File::close", name_);
        return;
    }
    handle_.close();
}

std::vector<File::FileEntry> File::getFileList(const std::wstring& pattern, const std::wstring* folder) {
    std::vector<FileEntry> list;
    std::string where;
    std::wstring namePattern;
    splitPattern(pattern, where, namePattern);
    // Only a concrete extension lists anything, and only files whose extension is as long.
    const std::wstring patternExt = extensionOf(namePattern);
    // "*" and "*.*" therefore list nothing. A star later in the extension passes but counts as a
    // character: "*.p*" lists only two-character extensions.
    if (patternExt.empty() || patternExt[0] == L'*') return list;
    std::wstring prefix;
    if (folder != nullptr) {
        // The prefix only shapes the returned names; the folder searched is the one in the
        // pattern, which must already be expanded. Expanding the prefix alone, before the loop,
        // keeps a "%" in a file's name from being touched.
        prefix = *folder + kPathSeparator;
        FileName::expandVariable(prefix);
    }
    for (const auto& entry : Platform::os::listFolder(where, namePattern)) {
        if (entry.isFolder) continue;
        const std::wstring name = utf8ToWide(entry.name);
        if (extensionOf(name).size() != patternExt.size()) continue;
        list.push_back({prefix + name, entry.size, entry.lastWriteTime});
    }
    return list;
}

std::vector<File::FileEntry> File::getFolderList(const std::wstring& pattern) {
    std::vector<FileEntry> list;
    std::string where;
    std::wstring namePattern;
    splitPattern(pattern, where, namePattern);
    for (const auto& entry : Platform::os::listFolder(where, namePattern)) {
        // The test for a leading point also leaves out "." and "..".
        if (!entry.isFolder || entry.name.empty() || entry.name[0] == '.') continue;
        list.push_back({utf8ToWide(entry.name), entry.size, entry.lastWriteTime});
    }
    return list;
}

std::vector<File::FileEntry> findFilesByPattern(const std::wstring& pattern) {
    const std::wstring folder = FileName::getDirectory(pattern);
    // A bare pattern has no folder to put in front (not the root).
    return File::getFileList(pattern, folder.empty() ? nullptr : &folder);
}

void File::createDirectory(const std::wstring& path) {
    // The call returns its error as a result, so that is reported and not the last error.
    if (const auto r = Platform::os::createFolders(wideToUtf8(path)); Platform::failed(r))
        throw hresultException("SHCreateDirectory", "System::File::createDirectory", r);
}

std::wstring File::getSystemDirectory() {
    std::string folder;
    if (const auto r = Platform::os::programDataFolder(folder); Platform::failed(r))
        throw hresultException("SHGetKnownFolderPath", "System::File::getSystemDirectory", r);
    return utf8ToWide(folder);
}

bool File::exists(const std::wstring& path) { return Platform::os::pathExists(wideToUtf8(path)); }

bool File::deleteFile(const std::wstring& path) {
    return Platform::succeeded(Platform::os::deleteFile(wideToUtf8(path)));
}

}  // namespace System
