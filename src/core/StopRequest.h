#pragma once
#include <cstdint>

// Process-wide requests to stop work that has no cancellation of its own (a
// script in a loop): closing the program, a new project, an export's abort.
// Such work notes the generation when it starts and gives up once it changed,
// or at once while a hold is in place.
namespace System {

class StopRequest {
public:
    // Stops the work running now; work started later runs.
    static void raise();
    // Stops the work running now and everything started while it lives.
    class Hold {
    public:
        Hold();
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
    };

    static uint64_t generation();
    static bool held();
};

}  // namespace System
