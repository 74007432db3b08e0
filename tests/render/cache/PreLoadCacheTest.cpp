/*
 * Exercises a store of shared values keyed by path and frame, with threads, byte budgets and
 * failing loads. Values enter through complete, called either by a loader passed to get, getWithin
 * or preload, or by an outside producer asked through request. Until the answer comes the key is
 * pending, and a reader waits for it instead of loading again. Gates built from promises hold a
 * load at a chosen point, so the checks do not hang on thread timing.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "render/cache/CacheKey.h"
#include "render/cache/PreLoadCache.h"

namespace {

using Key = Cache::ImageCacheKey;
using Store = System::PreLoadCache<Key, std::string, Cache::CacheKeyHash>;

// A loader that completes its key with a value of one byte and counts its runs.
struct CountingLoader {
    Store& store;
    std::atomic<int> runs{0};
    Store::Loader operator()(const Key& key) {
        // The lambda keeps a pointer to this object and its own copy of the key, so the object
        // must outlive the loads it makes.
        return [this, key] {
            ++runs;
            // The size given is 1 whatever the length of the text, so a budget counts entries
            // here: Store(2) has room for two values.
            store.complete(key,
                           std::make_shared<std::string>(std::to_string(key.path.size()) + ":" +
                                                         std::to_string(key.frame)),
                           1);
        };
    }
};

TEST(PreLoadCacheTest, TwoReadersOfOneAbsentKeyShareOneLoad) {
    Store store(100);
    std::promise<void> started, release;
    std::shared_future<void> gate = release.get_future().share();
    std::atomic<int> runs{0};
    const Key key{L"movie.mp4", 3};
    auto loader = [&] {
        if (runs++ == 0) started.set_value();
        gate.wait();
        store.complete(key, std::make_shared<std::string>("frame"), 1);
    };
    auto first = std::async(std::launch::async, [&] { return store.get(key, loader); });
    started.get_future().wait();  // the load runs and the key is pending
    EXPECT_TRUE(store.isPending(key));
    // This reader may arrive before or after the gate opens. It then waits for the pending load or
    // finds the value cached, and both ways end in one run.
    auto second = std::async(std::launch::async, [&] { return store.get(key, loader); });
    release.set_value();
    const auto a = first.get(), b = second.get();
    ASSERT_TRUE(a);
    // Compares the shared pointers, not the texts: both readers must hold the same object.
    EXPECT_EQ(a, b);
    EXPECT_EQ(runs, 1);
}

TEST(PreLoadCacheTest, BudgetOfZeroHandsOverEveryValueAndKeepsNone) {
    Store store(0);
    CountingLoader load{store};
    const Key key{L"a.png", 0};
    for (int i = 0; i < 2; ++i) {
        // A value of size 1 cannot stay in a budget of 0, so it is dropped once the reader has it
        // and the second round must load again.
        const auto value = store.get(key, load(key));
        ASSERT_TRUE(value);
        EXPECT_EQ(*value, "5:0");
    }
    EXPECT_EQ(load.runs, 2);
    EXPECT_FALSE(store.isCached(key));
    EXPECT_EQ(store.byteTotal(), 0u);
}

TEST(PreLoadCacheTest, TheEndOfALoadNeverReleasesTheNextRequestOfItsKey) {
    Store store(0);  // the value is evicted as soon as it is handed over
    const Key key{L"clip.mp4", 8};
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    int runs = 0;
    auto loader = [&] {
        const bool first = runs++ == 0;
        store.complete(key, std::make_shared<std::string>("frame"), 1);
        if (first) gate.wait();  // the first load has delivered but not yet ended
    };
    // complete hands the value to this get while the loader still sits at the gate, so the call
    // returns before its load has ended.
    ASSERT_TRUE(store.get(key, loader));
    auto second = std::async(std::launch::async, [&] { return store.get(key, loader); });
    while (!store.isPending(key)) std::this_thread::yield();  // the second request waits for its own load
    // The first load ends only now, with a second request of the same key open. If that end
    // released whatever is pending under the key, second would come back empty.
    release.set_value();
    EXPECT_TRUE(second.get());
    EXPECT_EQ(runs, 2);
}

TEST(PreLoadCacheTest, OnlyGetRefreshesRecency) {
    struct Case {
        const char* name;
        bool touchWithGet;  // else with preload
        bool firstKept;
    };
    const Case cases[] = {{"preload", false, false}, {"get", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Store store(2);
        CountingLoader load{store};
        const Key a{L"f", 0}, b{L"f", 1}, next{L"f", 2};
        store.get(a, load(a));
        store.get(b, load(b));
        if (c.touchWithGet)
            store.get(a, load(a));
        else
            store.preload(a, load(a));
        // Storing next makes three entries for a budget of two, so the least recent goes. After
        // get the order is b, a and b is dropped; after preload it is still a, b and a is dropped.
        store.get(next, load(next));  // one entry over the budget
        EXPECT_EQ(store.isCached(a), c.firstKept);
        EXPECT_EQ(store.isCached(b), !c.firstKept);
        EXPECT_EQ(load.runs, 3);  // a cached key is never loaded again
    }
}

TEST(PreLoadCacheTest, ReadWithoutLoaderLeavesNoKeyPending) {
    Store store(10);
    const Key key{L"*1", 4};
    // Nobody would ever complete a key marked pending by a read without a loader, and later
    // readers would wait on it for good.
    EXPECT_FALSE(store.get(key, nullptr));
    EXPECT_FALSE(store.isPending(key));
    // A producer completing it later still caches it for the next reader.
    store.complete(key, std::make_shared<std::string>("scene"), 1);
    ASSERT_TRUE(store.get(key, nullptr));
}

TEST(PreLoadCacheTest, RequestAsksTheProducerOnceAndReadersWaitForItsAnswer) {
    struct Case {
        const char* name;
        bool produces;
    };
    for (const Case c : {Case{"completed", true}, Case{"abandoned", false}}) {
        SCOPED_TRACE(c.name);
        Store store(10);
        const Key key{L"*2", 0};
        std::vector<Key> asked;
        EXPECT_FALSE(store.request(key, [&](const Key& k) { asked.push_back(k); }));
        EXPECT_TRUE(store.isPending(key));
        // With no loader the reader depends on the producer's answer. Should it start only after
        // that answer, it finds the cached value or nothing, so the check below holds in either
        // order.
        auto reader = std::async(std::launch::async, [&] { return store.get(key, nullptr); });
        if (c.produces)
            store.complete(key, std::make_shared<std::string>("drawn"), 1);
        else
            store.abandon(key);
        EXPECT_EQ(reader.get() != nullptr, c.produces);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_FALSE(store.isPending(key));
        // Asked again once nothing is cached.
        store.request(key, [&](const Key& k) { asked.push_back(k); });
        // A completed key is cached and the producer is left alone; an abandoned one is asked for
        // a second time.
        EXPECT_EQ(asked.size(), c.produces ? 1u : 2u);
    }
}

TEST(PreLoadCacheTest, ProducerThatThrowsReleasesTheKey) {
    Store store(10);
    const Key key{L"*3", 0};
    // The exception stays inside request, which has to release the key it had just marked pending.
    store.request(key, [](const Key&) { throw std::runtime_error("no render"); });
    EXPECT_FALSE(store.isPending(key));
}

TEST(PreLoadCacheTest, LoaderThatThrowsOrFindsNothingLetsTheNextRequestTryAgain) {
    Store store(10);
    int runs = 0;
    const Key key{L"broken.mp4", 1};
    EXPECT_FALSE(store.get(key, [&] {
        ++runs;
        throw std::runtime_error("decoder");
    }));
    // A loader that returns without calling complete counts as having found nothing. Its run also
    // shows that the earlier exception was not remembered against the key.
    EXPECT_FALSE(store.get(key, [&] { ++runs; }));
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(store.isPending(key));
}

TEST(PreLoadCacheTest, StopReleasesWaitersWithNothing) {
    Store store(10);
    const Key key{L"*4", 0};
    store.request(key, [](const Key&) {});  // a producer that never answers
    auto reader = std::async(std::launch::async, [&] { return store.get(key, nullptr); });
    store.stop();
    EXPECT_FALSE(reader.get());
    EXPECT_FALSE(store.isPending(key));
}

// A load stuck for good (its loader held at a gate) does not hold a bounded
// reader: the wait ends at its limit with the key still pending, and release
// sends every reader away empty at once without waiting for the load, which
// still stores its value when it ends.
TEST(PreLoadCacheTest, ABoundedReadEndsAtItsLimitAndReleaseEndsEveryWaitWithoutTheLoad) {
    Store store(10);
    const Key key{L"movie.vraw", 1}, cached{L"movie.vraw", 0};
    store.complete(cached, std::make_shared<std::string>("kept"), 1);
    std::promise<void> started, open;
    std::shared_future<void> gate = open.get_future().share();
    auto loader = [&] {
        started.set_value();
        gate.wait();
        store.complete(key, std::make_shared<std::string>("late"), 1);
    };
    bool expired = false;
    // A cached value is returned even with a limit of 0, and the loader does not run: a run here
    // would use up the started promise.
    EXPECT_EQ(*store.getWithin(cached, loader, 0, expired), "kept");
    EXPECT_FALSE(expired);
    EXPECT_FALSE(store.getWithin(key, loader, 1, expired));
    EXPECT_TRUE(expired);
    // The bounded read may expire before the loader has begun, so this waits until the load is
    // really at its gate.
    started.get_future().wait();
    EXPECT_TRUE(store.isPending(key));
    auto reader = std::async(std::launch::async, [&] {
        // Starts as true so that the false expected below must have been written by getWithin.
        bool readerExpired = true;
        auto value = store.getWithin(key, nullptr, UINT32_MAX, readerExpired);
        return std::make_pair(value, readerExpired);
    });
    store.release();
    const auto [value, readerExpired] = reader.get();
    EXPECT_FALSE(value);
    EXPECT_FALSE(readerExpired);
    EXPECT_FALSE(store.isPending(key));
    EXPECT_FALSE(store.isCached(cached));
    EXPECT_FALSE(store.idle());  // the load is still held
    open.set_value();
    // The gate has to be open before this call, or it would wait forever. It also ends the
    // loader's use of the locals it captured by reference.
    store.clear();  // waits for the load
    EXPECT_TRUE(store.idle());
}

TEST(PreLoadCacheTest, RemoveIfDropsCachedEntriesOfAPathAndLeavesPendingOnes) {
    Store store(100);
    for (const Key& k : {Key{L"*1", 0}, Key{L"*1", 1}, Key{L"*12", 0}, Key{L"clip.mp4", 0}})
        store.complete(k, std::make_shared<std::string>("v"), 1);
    const Key pending{L"*1", 5};
    store.request(pending, [](const Key&) {});
    store.removeIf([](const Key& k) { return k.path == L"*1"; });
    EXPECT_FALSE(store.isCached(Key{L"*1", 0}));
    EXPECT_FALSE(store.isCached(Key{L"*1", 1}));
    EXPECT_TRUE(store.isCached(Key{L"*12", 0}));
    EXPECT_TRUE(store.isCached(Key{L"clip.mp4", 0}));
    EXPECT_TRUE(store.isPending(pending));
    store.complete(pending, std::make_shared<std::string>("fresh"), 1);
    EXPECT_TRUE(store.isCached(pending));
    // Four stored, two removed and one completed afterwards leave three entries of size 1.
    EXPECT_EQ(store.byteTotal(), 3u);
}

TEST(PreLoadCacheTest, ClearRunsQueuedLoadsThenEmptiesTheStore) {
    Store store(100);
    CountingLoader load{store};
    for (int i = 0; i < 12; ++i) store.preload(Key{L"f", i}, load(Key{L"f", i}));  // past the queue bound of 8
    store.clear();
    EXPECT_EQ(load.runs, 12);
    // Twelve entries of size 1 fit the budget of 100, so the zero comes from clear and not from
    // eviction.
    EXPECT_EQ(store.byteTotal(), 0u);
    EXPECT_FALSE(store.isCached(Key{L"f", 11}));
}

TEST(PreLoadCacheTest, KeysHashAsFnv1aOverIndexAndUtf16Path) {
    struct Case {
        std::wstring path;
        int64_t index;
        uint64_t pathHash, indexHash;
    };
    const Case cases[] = {
        {L"", 0, 0xcbf29ce484222325ull, 0xa8c7f832281a39c5ull},
        {L"a", -1, 0x089be207b544f1e4ull, 0x8cf51a8bfca3883dull},
        {L"\U0001F600", 0, 0xf39a100fb654058aull, 0xa8c7f832281a39c5ull},  // a surrogate pair
    };
    for (const Case& c : cases) {
        // The path is hashed by UTF-16 units, so the result must not depend on the width of
        // wchar_t, which may hold the last path in one element.
        EXPECT_EQ(Cache::CacheKeyHash::hashPath(c.path), c.pathHash);
        EXPECT_EQ(Cache::CacheKeyHash::hashIndex(c.index), c.indexHash);
    }
    EXPECT_EQ(Cache::CacheKeyHash{}(Cache::ImageCacheKey{L"a", -1}), 0x089be207b544f1e4ull ^ 0x8cf51a8bfca3883dull);
}

}  // namespace
