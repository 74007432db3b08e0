#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Worker {
class WorkerThread;
}

// A few threads that pack the bands of a frame beside the thread that asks: a
// frame read back from the GPU is made into bitmap rows by all of them at once,
// each band's bytes touched once, by one thread. Made once with the render
// buffer that reads back and kept by its read-backs while they live.
namespace Media {

class FramePackers {
public:
    // Bands a frame is cut into: half the cores, 1 to 4.
    static uint32_t bandCount();

    explicit FramePackers(uint32_t bands = bandCount());
    ~FramePackers();
    FramePackers(const FramePackers&) = delete;
    FramePackers& operator=(const FramePackers&) = delete;

    uint32_t bands() const { return static_cast<uint32_t>(helpers_.size()) + 1; }
    // Runs band(0) .. band(bands() - 1), band 0 on the calling thread and each other on a helper;
    // returns once all have run, rethrowing the first failure. Callers on several threads share
    // the helpers, each waiting for its own bands.
    void run(const std::function<void(uint32_t)>& band);

private:
    std::vector<std::unique_ptr<Worker::WorkerThread>> helpers_;
};

}  // namespace Media
