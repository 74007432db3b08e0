#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/audio/OutputDevice.h"
#include "platform/audio/WaveFormat.h"

// A sound output on a test's own clock, the counter its player reads: it plays
// only when the test lets that clock pass and calls catchUp, exactly as many
// frames as the time passed since it opened holds, so what counts as late
// never depends on how busy the machine is. Keeps everything it played.
class ClockedAudioDevice : public Platform::audio::OutputDevice {
public:
    ClockedAudioDevice(std::function<int64_t()> counter, int64_t frequency)
        : counter_(std::move(counter)), frequency_(frequency) {}

    Platform::Result open(uint32_t& channels, uint32_t& sampleRate, Mix mix) override {
        if (mix_) return Platform::audio::kInvalidCall;
        channels_ = channels != 0 ? channels : 2;
        rate_ = sampleRate != 0 ? sampleRate : 48000;
        channels = channels_;
        sampleRate = rate_;
        mix_ = std::move(mix);
        origin_ = counter_();
        frames_ = 0;
        return Platform::kOk;
    }
    void close() override { mix_ = nullptr; }

    // Plays the frames of the time that passed on the clock since the last call.
    void catchUp() {
        if (!mix_) return;
        const auto due = static_cast<uint64_t>((counter_() - origin_) * static_cast<int64_t>(rate_) / frequency_);
        if (due <= frames_) return;
        std::vector<float> block((due - frames_) * channels_, 0.0f);
        mix_(block.data(), static_cast<uint32_t>(due - frames_));
        played_.insert(played_.end(), block.begin(), block.end());
        frames_ = due;
    }

    // Everything played, silence included (interleaved, at the opened rate).
    const std::vector<float>& played() const { return played_; }
    // What was played without the silence before and after it.
    std::vector<float> sound() const {
        size_t first = 0;
        while (first < played_.size() && played_[first] == 0.0f) ++first;
        size_t last = played_.size();
        while (last > first && played_[last - 1] == 0.0f) --last;
        first -= first % channels_;
        last += (channels_ - last % channels_) % channels_;
        return std::vector<float>(played_.begin() + static_cast<long>(first), played_.begin() + static_cast<long>(last));
    }

private:
    std::function<int64_t()> counter_;
    int64_t frequency_;
    Mix mix_;
    uint32_t channels_ = 2;
    uint32_t rate_ = 48000;
    int64_t origin_ = 0;
    uint64_t frames_ = 0;  // played since it opened
    std::vector<float> played_;
};
