#pragma once
#include <atomic>
#include <memory>

namespace Edit {

// An edit that waits for the project while a preview frame holds it: the
// script runs of the preview's frame are cut short, as a stop request cuts
// them (not as a limit stops them: nothing is told, nothing is left out),
// and the render leaves the frame, lets the project go and draws the frame
// again once the edit is made. A gesture then never waits for a script's
// run. The frames of an export never yield. A playback's frame yields to no
// edit either, but when the playback stops (as an edit stops it) the frame
// being drawn is left, its runs cut short the same way: its picture would be
// thrown away.
class PreviewYield {
public:
    // Held by an edit scope while it waits for the project's lock.
    class Wanted {
    public:
        Wanted();
        ~Wanted();
        Wanted(const Wanted&) = delete;
        Wanted& operator=(const Wanted&) = delete;
    };

    // One frame, made by the render thread for each time it draws it.
    class Frame {
    public:
        // A preview's frame yields to edits; another only when it is left.
        explicit Frame(bool yieldsToEdits = true) : yieldsToEdits_(yieldsToEdits) {}
        // Whether a run of the frame was cut short: the frame is not whole
        // (a preview's is drawn again).
        bool yielded() const { return yielded_.load(std::memory_order_relaxed); }
        // Any thread: the frame is no longer wanted; its runs end as soon as
        // they look.
        void leave() { left_.store(true, std::memory_order_relaxed); }

    private:
        friend class PreviewYield;
        const bool yieldsToEdits_;
        std::atomic<bool> left_{false};
        std::atomic<bool> yielded_{false};
    };

    // The thread does the frame's work (the walk, a task of the per-object
    // thread) while this lives; none: work of no preview.
    class Work {
    public:
        explicit Work(std::shared_ptr<Frame> frame);
        ~Work();
        Work(const Work&) = delete;
        Work& operator=(const Work&) = delete;

    private:
        std::shared_ptr<Frame> frame_;
        Frame* previous_;
    };

    // For a script run on this thread: whether its frame was left, or it is a
    // preview's work and an edit waits for the project; the frame is noted as
    // yielded then.
    static bool yieldNow();
    // The render thread, a frame left: returns once no edit waits for the
    // project (it then takes the lock before the render asks for it again).
    static void waitForEdits();
};

}  // namespace Edit
