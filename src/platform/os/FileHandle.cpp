#include "platform/os/FileHandle.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace Platform::os {
namespace {
Result fromErrno() { return resultFromSystemError(errno); }

// Repeats a read or write until count bytes are done, the end is met, or it
// fails; an interrupted call is retried.
template <class Call>
Result transfer(size_t count, size_t& done, Call call) {
    while (done < count) {
        const ssize_t n = call(done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fromErrno();
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return kOk;
}

// A replacement is flushed to the disk at its commit. Its writeback is
// started at every step of this size written, so that the disk writes while
// the file grows and the commit waits for the last step only.
constexpr off_t kWritebackStep = off_t{32} << 20;

// The block in which a replacement's writes are gathered. Its whole pages go
// to the disk past the cache, which takes blocks of this size at its pace.
constexpr size_t kBlockSize = size_t{1} << 20;

// The pages a replacement reserves are taken in steps of this size.
constexpr uint64_t kReserveStep = uint64_t{1} << 20;

// Direct writes take file offsets, lengths and memory addresses in whole pages.
constexpr size_t kPage = 4096;

// Fewer whole pages than these are written through the cache: a small file
// pays nothing for writing past it.
constexpr size_t kDirectLeast = size_t{64} << 10;

constexpr char kCharacters[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr size_t kRandomLength = 6;

// "<target>.~" and six random characters.
std::string temporaryName(const std::string& target) {
    static std::atomic<uint64_t> counter{0};
    uint64_t bits = 0;
    if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits))
        bits = (static_cast<uint64_t>(::getpid()) << 32) ^ counter.fetch_add(0x9E3779B97F4A7C15ull);
    std::string name = target + ".~";
    for (size_t i = 0; i < kRandomLength; ++i, bits /= 62) name += kCharacters[bits % 62];
    return name;
}

// Creates a temporary of the target under a name no other file has, locked
// while it is written so that no other writer takes it for a stale one.
int createTemporary(const std::string& target, mode_t mode, std::string& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = temporaryName(target);
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) ::flock(fd, LOCK_EX | LOCK_NB);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;  // errno is EEXIST
}

// Deletes the temporaries of the target a killed writer left behind: those
// no live writer holds locked.
void removeStaleTemporaries(const std::string& target) {
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    const std::string prefix = (slash == std::string::npos ? target : target.substr(slash + 1)) + ".~";
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    const int saved = errno;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name.size() != prefix.size() + kRandomLength || name.substr(0, prefix.size()) != prefix) continue;
        if (name.substr(prefix.size()).find_first_not_of(kCharacters) != std::string_view::npos) continue;
        const std::string path = folder + "/" + std::string(name);
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(path.c_str());
        ::close(fd);
    }
    ::closedir(dir);
    errno = saved;
}

// A file without a name in the target's folder: nothing is left behind if
// the process dies before commit. -1 where the file system has no such files.
int createUnnamed(const std::string& target, mode_t mode) {
#ifdef O_TMPFILE
    // It is named at commit through its /proc link.
    if (::access("/proc/self/fd", X_OK) != 0) return -1;
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    return ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
#else
    (void)target;
    (void)mode;
    errno = EOPNOTSUPP;
    return -1;
#endif
}

// Gives the unnamed file a temporary name beside the target.
int linkUnnamed(int fd, const std::string& target, std::string& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = temporaryName(target);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
        if (errno != EEXIST) return -1;
    }
    return -1;
}
}  // namespace

ReplacedFile::~ReplacedFile() {
    if (fd_ >= 0) ::close(fd_);
}

ReplacedFile& ReplacedFile::operator=(ReplacedFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

Result FileHandle::open(const std::string& path, FileMode mode) {
    close();
    int flags = O_CLOEXEC;
    switch (mode) {
    case FileMode::read: flags |= O_RDONLY; break;
    case FileMode::write:
    case FileMode::writeShared: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
    case FileMode::openAlways: flags |= O_WRONLY | O_CREAT; break;
    default: errno = EINVAL; return kInvalidArg;
    }
    const int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) return fromErrno();
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        errno = EISDIR;
        return fromErrno();
    }
    fd_ = fd;
    return kOk;
}

