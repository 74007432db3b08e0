#pragma once
#include <condition_variable>
#include <memory>
#include <mutex>

namespace Plugin::Host {

// Ends the host at once when the editor goes while the host is busy with one
// of its commands, above all a plug-in's settings window that waits for its
// user, or a call into the plug-in that never returns: nobody is left to
// answer. The editor's end of the command pipe closing is its end, however it
// ended (it quit, a signal ended it, it died). A host waiting for the next
// command reads the end of the stream instead and ends in order.
class EditorWatch {
public:
    // Watches the read end of the command pipe.
    explicit EditorWatch(int commandFd);

    // A command being served, from its number read to its last reply.
    class Command {
    public:
        explicit Command(EditorWatch& watch);
        ~Command();
        Command(const Command&) = delete;
        Command& operator=(const Command&) = delete;

    private:
        EditorWatch& watch_;
    };

    // The host ends in order from here (its last calls close the plug-in's
    // files): the watch no longer ends it.
    void ending();

private:
    // Shared with the watching thread, which outlives the watch when the
    // host ends first.
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool busy = false;
        bool ending = false;
    };
    void setBusy(bool busy);

    std::shared_ptr<State> state_;
};

}  // namespace Plugin::Host
