#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace System {
class File;
class IniWriter;
}  // namespace System

namespace Edit {

class Group;
class Layer;
class Object;
class Project;
class Scene;

// The text of a project file. The sections are listed first, in file order,
// with their numbers and the objects' group numbers; then they are formatted
// in runs of objects. A large project's runs are formatted on several threads,
// each into a writer of its own, and handed to the file in order as they are
// done: the bytes are those of one pass through the project.
class ProjectFileWriter {
public:
    // Objects in one run.
    static constexpr size_t kRunObjects = 512;

    // Lists the project's sections; the project must not change until write has returned.
    explicit ProjectFileWriter(const Project& project);

    // The whole text to the file, formatted on up to `threads` threads (the
    // calling one among them). A run that fails stops the others; the failure
    // is thrown once no thread is formatting any more. `finish` (the file's
    // commit, which waits for the disk) runs once every run is in the file,
    // before the helpers still giving up a run are waited for: a helper the
    // system has set aside then holds up nothing, as it leaves while the disk
    // writes. A failure it throws is the write's.
    void write(System::File& file, uint32_t threads, const std::function<void()>& finish = {}) const;

    // The threads a save uses by default: one a core, up to 8. The save is
    // short and the user waits for it; on a busy machine each thread gets its
    // share of the cores.
    static uint32_t defaultThreads();

    // Writes the project into file, opened for replacement, and puts it in
    // place, on up to `threads` threads. Before the first byte three things
    // are done at once: `meanwhile` on the calling thread (what the user is
    // shown meanwhile), the listing of the sections on a helper (the calling
    // thread takes its part once `meanwhile` is done), and on another helper
    // the taking of the room for as many bytes as the file replaced had (see
    // System::File::reserve). The replaced file's storage is given
    // back on a helper once the new file is in place: nobody waits for it.
    static void save(const Project& project, System::File& file, uint32_t threads,
                     const std::function<void()>& meanwhile = {});

private:
    struct Unlisted {};
    ProjectFileWriter(const Project& project, Unlisted) : project_(project) {}

    // The sections are listed in three steps. The outline lists them in file
    // order from the layers' lists alone; then the objects are read, in
    // pieces of kReadPiece sections that several threads may read at once;
    // last the groups are numbered in file order from what the pieces found.
    static constexpr size_t kReadPiece = 1024;
    // What reading a piece of the objects found.
    struct Found {
        // The sections of grouped objects, in order, with their objects' groups.
        std::vector<std::pair<size_t, const std::shared_ptr<Group>*>> grouped;
        // Whether an object is no longer on the layer it is listed under.
        bool strays = false;
    };
    // Lists the sections from the layers' lists, without reading the
    // objects. Until it is read, an object's section holds the layer it is
    // listed under in place of its group number.
    void outline();
    // Reads the objects of the sections [begin, end).
    void readObjects(size_t begin, size_t end, Found& found);
    // Numbers the groups, leaves out the objects listed under a layer they
    // are no longer on, and cuts the sections into runs.
    void finishList(const std::vector<Found>& pieces);
    // The runs' first sections, from the listed sections.
    void cutRuns();
    // Lists the sections, once, on the calling thread.
    void list();

    // A scene's section (layer and object null), a layer's, or an object's
    // with its effects'.
    struct Section {
        const Scene* scene = nullptr;
        const Layer* layer = nullptr;
        const Object* object = nullptr;
        int32_t number = 0;
        int32_t group = 0;  // the object's group number, 0 for none
    };

    // A run's own writer starts with room for a run of common objects.
    static constexpr size_t kRunBlock = size_t{256} << 10;
    // The project's own lines, written before the runs.
    static constexpr size_t kHeadBlock = size_t{4} << 10;
    // A block of kRunBlock bytes for a run's writer, kept from an earlier
    // run where there is one; giveBlock keeps one for later runs.
    static std::unique_ptr<char[]> takeBlock();
    static void giveBlock(std::unique_ptr<char[]> block);

    // With a stop flag, a run given up on once the flag is set throws.
    void formatRun(size_t run, System::IniWriter& out, const std::atomic<bool>* stop = nullptr) const;

    const Project& project_;
    std::vector<Section> sections_;
    std::vector<size_t> runStarts_;  // the first section of each run, then the end
};

}  // namespace Edit
