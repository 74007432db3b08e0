#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/os/AlignedMemory.h"
#include "platform/os/Result.h"

// One open file. Calls that fail return a failure result and leave the
// system error in lastError().
namespace Platform::os {

enum class FileMode : int32_t {
    read = 0,         // existing file, read only
    write = 1,        // create or truncate, write only
    writeShared = 2,  // as write; others may read meanwhile (Linux never locks them out)
    openAlways = 3,   // open or create without truncating, write only
};

// The file a replacement's commit put out of its place, held open: the file
// system gives back its storage only once this is closed (destroyed), which
// takes it about as long as writing the file did. A caller that need not
// wait for that closes it on another thread.
class ReplacedFile {
public:
    ReplacedFile() = default;
    ~ReplacedFile();
    ReplacedFile(ReplacedFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    ReplacedFile& operator=(ReplacedFile&& other) noexcept;
    ReplacedFile(const ReplacedFile&) = delete;
    ReplacedFile& operator=(const ReplacedFile&) = delete;

private:
    friend class FileHandle;
    int fd_ = -1;
};

class FileHandle {
public:
    FileHandle() = default;
    ~FileHandle() { close(); }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    // Closes any open file first. The path is UTF-8.
    Result open(const std::string& path, FileMode mode);
    // Opens a new temporary file in the folder of path; commit() puts it in
    // place of path in one step, close() without commit() deletes it, so the
    // file at path is never seen half-written. The temporary has no name
    // until commit where the file system allows, so a killed process leaves
    // nothing; else it is named "<path>.~" and six characters, and such files
    // a killed writer left are deleted by the next replacement of path. A path that names a named pipe
    // or a device is opened for writing in place instead (isReplacement() false).
    Result openReplacement(const std::string& path);
    // With replaced, the file the commit puts out of place (if any) is held
    // there, and its storage is given back when that is destroyed rather
    // than by the commit.
    Result commit(ReplacedFile* replaced = nullptr);
    void close();
    bool isOpen() const { return fd_ >= 0; }
    bool isReplacement() const { return unnamed_ || !temporary_.empty(); }
    // The size of the file an open replacement is to take the place of; 0
    // where there is none.
    uint64_t replacedSize() const { return replacedSize_; }
    // Where the file system keeps its files in memory, a replacement takes
    // the pages for its first size bytes now: each write then copies into a
    // page already taken, where it would take the page itself (about half of
    // such a write's time). The pages it does not write are given back at
    // commit. Elsewhere nothing is done: a disk's blocks are taken as the
    // writes reach it. Meant to run on another thread while the caller makes
    // the bytes: it touches nothing the other calls change, and the commit,
    // close or reopening must wait until it has returned. Only advice: a
    // failure leaves the writes to take the pages.
    Result reserve(uint64_t size);

    // Reads until count bytes or the end of the file; done says how many.
    Result read(void* buffer, size_t count, size_t& done);
    // Writes until count bytes or a failure; done says how many. A
    // replacement gathers its writes in memory and hands them to the system
    // in large blocks (nobody sees the file before commit): a failure of such
    // a block is returned by the write, seek, sync or commit that sends it.
    // Its whole aligned pages go to the disk past the system's cache of the
    // file where the file system allows (no copy into the cache, no reclaim of
    // it); the rest, and all of it where the file system refuses, is cached.
    Result write(const void* buffer, size_t count, size_t& done);
    // Absolute position from the start of the file.
    Result seek(int64_t position);
    Result size(int64_t& out) const;
    // Flushes the file's data to the disk.
    Result sync();
    // Sends what was written so far to the system and starts writing it to
    // the disk without waiting, so that a later sync or commit waits for
    // less. Only the sending can fail here. A replacement that writes past
    // the cache sends its blocks as they fill, whole, and keeps the rest
    // gathered.
    Result startWriteback();

private:
    // Sends the gathered bytes of a replacement to the system.
    Result flush();
    // Writes the bytes at position_ through the system's cache and starts the
    // writeback of the steps they complete.
    Result writeCached(const char* bytes, size_t count, size_t& done);
    // Writes whole aligned pages at position_ past the cache; where the file
    // system refuses, they and all later bytes of the file go through the cache.
    Result writeDirect(const char* bytes, size_t count, size_t& done);
    // Turns the direct writing of the file on or off; false where refused.
    bool setDirect(bool on);
    // The first gathered byte: at the offset position_ has in its page.
    char* gathered() const;

    int fd_ = -1;
    std::string target_;  // set while a replacement is open
    std::string temporary_;  // the named temporary, or the name an unnamed one takes at commit
    bool unnamed_ = false;    // written without a name (O_TMPFILE) until commit
    bool directOn_ = false;   // the file is open for direct writes at the moment
    bool directRefused_ = false;  // the file system refused direct writes of this file
    struct BlockFree {
        void operator()(char* block) const { alignedFree(block); }
    };
    // A replacement's bytes not yet written, which follow position_ (the
    // system's position of the file), in a page-aligned block allocated at
    // the first write.
    std::unique_ptr<char, BlockFree> block_;
    uint64_t replacedSize_ = 0;
    uint64_t reserved_ = 0;  // the bytes reserve() took pages for
    size_t pendingSize_ = 0;
    int64_t position_ = 0;
};

}  // namespace Platform::os
