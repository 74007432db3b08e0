/*
 * Reads objects and scenes in place for the effect framework, and passes track values on to
 * ProjectConvert and the font and figure lists to the host. Questions about a given object or
 * scene need no attached project. The two scene lookups load the project pointer once each, so a
 * concurrent setProject cannot change it between the null check and its use; the load does not
 * keep the project alive.
 */
#include "edit/ProjectQueries.h"

#include <utility>

#include "edit/Host.h"
#include "edit/Layer.h"
#include "edit/Object.h"
#include "edit/Project.h"
#include "edit/ProjectConvert.h"
#include "edit/Scene.h"

namespace Edit {

int32_t ProjectQueries::objectStart(const Object& object) const { return object.start; }
int32_t ProjectQueries::objectEnd(const Object& object) const { return object.end; }
// Returns the object's own list, so the reference must not outlive the object.
const std::vector<int32_t>& ProjectQueries::objectMidpoints(const Object& object) const { return object.midpoints; }
const std::vector<std::shared_ptr<Effect::EffectBase>>& ProjectQueries::objectEffects(const Object& object) const {
    return object.effects;
}
int32_t ProjectQueries::sceneRate(const Scene& scene) const { return scene.videoRate; }
int32_t ProjectQueries::sceneScale(const Scene& scene) const { return scene.videoScale; }
int32_t ProjectQueries::sceneAudioRate(const Scene& scene) const { return scene.audioRate; }
bool ProjectQueries::isFocusObject(const Scene& scene, const Object& object) const {
    // Compares addresses, so an equal copy does not count, and a scene without a focus object
    // gives false.
    return scene.focusObject.get() == &object;
}

bool ProjectQueries::isObjectLayerLocked(const Scene& scene, const Object& object) const {
    const int32_t layer = object.layer;
    // With 3 layers, 0 to 2 pass; other numbers count as unlocked.
    if (layer < 0 || layer >= scene.layerCount()) return false;
    const std::shared_ptr<Layer>& found = scene.getLayer(layer).layer;
    return found && found->lock;
}

bool ProjectQueries::isClippingObject(const Object& object) const { return object.clipping; }

bool ProjectQueries::findSceneName(int32_t sceneId, std::wstring& name) const {
    const Project* project = project_.load();
    if (!project) return false;
    // The scene table itself, not the project's functions: the queries stay
    // apart from reading and writing project files.
    const auto it = project->scenes.find(sceneId);
    // On failure name keeps its old content.
    if (it == project->scenes.end() || !it->second) return false;
    name = it->second->name;
    return true;
}

int32_t ProjectQueries::findSceneId(const std::wstring& name) const {
    const Project* project = project_.load();
    if (!project) return -1;
    // The first in display order (then id) of the scenes with this name.
    const Scene* found = nullptr;
    // Of namesakes with order/id 2/1, 1/7 and 1/4, the last wins, whatever order the table is
    // walked in.
    for (const auto& [id, scene] : project->scenes)
        if (scene && scene->name == name &&
            (!found || scene->displayOrder < found->displayOrder ||
             (scene->displayOrder == found->displayOrder && scene->id < found->id)))
            found = scene.get();
    return found ? found->id : -1;
}

std::string ProjectQueries::convertTrackValue(std::string_view value) const {
    return ProjectConvert::convertTrackValue(value);
}

void ProjectQueries::fontFamilies(std::vector<std::wstring>& names, std::wstring& defaultName) const {
    // Cleared first so no earlier entries remain if the host adds nothing.
    names.clear();
    defaultName.clear();
    host().fontFamilies(names, defaultName);
}

void ProjectQueries::figureNames(std::vector<std::wstring>& names) const {
    names.clear();
    host().figureNames(names);
}

}  // namespace Edit
