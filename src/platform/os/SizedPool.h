#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

// Spare images (GPU textures, staging memory, CPU frames, bitmaps) kept for
// the next frames instead of made anew: a frame that draws what the last one
// drew takes the same ones back. Spares are found by size and format; the
// pixels of all spares together stay under a cap, and giving one back past it
// drops the spares used least recently. Every thread may take and give.
namespace Platform::os {

class SizedPool {
public:
    // What a spare must match to be taken.
    struct Key {
        uint32_t width = 0;
        uint32_t height = 0;
        int64_t format = 0;
        // Whatever else tells items of one size and format apart (the uses a
        // texture is made for, a row pitch); 0 where nothing does.
        uint64_t kind = 0;
        bool operator==(const Key&) const = default;
        uint64_t pixels() const { return uint64_t(width) * height; }
    };

    // `pixelCap`: the most pixels the spares hold together; 0 keeps none.
    explicit SizedPool(uint64_t pixelCap);
    ~SizedPool();
    SizedPool(const SizedPool&) = delete;
    SizedPool& operator=(const SizedPool&) = delete;

    // The spare of the key given back last, or null (counted as one made:
    // the caller makes it). The pool serves items of the one type T.
    template <class T>
    std::unique_ptr<T> take(const Key& key) {
        return std::unique_ptr<T>(static_cast<T*>(takeSpare(key).release()));
    }
    // Keeps the item as a spare of the key (null is ignored); one larger than
    // the cap is dropped at once.
    template <class T>
    void give(const Key& key, std::unique_ptr<T> item) {
        if (item) giveSpare(key, Spare(item.release(), &destroy<T>));
    }
    // A spare of the key or, when there is none, make()'s (a std::unique_ptr<T>),
    // handed out so that it comes back as a spare of the key when its last
    // holder drops it; after the pool has gone it is simply deleted.
    template <class T, class Make>
    std::shared_ptr<T> lend(const Key& key, Make&& make) {
        std::unique_ptr<T> item = take<T>(key);
        if (!item) item = std::forward<Make>(make)();
        return lendItem(key, std::move(item));
    }
    // The same for an item already made (null gives null).
    template <class T>
    std::shared_ptr<T> lendItem(const Key& key, std::unique_ptr<T> item) {
        return lendItem(key, std::move(item), [](const T&) { return true; });
    }
    // The same where `fits(item)` tells, when it comes back, whether it still
    // is what the key says (a holder may have reshaped it); one that is not is
    // deleted.
    template <class T, class Fits>
    std::shared_ptr<T> lendItem(const Key& key, std::unique_ptr<T> item, Fits fits) {
        if (!item) return nullptr;
        return std::shared_ptr<T>(item.release(),
                                  [shelf = std::weak_ptr<Shelf>(shelf_), key, fits = std::move(fits)](T* dropped) {
                                      std::unique_ptr<T> back(dropped);
                                      const std::shared_ptr<Shelf> owner = shelf.lock();
                                      if (owner && fits(*back)) giveTo(*owner, key, Spare(back.release(), &destroy<T>));
                                  });
    }

    // Drops the spares past the new cap, least recently used first.
    void setCap(uint64_t pixelCap);
    uint64_t cap() const;
    // Drops every spare.
    void clear();

    // Takes that found no spare since the pool was made.
    size_t made() const;
    size_t spareCount() const;
    uint64_t sparePixels() const;

private:
    using Spare = std::unique_ptr<void, void (*)(void*)>;
    struct Shelf;

    template <class T>
    static void destroy(void* item) {
        delete static_cast<T*>(item);
    }
    Spare takeSpare(const Key& key);
    void giveSpare(const Key& key, Spare item);
    static void giveTo(Shelf& shelf, const Key& key, Spare item);

    // Shared with the lent items' deleters, which find it gone once the pool is.
    std::shared_ptr<Shelf> shelf_;
};

}  // namespace Platform::os
