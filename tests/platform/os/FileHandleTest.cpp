#include "platform/os/FileHandle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sched.h>
#include <string>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kNoNamespace = 77;  // a child's exit: the system allows it no mount of its own

// A folder of its own under the temporary folder (on the disk where /tmp is).
std::string newFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/velmo-fh-XXXXXX";
    return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

// Runs body in a child process and gives its exit status.
int inChild(const std::function<int()>& body) {
    std::cout << std::flush;  // else the child's exit writes the parent's lines again
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) ::_exit(body());
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

bool writeText(const char* path, const std::string& text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return ok;
}

// In a child process: mounts a file system of that type on folder in a mount
// namespace of the child's own, so nothing outside it sees the mount.
bool mountOwn(const std::string& folder, const char* type, const char* options) {
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    (void)writeText("/proc/self/setgroups", "deny");
    if (!writeText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !writeText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
        return false;
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount("velmo-test", folder.c_str(), type, 0, options) == 0;
}

// Whether this system lets a child process mount a file system of its own
// (a tmpfs on a new folder). Where it does not, the cases that need one are
// skipped, as CTest counts skips (the suites' entries take gtest's skip line).
bool ownMountAllowed() {
    static const bool allowed = [] {
        const std::string folder = newFolder();
        if (folder.empty()) return false;
        const int status = inChild([&] { return mountOwn(folder, "tmpfs", "size=1m") ? 0 : kNoNamespace; });
        fs::remove_all(folder);
        return status == 0;
    }();
    return allowed;
}

// One step of writing a file: a seek (to the end where at is negative), or a
// piece of that many bytes.
struct Step {
    bool seek;
    int64_t at;
    size_t size;
};
constexpr int64_t kEnd = -1;

// An AVI writer's way in awkward sizes: a header list in small pieces, its
// sizes patched, then the bulk from an odd position, patches in the middle
// (one across two pages, then whole pages over it and over pages written past
// the cache) and at the start, more at the end.
const Step kSteps[] = {
    {false, 0, 8},         {false, 0, 1},          {false, 0, 4095},     {false, 0, 4097},
    {true, 4, 0},          {false, 0, 4},          {true, kEnd, 0},      {false, 0, 300 << 10},
    {false, 0, 3 << 20},   {false, 0, 1},          {false, 0, (6 << 20) + 8}, {false, 0, 7},
    {true, (5 << 20) + 3, 0}, {false, 0, 4100},    {true, 0, 0},         {false, 0, 12},
    {true, 4 << 20, 0},    {false, 0, (2 << 20) + 4096}, {true, kEnd, 0}, {false, 0, 4097},
    {false, 0, (1 << 20) + 1}, {false, 0, (6 << 20) + 8}, {true, 4, 0},  {false, 0, 4},
};

// Writes kSteps through a replacement of folder/out.avi, commits it and reads
// it back; what went wrong, or nothing. Each step's bytes differ from the others'.
std::string writeStepsAndCompare(const std::string& folder, const std::function<std::string(const std::string&)>& check) {
    const std::string target = folder + "/out.avi";
    std::vector<char> want;
    {
        Platform::os::FileHandle file;
        if (Platform::failed(file.openReplacement(target))) return "open failed";
        int64_t position = 0;
        uint32_t counter = 0;
        for (size_t k = 0; k < std::size(kSteps); ++k) {
            const Step& step = kSteps[k];
            const std::string where = "step " + std::to_string(k) + ": ";
            if (step.seek) {
                position = step.at == kEnd ? static_cast<int64_t>(want.size()) : step.at;
                if (Platform::failed(file.seek(position))) return where + "seek failed";
            } else {
                std::vector<char> piece(step.size);
                for (char& c : piece) c = static_cast<char>(++counter * 2654435761u >> 24);
                size_t done = 0;
                if (Platform::failed(file.write(piece.data(), piece.size(), done)) || done != piece.size())
                    return where + "write failed";
                want.resize(std::max(want.size(), static_cast<size_t>(position) + piece.size()));
                std::copy(piece.begin(), piece.end(), want.begin() + position);
                position += static_cast<int64_t>(piece.size());
            }
            int64_t size = 0;
            if (Platform::failed(file.size(size)) || size != static_cast<int64_t>(want.size()))
                return where + "size " + std::to_string(size) + " of " + std::to_string(want.size());
        }
        if (Platform::failed(file.commit())) return "commit failed";
    }
    if (std::string problem = check(target); !problem.empty()) return problem;
    std::vector<char> got(want.size() + 1);
    std::ifstream in(target, std::ios::binary);
    in.read(got.data(), static_cast<std::streamsize>(got.size()));
    got.resize(static_cast<size_t>(in.gcount()));
    if (got.size() != want.size()) return "read " + std::to_string(got.size()) + " of " + std::to_string(want.size());
    const auto differ = std::mismatch(got.begin(), got.end(), want.begin());
    if (differ.first != got.end()) return "the bytes differ from " + std::to_string(differ.first - got.begin());
    return {};
}

// The pages of the file in the system's cache, and all its pages.
std::pair<size_t, size_t> cachedPages(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    const size_t size = fd < 0 ? 0 : static_cast<size_t>(::lseek(fd, 0, SEEK_END));
    const size_t pages = (size + page - 1) / page;
    size_t cached = 0;
    if (void* map = size ? ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0) : MAP_FAILED; map != MAP_FAILED) {
        std::vector<unsigned char> in(pages);
        if (::mincore(map, size, in.data()) == 0) cached = static_cast<size_t>(std::count_if(in.begin(), in.end(), [](unsigned char c) { return c & 1; }));
        ::munmap(map, size);
    }
    if (fd >= 0) ::close(fd);
    return {cached, pages};
}

