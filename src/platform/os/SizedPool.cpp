/*
 * Keeps given-back items in one locked list and hands them out again by exact key. takeSpare
 * removes a match or counts a miss; giveTo appends and trims, and both giveSpare and the deleters
 * of lent items go through it. Items leave the list under the lock but are destroyed outside it.
 */
#include "platform/os/SizedPool.h"

#include <list>
#include <vector>

#include "platform/os/ThreadSafety.h"

namespace Platform::os {

// Held by shared pointer so that a lent item's deleter can test through a weak one whether the
// pool still exists. pixels must equal the sum over spares after every change.
struct SizedPool::Shelf {
    struct Entry {
        Key key;
        Spare item;
    };
    explicit Shelf(uint64_t pixelCap) : cap(pixelCap) {}

    // Moves the spares past the cap, least recently given first, into `out`.
    void trim(std::vector<Spare>& out) REQUIRES(mutex) {
        // With a cap of 100 and spares of 60 and 30, adding 30 makes 120; the 60 goes and 60
        // remain.
        while (pixels > cap && !spares.empty()) {
            pixels -= spares.front().key.pixels();
            out.push_back(std::move(spares.front().item));
            spares.pop_front();
        }
    }

    mutable Mutex mutex;
    std::list<Entry> spares GUARDED_BY(mutex);  // least recently given first
    uint64_t pixels GUARDED_BY(mutex) = 0;
    uint64_t cap GUARDED_BY(mutex);
    size_t made GUARDED_BY(mutex) = 0;
};

SizedPool::SizedPool(uint64_t pixelCap) : shelf_(std::make_shared<Shelf>(pixelCap)) {}

SizedPool::~SizedPool() = default;

SizedPool::Spare SizedPool::takeSpare(const Key& key) {
    Shelf& shelf = *shelf_;
    MutexLock lock(shelf.mutex);
    // Searches from the back, so the match given last wins.
    for (auto it = shelf.spares.end(); it != shelf.spares.begin();) {
        --it;
        if (it->key == key) {
            Spare item = std::move(it->item);
            shelf.pixels -= key.pixels();
            shelf.spares.erase(it);
            return item;
        }
    }
    ++shelf.made;
    return Spare(nullptr, nullptr);
}

void SizedPool::giveSpare(const Key& key, Spare item) { giveTo(*shelf_, key, std::move(item)); }

void SizedPool::giveTo(Shelf& shelf, const Key& key, Spare item) {
    // What falls out is deleted after the lock is let go: a texture's release
    // may wait on the device.
    std::vector<Spare> dropped;
    MutexLock lock(shelf.mutex);
    // Without this check an oversized item would push out all the other spares before falling out
    // itself.
    if (key.pixels() > shelf.cap) {
        lock.unlock();
        return;  // `item` goes with this scope
    }
    shelf.spares.push_back(Shelf::Entry{key, std::move(item)});
    shelf.pixels += key.pixels();
    shelf.trim(dropped);
    lock.unlock();
}

void SizedPool::setCap(uint64_t pixelCap) {
    std::vector<Spare> dropped;
    MutexLock lock(shelf_->mutex);
    shelf_->cap = pixelCap;
    shelf_->trim(dropped);
    lock.unlock();
}

uint64_t SizedPool::cap() const {
    MutexLock lock(shelf_->mutex);
    return shelf_->cap;
}

void SizedPool::clear() {
    // Declared before the lock, so the items outlive it even if the scope is left early.
    std::list<Shelf::Entry> dropped;
    MutexLock lock(shelf_->mutex);
    dropped.swap(shelf_->spares);
    shelf_->pixels = 0;
    lock.unlock();
}

size_t SizedPool::made() const {
    MutexLock lock(shelf_->mutex);
    return shelf_->made;
}

size_t SizedPool::spareCount() const {
    MutexLock lock(shelf_->mutex);
    return shelf_->spares.size();
}

uint64_t SizedPool::sparePixels() const {
    MutexLock lock(shelf_->mutex);
    return shelf_->pixels;
}

}  // namespace Platform::os
