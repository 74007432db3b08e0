#include "edit/Project.h"

#include <algorithm>
#include <atomic>
#include <cwctype>
#include <limits>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/EventCommandPost.h"
#include "core/Exception.h"
#include "core/File.h"
#include "core/FileName.h"
#include "core/IniFile.h"
#include "core/Log.h"
#include "core/StringHelper.h"
#include "core/TextConvert.h"
#include "core/TranslateService.h"
#include "edit/GroupNumberMap.h"
#include "edit/Host.h"
#include "edit/Layer.h"
#include "edit/LayerObjectManager.h"
#include "edit/Object.h"
#include "edit/ProjectFileWriter.h"
#include "edit/Scene.h"
#include "effect/EffectBase.h"
#include "effect/EffectItem.h"

namespace Edit {

void Project::setPath(std::wstring text) {
    System::replaceLineBreaks(text);
    path = std::move(text);
}

std::shared_ptr<Scene> Project::getScene(int32_t id) const {
    auto it = scenes.find(id);
    return it == scenes.end() ? nullptr : it->second;
}

std::shared_ptr<Scene> Project::getOrCreateScene(int32_t id) {
    if (auto it = scenes.find(id); it != scenes.end()) return it->second;
    // One past the greatest order, negative orders included; an order already
    // at the top of the range is shared rather than wrapped round.
    int32_t order = 0;
    if (!scenes.empty()) {
        int64_t highest = std::numeric_limits<int64_t>::min();
        for (const auto& [_, scene] : scenes) highest = std::max<int64_t>(highest, scene->displayOrder);
        order = static_cast<int32_t>(std::min<int64_t>(highest + 1, std::numeric_limits<int32_t>::max()));
    }
    auto scene = std::make_shared<Scene>(id, order);
    scenes.emplace(id, scene);
    return scene;
}

int32_t Project::getNewSceneId() const {
    int32_t id = 1;
    while (scenes.count(id)) ++id;
    return id;
}

void Project::deleteScene(int32_t id) {
    if (id == 0 || id == displayScene) return;
    auto it = scenes.find(id);
    if (it == scenes.end()) return;
    it->second->clear();
    scenes.erase(it);
}

namespace {
std::atomic<uint64_t> gOpenings{0};
}  // namespace

uint64_t Project::openings() { return gOpenings.load(std::memory_order_relaxed); }

void Project::clear() {
    gOpenings.fetch_add(1, std::memory_order_relaxed);
    for (const auto& [_, scene] : scenes) scene->clear();
    scenes.clear();
    displayScene = 0;
    path.clear();
}

}  // namespace Edit

// ---- project file

namespace Edit {
namespace {

constexpr const char* kLoadScope = "Edit::Project::loadProjectFile";

// The reader stops each numbered run of sections ("<prefix>0", "<prefix>1" ...)
// at the first one missing. Sections numbered beyond it are not read: each
// such gap is logged with the first section left unread, and the load counts
// as partly failed. The runs are noted while reading and the sections are
// looked through once at the end, however many runs there are. The runs of
// the objects' effects ("<object>.0", "<object>.1" ...), one an object, are
// kept by the object's number rather than by their prefix's text.
class GapReport {
public:
    // The run of the prefix ends at `missing`.
    void stopped(const std::string& prefix, int32_t missing) {
        if (index_.try_emplace(prefix, runs_.size()).second) runs_.push_back({prefix, missing, -1});
    }

    // The run of the effects of object `object` (read in order from 0) ends at `missing`.
    void effectsStopped(int32_t object, int32_t missing) {
        if (objectRuns_.empty()) objectsAt_ = runs_.size();
        if (static_cast<size_t>(object) >= objectRuns_.size()) objectRuns_.resize(static_cast<size_t>(object) + 1);
        objectRuns_[static_cast<size_t>(object)] = {missing, -1};
    }

