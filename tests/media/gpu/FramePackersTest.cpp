#include "media/gpu/FramePackers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Two callers share the helpers: each gets every one of its own bands run
// once, none of the other's, and returns only after all of them ran.
TEST(FramePackersTest, EachCallerRunsEveryBandOnceAndReturnsAfterAll) {
    Media::FramePackers packers(4);
    ASSERT_EQ(4u, packers.bands());
    constexpr int kRounds = 200;
    std::vector<std::atomic<int>> counts(8);
    const auto caller = [&](uint32_t offset) {
        for (int round = 0; round < kRounds; ++round) {
            packers.run([&](uint32_t band) { counts[offset + band].fetch_add(1); });
            for (uint32_t band = 0; band < 4; ++band) ASSERT_EQ(round + 1, counts[offset + band].load());
        }
    };
    std::thread other(caller, 4);
    caller(0);
    other.join();

    Media::FramePackers alone(1);
    int ran = 0;
    alone.run([&](uint32_t band) { ran += band == 0; });
    EXPECT_EQ(1, ran);
}

// A band that fails on a helper: the others still run, and the caller gets the failure.
TEST(FramePackersTest, AFailedBandIsRethrownOnceEveryBandRan) {
    Media::FramePackers packers(3);
    std::atomic<int> ran{0};
    EXPECT_THROW(packers.run([&](uint32_t band) {
        ran.fetch_add(1);
        if (band == 2) throw std::runtime_error("band failed");
    }),
                 std::runtime_error);
    EXPECT_EQ(3, ran.load());
    packers.run([&](uint32_t) { ran.fetch_add(1); });  // still serves
    EXPECT_EQ(6, ran.load());
}

}  // namespace