Result FileHandle::openReplacement(const std::string& path) {
    close();
    // The new file takes the place of the one an in-place rewrite would write:
    // the file a symbolic link names, with that file's permissions; a file the
    // caller may not write is refused as such an open would refuse it.
    std::string target = path;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            target = real;
            std::free(real);
        }
    }
    // A new file is made with 0666 and the kernel applies the umask (reading
    // the umask would mean changing it for every thread for a moment).
    bool existing = false;
    if (::stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            errno = EISDIR;
            return fromErrno();
        }
        if (::access(target.c_str(), W_OK) != 0) return fromErrno();
        // A named pipe or a device is written through, never replaced by a plain file.
        if (!S_ISREG(st.st_mode)) return open(target, FileMode::write);
        existing = true;
    }
    removeStaleTemporaries(target);
    std::string name;
    const mode_t mode = existing ? 0600 : 0666;
    int fd = createUnnamed(target, mode);
    const bool unnamed = fd >= 0;
    if (!unnamed) fd = createTemporary(target, mode, name);
    if (fd < 0) return fromErrno();
    if (existing) ::fchmod(fd, st.st_mode & 07777);
    fd_ = fd;
    target_ = std::move(target);
    temporary_ = std::move(name);
    unnamed_ = unnamed;
    position_ = 0;
    replacedSize_ = existing ? static_cast<uint64_t>(st.st_size) : 0;
    return kOk;
}

Result FileHandle::reserve(uint64_t size) {
    if (fd_ < 0 || !isReplacement()) {
        errno = EBADF;
        return fromErrno();
    }
    // tmpfs, whose pages are the file. The size of the file stays as written.
    struct statfs where {};
    if (size == 0 || ::fstatfs(fd_, &where) != 0 || where.f_type != TMPFS_MAGIC) return kOk;
    // In steps: a write waits for the file while a step is taken, and so
    // waits for one step at most. The pages a write took meanwhile are kept.
    for (uint64_t at = 0; at < size; at += kReserveStep) {
        const uint64_t step = std::min<uint64_t>(kReserveStep, size - at);
        if (::fallocate(fd_, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(at), static_cast<off_t>(step)) != 0)
            return fromErrno();
        reserved_ = at + step;
    }
    return kOk;
}

Result FileHandle::commit(ReplacedFile* replaced) {
    if (fd_ < 0 || !isReplacement()) {
        errno = EBADF;
        return fromErrno();
    }
    Result result = flush();
    // The reserved pages past the end: a file system in memory would keep them.
    struct stat st {};
    if (succeeded(result) && reserved_ > 0 && ::fstat(fd_, &st) == 0 && static_cast<uint64_t>(st.st_size) < reserved_)
        (void)::fallocate(fd_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, st.st_size,
                          static_cast<off_t>(reserved_ - static_cast<uint64_t>(st.st_size)));
    if (succeeded(result) && ::fsync(fd_) != 0) result = fromErrno();
    // The unnamed file is named only now, just before it takes the target's place.
    if (unnamed_ && succeeded(result) && linkUnnamed(fd_, target_, temporary_) != 0) {
        result = fromErrno();
        temporary_.clear();
    }
    unnamed_ = false;
    if (::close(fd_) != 0 && succeeded(result)) result = fromErrno();
    fd_ = -1;
    // The file about to be put out of place is held open (only by its name,
    // not for reading): the rename then leaves its storage to the holder.
    if (replaced != nullptr && succeeded(result)) {
        *replaced = ReplacedFile();
        const int saved = errno;
        replaced->fd_ = ::open(target_.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        errno = saved;
    }
    if (succeeded(result) && ::rename(temporary_.c_str(), target_.c_str()) != 0) result = fromErrno();
    if (failed(result) && !temporary_.empty()) {
        const int saved = errno;
        ::unlink(temporary_.c_str());
        errno = saved;
    }
    directOn_ = false;
    directRefused_ = false;
    target_.clear();
    temporary_.clear();
    block_.reset();
    replacedSize_ = 0;
    reserved_ = 0;
    return result;
}

void FileHandle::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    unnamed_ = false;
    directOn_ = false;
    directRefused_ = false;
    block_.reset();
    pendingSize_ = 0;
    position_ = 0;
    replacedSize_ = 0;
    reserved_ = 0;
    if (!temporary_.empty()) {
        const int saved = errno;
        ::unlink(temporary_.c_str());
        errno = saved;
    }
    target_.clear();
    temporary_.clear();
}