    // Logs each run with a section beyond its end; returns whether there was one.
    bool report(const System::IniFile& ini) {
        for (const auto& [name, keys] : ini.sections()) {
            if (keys.empty()) continue;
            // "<prefix><digits>": the prefix ends after the last '.' (none for an object's section).
            const size_t dot = name.rfind('.');
            const size_t at = dot == std::string::npos ? 0 : dot + 1;
            const size_t digits = name.size() - at;
            if (digits == 0 || digits > 9 || name.find_first_not_of("0123456789", at) != std::string::npos) continue;
            const int32_t number = number9(std::string_view(name).substr(at));
            if (ObjectRun* run = objectRun(std::string_view(name).substr(0, at))) {
                if (number > run->missing && (run->first < 0 || number < run->first)) run->first = number;
                continue;
            }
            const auto run = index_.find(name.substr(0, at));
            if (run == index_.end()) continue;
            Run& r = runs_[run->second];
            if (number > r.missing && (r.first < 0 || number < r.first)) r.first = number;
        }
        // In the order the reader met them: the objects' effects before the
        // runs noted after the first object.
        bool any = false;
        const auto log = [&](const std::string& prefix, int32_t missing, int32_t first) {
            if (first < 0) return;
            System::Log::warn(kLoadScope, "section [%s%d] and later not read: [%s%d] is missing", prefix.c_str(), first,
                              prefix.c_str(), missing);
            any = true;
        };
        for (size_t i = 0; i <= runs_.size(); ++i) {
            if (i == objectsAt_)
                for (size_t k = 0; k < objectRuns_.size(); ++k)
                    if (objectRuns_[k].missing >= 0)
                        log(std::to_string(k) + ".", objectRuns_[k].missing, objectRuns_[k].first);
            if (i < runs_.size()) log(runs_[i].prefix, runs_[i].missing, runs_[i].first);
        }
        return any;
    }

private:
    struct Run {
        std::string prefix;
        int32_t missing;
        int32_t first;  // the lowest number beyond the gap, -1 when none
    };
    struct ObjectRun {
        int32_t missing = -1;  // -1: the object's effects were not read
        int32_t first = -1;
    };

    // The value of up to nine decimal digits.
    static int32_t number9(std::string_view digits) {
        int32_t value = 0;
        for (const char c : digits) value = value * 10 + (c - '0');
        return value;
    }

    // The run of the object whose number, written as the reader writes it
    // (no leading zero), ends the prefix before its '.'; null for any other prefix.
    ObjectRun* objectRun(std::string_view prefix) {
        if (prefix.size() < 2 || prefix.size() > 10 || prefix.back() != '.') return nullptr;
        const std::string_view digits = prefix.substr(0, prefix.size() - 1);
        if (digits.find_first_not_of("0123456789") != std::string_view::npos) return nullptr;
        if (digits.size() > 1 && digits.front() == '0') return nullptr;
        const auto object = static_cast<size_t>(number9(digits));
        if (object >= objectRuns_.size() || objectRuns_[object].missing < 0) return nullptr;
        return &objectRuns_[object];
    }

    std::vector<Run> runs_;  // in the order the reader met them
    std::unordered_map<std::string, size_t> index_;
    std::vector<ObjectRun> objectRuns_;  // by the object's number
    size_t objectsAt_ = static_cast<size_t>(-1);  // the place of the objects' runs among runs_
};

}  // namespace

std::vector<std::shared_ptr<Scene>> Project::getSceneList() const {
    std::vector<std::shared_ptr<Scene>> list;
    for (const auto& [_, scene] : scenes) list.push_back(scene);
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
        return a->displayOrder != b->displayOrder ? a->displayOrder < b->displayOrder : a->id < b->id;
    });
    return list;
}

void Project::postError(const std::wstring& text) { host().postError(text); }

void Project::saveProjectFile(const std::wstring& path, SaveThreads threads,
                              const std::function<void()>& meanwhile) const {
    System::Log::verbose("System::IniFile::Save::Save", L"saveFile : %ls", path.c_str());
    System::File file;
    // Written beside the target and renamed into place by close(): a failure
    // leaves the old project file intact. The close waits for the disk while
    // the writer's helpers leave.
    file.open(path, System::File::kWrite);
    ProjectFileWriter::save(*this, file, threads == SaveThreads::one ? 1 : ProjectFileWriter::defaultThreads(),
                            meanwhile);
}

