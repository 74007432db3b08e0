#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>

namespace System {

// A time measured again and again on a machine that may be busy with other
// work: now and then one takes many times what those around it take (its
// thread not run for a while). The measure kept is the middle one of the
// last N taken (of an even count, the lesser of the two in the middle), so
// that such a one is never taken for what the next ones will take.
template <size_t N>
class MiddleMeasure {
public:
    // Takes a measure and gives the one kept.
    double take(double measure) {
        kept_[next_] = measure;
        next_ = (next_ + 1) % N;
        count_ = std::min(count_ + 1, N);
        std::array<double, N> sorted = kept_;
        // Those not yet taken sort last and are never the middle one.
        for (size_t i = count_; i < N; ++i) sorted[i] = std::numeric_limits<double>::infinity();
        std::sort(sorted.begin(), sorted.end());
        return sorted[(count_ - 1) / 2];
    }
    void clear() { *this = {}; }

private:
    std::array<double, N> kept_{};
    size_t next_ = 0;
    size_t count_ = 0;
};

}  // namespace System