Result FileHandle::read(void* buffer, size_t count, size_t& done) {
    done = 0;
    if (fd_ < 0) {
        errno = EBADF;
        return fromErrno();
    }
    return transfer(count, done, [&](size_t at) { return ::read(fd_, static_cast<char*>(buffer) + at, count - at); });
}

Result FileHandle::write(const void* buffer, size_t count, size_t& done) {
    done = 0;
    if (fd_ < 0) {
        errno = EBADF;
        return fromErrno();
    }
    const char* bytes = static_cast<const char*>(buffer);
    if (!isReplacement()) return transfer(count, done, [&](size_t at) { return ::write(fd_, bytes + at, count - at); });
    // A piece that would go through the cache anyway is handed to the system
    // from the caller's memory, as a plain write hands it: where all goes
    // through the cache, and a piece smaller than the block (the runs of a
    // project save), which the block would take only to send it through the
    // cache around fewer whole pages. Copied into the block first, such a
    // save paid a copy of all its bytes more than a plain write.
    if (count >= kDirectLeast && (directRefused_ || count < kBlockSize)) {
        if (const Result result = flush(); failed(result)) return result;
        return writeCached(bytes, count, done);
    }
    // Pages of the block are touched only as they fill: a small file takes few.
    if (!block_) {
        block_.reset(static_cast<char*>(alignedAllocate(kBlockSize, kPage)));
        if (!block_) {
            errno = ENOMEM;
            return fromErrno();
        }
    }
    while (done < count) {
        const size_t offset = static_cast<size_t>(position_ % kPage) + pendingSize_;
        const size_t n = std::min(count - done, kBlockSize - offset);
        std::copy(bytes + done, bytes + done + n, gathered() + pendingSize_);
        pendingSize_ += n;
        done += n;
        // A full block ends on a page boundary: all of it goes.
        if (offset + n == kBlockSize)
            if (const Result result = flush(); failed(result)) return result;
    }
    return kOk;
}

char* FileHandle::gathered() const { return block_.get() + static_cast<size_t>(position_ % kPage); }

Result FileHandle::flush() {
    if (pendingSize_ == 0) return kOk;
    const char* bytes = gathered();
    const size_t size = pendingSize_;
    // The bytes up to the first page boundary, the whole pages, the rest.
    const size_t lead = static_cast<size_t>(position_ % kPage);
    size_t head = lead == 0 ? 0 : std::min(size, kPage - lead);
    size_t pages = (size - head) / kPage * kPage;
    if (directRefused_ || pages < kDirectLeast) {
        head = size;
        pages = 0;
    }
    const size_t rest = size - head - pages;
    // Each part in full or a failure; a system that takes fewer bytes without
    // saying why is out of space.
    const auto send = [&](const char* from, size_t count, bool direct) {
        size_t done = 0;
        Result result = direct ? writeDirect(from, count, done) : writeCached(from, count, done);
        if (succeeded(result) && done < count) {
            errno = ENOSPC;
            result = fromErrno();
        }
        return result;
    };
    Result result = kOk;
    if (head > 0) result = send(bytes, head, false);
    if (succeeded(result) && pages > 0) result = send(bytes + head, pages, true);
    if (succeeded(result) && rest > 0) result = send(bytes + head + pages, rest, false);
    pendingSize_ = 0;
    return result;
}

