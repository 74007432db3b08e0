/*
 * Runs a job's numbered bands side by side, band 0 on the calling thread and band k on helper k -
 * 1, with one promise per helper band to carry its end or its exception back to run.
 */
#include "media/gpu/FramePackers.h"

#include <algorithm>
#include <exception>
#include <future>
#include <thread>

#include "core/WorkerThread.h"

namespace Media {

// hardware_concurrency may return 0 when the count is unknown, which the clamp turns into 1 band;
// 6 gives 3 and 16 gives 4.
uint32_t FramePackers::bandCount() { return std::clamp(std::thread::hardware_concurrency() / 2, 1u, 4u); }

FramePackers::FramePackers(uint32_t bands) {
    for (uint32_t i = 1; i < std::max(bands, 1u); ++i)
        helpers_.push_back(std::make_unique<Worker::WorkerThread>("FramePackerBand"));
}

FramePackers::~FramePackers() = default;

void FramePackers::run(const std::function<void(uint32_t)>& band) {
    std::vector<std::future<void>> done;
    done.reserve(helpers_.size());
    for (size_t i = 0; i < helpers_.size(); ++i) {
        // Shared between run and the task: a promise cannot be copied, and it has to outlive its
        // own set_value even if run has already returned.
        auto gate = std::make_shared<std::promise<void>>();
        done.push_back(gate->get_future());
        const auto k = static_cast<uint32_t>(i + 1);
        helpers_[i]->addTask(0, [gate, &band, k] {
            try {
                band(k);
                gate->set_value();
            } catch (...) {
                gate->set_exception(std::current_exception());
            }
        });
    }
    // Every band has run before this returns, even when one failed: the helpers use `band`.
    std::exception_ptr failure;
    try {
        band(0);
    } catch (...) {
        failure = std::current_exception();
    }
    // Waits in band order, so when several bands fail, the failure of the lowest band is thrown,
    // not the earliest in time.
    for (std::future<void>& d : done) {
        try {
            d.get();
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    }
    if (failure) std::rethrow_exception(failure);
}

}  // namespace Media