// Whether pages written with O_DIRECT in the folder stay out of the cache.
bool directWritesPassTheCache(const std::string& folder) {
    const std::string probe = folder + "/probe";
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_DIRECT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const size_t size = size_t{64} << 10;
    void* buffer = std::aligned_alloc(4096, size);
    std::memset(buffer, 1, size);
    const bool written = ::write(fd, buffer, size) == static_cast<ssize_t>(size);
    std::free(buffer);
    ::close(fd);
    const bool passed = written && cachedPages(probe).first == 0;
    ::unlink(probe.c_str());
    return passed;
}

// A replacement written in awkward pieces, patched in the middle and at the
// start and written on at the end, holds exactly its bytes once committed:
// in a new folder under base (null: the temporary folder), or on a file
// system of that type mounted on the folder in a child process.
void replacementHoldsItsBytes(const char* base, const char* mount) {
    const auto any = [](const std::string&) { return std::string(); };
    const auto mostlyUncached = [](const std::string& path) {
        const auto [cached, pages] = cachedPages(path);
        return cached * 8 < pages ? std::string()
                                  : std::to_string(cached) + " of " + std::to_string(pages) + " pages cached";
    };
    std::string folder;
    if (base) {
        ASSERT_TRUE(fs::is_directory(base)) << "no " << base << ": the case cannot run here";
        std::string pattern = std::string(base) + "/velmo-fh-XXXXXX";
        if (::mkdtemp(pattern.data())) folder = pattern;
    } else {
        folder = newFolder();
    }
    ASSERT_FALSE(folder.empty());
    if (mount) {
        const int status = inChild([&] {
            if (!mountOwn(folder, mount, nullptr)) return kNoNamespace;
            const std::string problem = writeStepsAndCompare(folder, any);
            if (!problem.empty()) std::cerr << mount << ": " << problem << "\n";
            return problem.empty() ? 0 : 1;
        });
        EXPECT_EQ(status, 0) << kNoNamespace << ": the mount was refused";
    } else {
        const bool direct = directWritesPassTheCache(folder);
        std::cout << (base ? base : "the temporary folder") << ": direct writes " << (direct ? "pass" : "do not pass")
                  << " the cache\n";
        EXPECT_EQ(writeStepsAndCompare(folder, direct ? mostlyUncached : any), "");
    }
    fs::remove_all(folder);
}