bool FileHandle::setDirect(bool on) {
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags < 0 || ::fcntl(fd_, F_SETFL, on ? flags | O_DIRECT : flags & ~O_DIRECT) != 0) return false;
    directOn_ = on;
    return true;
}

Result FileHandle::writeDirect(const char* bytes, size_t count, size_t& done) {
    const int saved = errno;
    if (!directRefused_ && !directOn_ && !setDirect(true)) directRefused_ = true;
    while (!directRefused_ && done < count) {
        const ssize_t n = ::write(fd_, bytes + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        // A refusal, or a failure that the same bytes through the cache meet
        // again and report.
        if (n <= 0) {
            directRefused_ = true;
            break;
        }
        done += static_cast<size_t>(n);
        position_ += n;
        // A short write leaves the rest out of step with the pages.
        if (done < count && done % kPage != 0) directRefused_ = true;
    }
    errno = saved;
    if (done == count) return kOk;
    size_t rest = 0;
    const Result result = writeCached(bytes + done, count - done, rest);
    done += rest;
    return result;
}

Result FileHandle::writeCached(const char* bytes, size_t count, size_t& done) {
    if (directOn_ && !setDirect(false)) return fromErrno();
    const int64_t before = position_;
    const Result result = transfer(count, done, [&](size_t at) { return ::write(fd_, bytes + at, count - at); });
    position_ += static_cast<int64_t>(done);
    if (done > 0) {
        // The steps this write completed go to the disk without a wait; a
        // failure here only leaves them to the commit.
        const off_t from = before / kWritebackStep * kWritebackStep, to = position_ / kWritebackStep * kWritebackStep;
        if (to > from) {
            const int saved = errno;
            (void)::sync_file_range(fd_, from, to - from, SYNC_FILE_RANGE_WRITE);
            errno = saved;
        }
    }
    return result;
}

Result FileHandle::seek(int64_t position) {
    if (fd_ < 0) {
        errno = EBADF;
        return fromErrno();
    }
    if (position < 0) {
        errno = EINVAL;
        return fromErrno();
    }
    if (const Result result = flush(); failed(result)) return result;
    if (::lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0) return fromErrno();
    position_ = position;
    return kOk;
}

Result FileHandle::size(int64_t& out) const {
    out = 0;
    struct stat st {};
    if (fd_ < 0) {
        errno = EBADF;
        return fromErrno();
    }
    if (::fstat(fd_, &st) != 0) return fromErrno();
    // Gathered bytes count as written.
    out = std::max(static_cast<int64_t>(st.st_size), position_ + static_cast<int64_t>(pendingSize_));
    return kOk;
}

Result FileHandle::startWriteback() {
    if (fd_ < 0) {
        errno = EBADF;
        return fromErrno();
    }
    // A replacement whose whole pages go past the cache sends each block to
    // the disk as it fills, and the bytes gathered wait for the rest of their
    // block: sent now they would go out as odd bytes through the cache around
    // fewer whole pages, in three writes and two switches of the file's mode
    // where a whole block takes one write. What its pieces sent through the
    // cache starts for the disk.
    if (!isReplacement() || directRefused_)
        if (const Result result = flush(); failed(result)) return result;
    // A failure to start is met again by the sync or commit that waits.
    const int saved = errno;
    (void)::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
    errno = saved;
    return kOk;
}

Result FileHandle::sync() {
    if (fd_ < 0) {
        errno = EBADF;
        return fromErrno();
    }
    if (const Result result = flush(); failed(result)) return result;
    if (::fsync(fd_) != 0) return fromErrno();
    return kOk;
}

}  // namespace Platform::os
