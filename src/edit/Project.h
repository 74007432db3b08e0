#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Edit {

class Scene;

// The open project: its scenes by id (0 is the root scene) and the file it
// came from.
class Project {
public:
    std::wstring path;
    int32_t displayScene = 0;
    std::unordered_map<int32_t, std::shared_ptr<Scene>> scenes;

    // The project's path enters through here: a line break becomes a blank,
    // so the path fits on one line of the project file.
    void setPath(std::wstring text);

    std::shared_ptr<Scene> getScene(int32_t id) const;
    std::shared_ptr<Scene> getOrCreateScene(int32_t id);
    int32_t getNewSceneId() const;
    void deleteScene(int32_t id);
    void clear();
    // Counts the projects made way for and read (a clear, a project file
    // read): what a project's runs leave behind belongs to the count it ran
    // under, and a later project starts without it.
    static uint64_t openings();
    // The scenes by ascending display.order (then id).
    std::vector<std::shared_ptr<Scene>> getSceneList() const;

    // A large project's objects are formatted on several threads, or on the calling one alone.
    enum class SaveThreads { several, one };
    // Writes the project file; a failure leaves any old file as it was.
    // meanwhile runs on the calling thread once the file is open, while the
    // save makes ready to write it.
    void saveProjectFile(const std::wstring& path, SaveThreads threads = SaveThreads::several,
                         const std::function<void()>& meanwhile = {}) const;
    // Reads a project file into this cleared project. Throws on a fatal
    // error; a dropped object or an unsound value posts the partial-failure
    // text once and makes the result false.
    bool loadProjectFile(const std::wstring& path);
    // Moves effect file paths under the old project folder to the new one
    // (after one question); true when it moved any.
    bool updateEffectItemFilePath(const std::wstring& newPath);

    // Where loadProjectFile posts its error text: to the edit layer's host
    // (edit/Host.h), which shows it later on the UI thread. The model's
    // questions go to the host too.
    static void postError(const std::wstring& text);
};

}  // namespace Edit