// On the disk (whose file system takes the bulk past its cache: little of
// the file is left cached) and on tmpfs.
TEST(FileHandle, AReplacementPatchedAndWrittenOnHoldsItsBytesOnEachFileSystem) {
    struct Case {
        const char* name;
        const char* base;  // the folder's parent; null: the temporary folder
    };
    const Case cases[] = {{"disk", nullptr}, {"tmpfs", "/dev/shm"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        replacementHoldsItsBytes(c.base, nullptr);
    }
}

// On ramfs, which refuses direct writes.
TEST(FileHandleOwnMount, AReplacementPatchedAndWrittenOnHoldsItsBytesOnRamfs) {
    if (!ownMountAllowed()) GTEST_SKIP() << "no mount namespace allowed here";
    replacementHoldsItsBytes(nullptr, "ramfs");
}

// The write calls this process has made so far.
long writeCalls() {
    std::ifstream in("/proc/self/io");
    std::string key;
    long value = -1;
    while (in >> key >> value)
        if (key == "syscw:") return value;
    return -1;
}

// A replacement written in pieces of the size, each followed by the start
// of its writeback as the project writer does, holds its bytes; the write
// calls it made are checked. One write a piece (eachAlone), or one a block
// and the last whole pages and the odd bytes.
void piecesHandedOn(const std::string& folder, size_t pieceSize, size_t pieces, bool eachAlone) {
    const std::string target = folder + "/project.vpj2";
    std::string want;
    long calls = 0;
    {
        Platform::os::FileHandle file;
        ASSERT_EQ(file.openReplacement(target), Platform::kOk);
        const long before = writeCalls();
        for (size_t k = 0; k < pieces; ++k) {
            std::string piece(pieceSize, static_cast<char>('a' + k % 26));
            size_t done = 0;
            ASSERT_EQ(file.write(piece.data(), piece.size(), done), Platform::kOk);
            ASSERT_EQ(file.startWriteback(), Platform::kOk);
            want += piece;
        }
        ASSERT_EQ(file.commit(), Platform::kOk);
        calls = writeCalls() - before;
    }
    if (eachAlone)
        EXPECT_EQ(calls, static_cast<long>(pieces));
    else
        EXPECT_LE(calls, static_cast<long>(want.size() / (size_t{1} << 20) + 2));
    std::ifstream in(target, std::ios::binary);
    const std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(got == want) << "read " << got.size() << " of " << want.size() << " bytes";
}

// A replacement written in pieces hands them to the system in as few writes
// as it can without copying more than a plain write: pieces of a quarter MB
// (a project save's runs, ending on no page) each in one write of its own,
// straight from the caller's memory.
TEST(FileHandleWriteCalls, QuarterMegabytePiecesAreEachHandedOnInOneWrite) {
    if (writeCalls() < 0) GTEST_SKIP() << "no count of write calls here";
    const std::string folder = newFolder();
    ASSERT_FALSE(folder.empty());
    piecesHandedOn(folder, 262147, 16, true);
    fs::remove_all(folder);
}

// Small pieces (ending on no page) gathered, their blocks whole, where the
// file system takes whole pages past its cache.
TEST(FileHandleDirectWrites, SmallPiecesAreGatheredIntoWholeBlocks) {
    if (writeCalls() < 0) GTEST_SKIP() << "no count of write calls here";
    const std::string folder = newFolder();
    ASSERT_FALSE(folder.empty());
    if (!directWritesPassTheCache(folder)) {
        fs::remove_all(folder);
        GTEST_SKIP() << "direct writes do not pass the cache of the temporary folder here";
    }
    piecesHandedOn(folder, 40001, 110, false);
    fs::remove_all(folder);
}

// A replacement's write that fails in a child process prepared by prepare:
// reported with the error, the target left as it was.
void failedWriteIsReported(int error, const std::function<bool(const std::string&)>& prepare) {
    const std::string folder = newFolder();
    ASSERT_FALSE(folder.empty());
    const std::string target = folder + "/out.avi";
    const int status = inChild([&] {
        if (!prepare(folder)) return 5;
        std::ofstream(target) << "old";
        Platform::os::FileHandle file;
        if (Platform::failed(file.openReplacement(target))) return 2;
        // A block and a part, the part's whole pages sent past the cache
        // only by the commit: no later write meets the failure instead.
        const std::vector<char> piece((1 << 20) + (640 << 10), 'x');
        size_t done = 0;
        Platform::Result result = file.write(piece.data(), piece.size(), done);
        if (Platform::succeeded(result)) result = file.commit();
        file.close();
        std::ifstream in(target);
        std::string text;
        in >> text;
        if (text != "old") return 3;
        return result == Platform::resultFromSystemError(error) ? 0 : 4;
    });
    EXPECT_EQ(status, 0) << "2: not opened, 3: the target changed, 4: another result, 5: not prepared";
    fs::remove_all(folder);
}

// A write that fails on its way to the disk is reported with its own error:
// past the process's file size limit on the disk, where the bytes go past
// the cache. The target is left as it was.
TEST(FileHandle, AReplacementsWritePastTheFileSizeLimitIsReported) {
    failedWriteIsReported(EFBIG, [](const std::string&) {
        const rlimit limit{size_t{3} << 19, size_t{3} << 19};
        std::signal(SIGXFSZ, SIG_IGN);
        return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    });
}

// The same, out of space on a full tmpfs of the test's own.
TEST(FileHandleOwnMount, AReplacementsWriteOnAFullTmpfsIsReported) {
    if (!ownMountAllowed()) GTEST_SKIP() << "no mount namespace allowed here";
    failedWriteIsReported(ENOSPC, [](const std::string& folder) { return mountOwn(folder, "tmpfs", "size=1m"); });
}

// The pages in use on the file system of the folder.
long usedPages(const std::string& folder) {
    struct statfs where {};
    if (::statfs(folder.c_str(), &where) != 0) return -1;
    return static_cast<long>((where.f_blocks - where.f_bfree) * where.f_bsize / 4096);
}

// On a tmpfs of the test's own, the pages a replacement reserved and the
// file it replaced are given back when they should be: the reserved pages it
// did not write at its commit (or with the file, when it is dropped), and the
// replaced file's once the commit's hold on it goes. The bytes are exactly
// those written, however much was reserved.
TEST(FileHandleOwnMount, AReplacementsReservedPagesAndTheFileItReplacedAreGivenBack) {
    if (!ownMountAllowed()) GTEST_SKIP() << "no mount namespace allowed here";
    constexpr size_t kOld = size_t{1} << 20;  // 256 pages
    constexpr size_t kNew = 300000;           // 74 pages
    struct Case {
        const char* name;
        uint64_t reserved;
        bool committed;
    };
    const Case cases[] = {{"more reserved than written", 2 << 20, true},
                          {"less reserved than written", 100 << 10, true},
                          {"nothing reserved", 0, true},
                          {"dropped unwritten", 2 << 20, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = newFolder();
        ASSERT_FALSE(folder.empty());
        const std::string target = folder + "/project.vpj2";
        const int status = inChild([&] {
            if (!mountOwn(folder, "tmpfs", "size=16m")) return kNoNamespace;
            std::ofstream(target, std::ios::binary) << std::string(kOld, 'o');
            Platform::os::FileHandle file;
            if (Platform::failed(file.openReplacement(target)) || file.replacedSize() != kOld) return 2;
            if (Platform::failed(file.reserve(c.reserved))) return 3;
            const std::string bytes(kNew, 'n');
            size_t done = 0;
            if (Platform::failed(file.write(bytes.data(), bytes.size(), done))) return 2;
            if (!c.committed) {
                file.close();
                return usedPages(folder) == 256 ? 0 : 4;
            }
            {
                Platform::os::ReplacedFile replaced;
                if (Platform::failed(file.commit(&replaced))) return 2;
                if (usedPages(folder) != 256 + 74) return 4;
            }
            if (usedPages(folder) != 74) return 5;
            std::ifstream in(target, std::ios::binary);
            const std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            return got == bytes ? 0 : 6;
        });
        EXPECT_EQ(status, 0) << "2: not written, 3: not reserved, 4: pages kept past the commit or the drop, "
                                "5: the replaced file kept, 6: other bytes, "
                             << kNoNamespace << ": the mount was refused";
        fs::remove_all(folder);
    }
}

}  // namespace
