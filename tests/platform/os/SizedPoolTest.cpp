#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "platform/os/SizedPool.h"

namespace os = Platform::os;

namespace {

// An item that counts how many of its kind are alive.
struct Counted {
    explicit Counted(int* alive) : alive(alive) { ++*alive; }
    ~Counted() { --*alive; }
    int* alive;
};

os::SizedPool::Key key(uint32_t width, uint32_t height, int64_t format = 1, uint64_t kind = 0) {
    return {width, height, format, kind};
}

TEST(SizedPool, GivesBackOnlyWhatMatchesSizeFormatAndKind) {
    int alive = 0;
    os::SizedPool pool(1000);
    auto item = std::make_unique<Counted>(&alive);
    Counted* given = item.get();
    pool.give(key(10, 10), std::move(item));
    struct Case {
        os::SizedPool::Key key;
    } misses[] = {{key(10, 11)}, {key(11, 10)}, {key(10, 10, 2)}, {key(10, 10, 1, 7)}};
    for (const Case& miss : misses) EXPECT_EQ(pool.take<Counted>(miss.key), nullptr);
    EXPECT_EQ(pool.made(), 4u);
    std::unique_ptr<Counted> back = pool.take<Counted>(key(10, 10));
    EXPECT_EQ(back.get(), given);
    EXPECT_EQ(pool.take<Counted>(key(10, 10)), nullptr);  // taken once only
    EXPECT_EQ(pool.spareCount(), 0u);
    back.reset();
    EXPECT_EQ(alive, 0);
}

TEST(SizedPool, CapDropsTheLeastRecentlyGivenAndTooLargeOnes) {
    int alive = 0;
    os::SizedPool pool(300);
    std::vector<Counted*> given;
    for (uint32_t i = 0; i < 3; ++i) {
        auto item = std::make_unique<Counted>(&alive);
        given.push_back(item.get());
        pool.give(key(10, 10, i), std::move(item));
    }
    EXPECT_EQ(pool.sparePixels(), 300u);
    // The fourth pushes out the first given.
    pool.give(key(10, 10, 3), std::make_unique<Counted>(&alive));
    EXPECT_EQ(alive, 3);
    EXPECT_EQ(pool.take<Counted>(key(10, 10, 0)), nullptr);
    EXPECT_EQ(pool.take<Counted>(key(10, 10, 1)).get(), given[1]);
    // One larger than the whole cap is not kept, and pushes out nothing.
    pool.give(key(20, 20), std::make_unique<Counted>(&alive));
    EXPECT_EQ(alive, 2);
    EXPECT_EQ(pool.spareCount(), 2u);
    // A lower cap drops the older ones now.
    pool.setCap(100);
    EXPECT_EQ(alive, 1);
    EXPECT_NE(pool.take<Counted>(key(10, 10, 3)), nullptr);
    EXPECT_EQ(pool.sparePixels(), 0u);
}

TEST(SizedPool, LentItemsComeBackWhenTheLastHolderDropsThem) {
    int alive = 0;
    auto pool = std::make_unique<os::SizedPool>(1000);
    const auto make = [&] { return std::make_unique<Counted>(&alive); };
    std::shared_ptr<Counted> first = pool->lend<Counted>(key(10, 10), make);
    Counted* raw = first.get();
    std::shared_ptr<Counted> copy = first;
    first.reset();
    EXPECT_EQ(pool->spareCount(), 0u);  // still held
    copy.reset();
    EXPECT_EQ(pool->spareCount(), 1u);
    // The next frame's take is the same item; nothing new is made.
    std::shared_ptr<Counted> again = pool->lend<Counted>(key(10, 10), make);
    EXPECT_EQ(again.get(), raw);
    EXPECT_EQ(pool->made(), 1u);
    EXPECT_EQ(alive, 1);
    // Dropped after the pool has gone: deleted, not given back.
    pool.reset();
    again.reset();
    EXPECT_EQ(alive, 0);
}

TEST(SizedPool, ThreadsTakeAndGiveWithoutLosingItems) {
    int alive = 0;
    std::mutex aliveMutex;  // Counted's count is not atomic: made and deleted under this
    os::SizedPool pool(4 * 100);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                std::shared_ptr<Counted> item = pool.lend<Counted>(key(10, 10), [&] {
                    const std::lock_guard guard(aliveMutex);
                    return std::make_unique<Counted>(&alive);
                });
                const std::lock_guard guard(aliveMutex);
                item.reset();
            }
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_LE(pool.made(), 4u);
    EXPECT_EQ(pool.spareCount(), pool.made());
}

}  // namespace