bool Project::loadProjectFile(const std::wstring& filePath) {
    gOpenings.fetch_add(1, std::memory_order_relaxed);
    System::IniFile ini;
    if (!ini.loadFile(filePath)) throw System::messageException(kLoadScope, "project file could not be read.");
    // Text with neither a project nor a scene section is some other file: it
    // must not open as an empty project that a save would then write over.
    const bool hasScene = std::any_of(ini.sections().begin(), ini.sections().end(),
                                      [](const auto& section) { return section.first.rfind("scene.", 0) == 0; });
    if (!ini.hasSection("project") && !hasScene) throw System::messageException(kLoadScope, "not a project file.");
    bool sound = true;

    const System::IniFile::SectionRef project = ini.getSection("project");
    std::wstring file = project.findValue("file").toString({});
    System::FileName::expandVariable(file);
    setPath(std::move(file));
    displayScene = project.findValue("display.scene").toInt(0);

    int32_t n = 0;
    for (;; ++n) {
        const System::IniFile::SectionRef section = ini.getSection("scene", n);
        if (section.keys().empty()) break;
        const int32_t id = section.getValue("scene").toInt();
        if (!getOrCreateScene(id)->loadIniFile(ini, section.name())) sound = false;
    }
    GapReport gaps;
    gaps.stopped("scene.", n);

    int32_t k = 0;
    for (;; ++k) {
        const System::IniFile::SectionRef section = ini.getSection("layer", k);
        if (!ini.hasSection(section.name())) break;
        const int32_t sceneId = section.findValue("scene").toInt(0);
        const int32_t index = section.getValue("layer").toInt();
        if (index < 0 || index > LayerObjectManager::kMaxLayer) {
            System::Log::warn(kLoadScope, "section [%s] not read: layer=%d names no layer", section.name().c_str(),
                              index);
            sound = false;
            continue;
        }
        const auto scene = getOrCreateScene(sceneId);
        scene->reserveLayer(index);
        Layer& layer = *scene->layers[static_cast<size_t>(index)]->layer;
        layer.setName(section.findValue("name").toString({}));
        layer.lock = section.findValue("lock").toInt(0) != 0;
        layer.hide = section.findValue("hide").toInt(0) != 0;
    }
    gaps.stopped("layer.", k);

    GroupNumberMap groups;
    int32_t count = 0;
    for (;; ++count) {
        const std::string name = std::to_string(count);
        const System::IniFile::SectionRef section = ini.getSection(name);
        if (section.keys().empty()) break;
        try {
            const auto scene = getOrCreateScene(section.findValue("scene").toInt(0));
            auto object = LayerObjectManager::loadObjectIniFile(*scene, ini, name, groups);
            if (section.findValue("focus").toInt(0) != 0) scene->focusObject = object;
            // The object keeps the effects before a gap in their numbering.
            int32_t effects = 0;
            while (!ini.getSection(name, effects).keys().empty()) ++effects;
            gaps.effectsStopped(count, effects);
            // The sections read are let go at once, so that the next objects
            // are made in their room instead of in fresh memory: the whole
            // text and the whole project would otherwise stand side by side.
            for (int32_t e = 0; e < effects; ++e) ini.sections().erase(name + "." + std::to_string(e));
            ini.sections().erase(name);
        } catch (const std::exception&) {
            sound = false;
        }
    }
    // Objects after a gap are not read, but they are not passed over silently.
    gaps.stopped("", count);
    if (gaps.report(ini)) sound = false;

    for (const auto& [_, scene] : scenes) scene->update();
    if (!sound) postError(L"一部のオブジェクトの読み込みに失敗しました");
    return sound;
}

bool Project::updateEffectItemFilePath(const std::wstring& newPath) {
    const auto folderOf = [](const std::wstring& p) {
        std::wstring folder = System::FileName::getDirectory(p);
        System::FileName::expandVariable(folder);
        folder += System::kPathSeparator;
        System::FileName::expandVariable(folder);
        return folder;
    };
    const std::wstring oldFolder = folderOf(path);
    const std::wstring newFolder = folderOf(newPath);
    const auto startsWithFolder = [&](const std::wstring& p) {
        if (p.size() < oldFolder.size()) return false;
        for (size_t i = 0; i < oldFolder.size(); ++i)
            if (std::towlower(p[i]) != std::towlower(oldFolder[i])) return false;
        return true;
    };
    bool asked = false;
    for (const auto& [_, scene] : scenes) {
        for (int32_t i = 0; i <= scene->lastUsedLayer; ++i) {
            for (const auto& object : scene->getLayer(i).objects) {
                for (const auto& effect : object->effects) {
                    for (Effect::EffectItem* item : effect->items) {
                        std::wstring itemPath;
                        if (!item->getFilePath(itemPath) || !startsWithFolder(itemPath) ||
                            System::File::exists(itemPath))
                            continue;
                        if (!asked) {
                            const wchar_t* question =
                                L"プロジェクトファイルのパスが変更されています。\n\n以前のプロジェクトパスの配下の指定"
                                L"ファイルが存在しない場合は\n現在のプロジェクトパスの配下に変更しますか？";
                            question = Translate::translated(Translate::TranslateService::Table::Message, question);
                            if (!host().askQuestion(question)) return false;
                            asked = true;
                        }
                        // Only the folder the path begins with: with "/" as the separator a
                        // folder text can recur further along (the root folder is every "/").
                        std::wstring rebased = itemPath;
                        if (rebased.compare(0, oldFolder.size(), oldFolder) == 0)
                            rebased.replace(0, oldFolder.size(), newFolder);
                        System::Log::info("Edit::Project::updateEffectItemFilePath", L"update file path [%ls] -> [%ls]",
                                          itemPath.c_str(), rebased.c_str());
                        item->setFilePath(rebased);
                    }
                }
            }
        }
    }
    return asked;
}

}  // namespace Edit
