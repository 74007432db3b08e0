#include "platform/os/ThreadParking.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace {

// Runs in this program's own code for good.
[[noreturn]] void spinForGood(std::promise<Platform::os::ThreadHandle> started) {
    started.set_value(Platform::os::currentThreadHandle());
    for (;;) asm volatile("" ::: "memory");
}

// However many threads are given up in a run, each is parked where it
// spins, taking no processor time from then on.
TEST(ThreadParking, EveryThreadGivenUpIsParked) {
    const std::vector<Platform::os::CodeRange> code{
        Platform::os::codeRangeOf(reinterpret_cast<const void*>(&spinForGood))};
    ASSERT_GT(code[0].end, code[0].begin);
    std::vector<Platform::os::ThreadHandle> threads;
    for (int i = 0; i < 40; ++i) {
        std::promise<Platform::os::ThreadHandle> started;
        std::future<Platform::os::ThreadHandle> handle = started.get_future();
        std::thread(spinForGood, std::move(started)).detach();  // never ends
        threads.push_back(handle.get());
        Platform::os::parkThread(threads.back(), code, nullptr);
    }
    for (size_t i = 0; i < threads.size(); ++i) {
        SCOPED_TRACE(i);
        bool parked = false;
        for (int step = 0; step < 3000 && !parked; ++step) {
            parked = Platform::os::threadParked(threads[i]);
            if (!parked) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_TRUE(parked) << "the thread runs on";
    }
}

}  // namespace
