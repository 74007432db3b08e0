/*
 * Loads a script file and enters each of its sections in the effect service under the section's
 * name, as an effect or as a movement. registerScriptFile picks the path by kind; both paths load
 * the file through ScriptFileParser and then depend on service.ready(). Before the service is
 * ready a section is registered, looked up again and given its script, folder and label. Once it
 * is ready, only entries that already exist are touched, and they get new text. describeScript
 * goes the other way and tells the kind of a script from its prototype's class.
 */
#include "script/ScriptFileRegistrar.h"

#include "core/Exception.h"
#include "core/FileName.h"
#include "core/TextConvert.h"
#include "effect/MovementDefine.h"
#include "effect/ScriptMovement.h"
#include "script/CameraScript.h"
#include "script/SceneChangeScript.h"
#include "script/ScriptFileParser.h"
#include "script/ScriptFilter.h"
#include "script/ScriptInput.h"

namespace Plugin {

// The registrar that was installed before is kept and put back by the destructor, so nested
// registrars have to be destroyed in reverse order of their making.
ScriptFileRegistrar::ScriptFileRegistrar() : previous_(Effect::EffectService::setScriptRegistrar(this)) {}

ScriptFileRegistrar::~ScriptFileRegistrar() { Effect::EffectService::setScriptRegistrar(previous_); }

void ScriptFileRegistrar::registerScriptFile(Effect::EffectService& service, Kind kind, const std::wstring& path,
                                             const std::wstring* folder, bool builtIn, bool olderFormat,
                                             const std::string* engineName) {
    // The four effect kinds differ only in the class they instantiate. Movements take their own
    // function because they live in service.movements() and have no ScriptEffect prototype.
    switch (kind) {
    case Kind::kInput:
        registerScriptEffect<Effect::ScriptInput>(service, path, folder, builtIn, olderFormat, engineName);
        break;
    case Kind::kFilter:
        registerScriptEffect<Effect::ScriptFilter>(service, path, folder, builtIn, olderFormat, engineName);
        break;
    case Kind::kCamera:
        registerScriptEffect<Effect::CameraScript>(service, path, folder, builtIn, olderFormat, engineName);
        break;
    case Kind::kSceneChange:
        registerScriptEffect<Effect::SceneChangeScript>(service, path, folder, builtIn, olderFormat, engineName);
        break;
    case Kind::kMovement: registerScriptMovement(service, path, folder, builtIn, olderFormat, engineName); break;
    }
}

template <class T>
void ScriptFileRegistrar::registerScriptEffect(Effect::EffectService& service, const std::wstring& path,
                                               const std::wstring* folder, bool builtIn, bool olderFormat,
                                               const std::string* engineName) {
    // olderFormat makes the parser decode the system code page, and builtIn makes it split the
    // file at "@" lines whatever its name. A file that cannot be read gives no sections, so the
    // loop below does nothing.
    std::vector<Effect::ScriptFileParser::ScriptSection> sections =
        Effect::ScriptFileParser::loadScriptFile(path, olderFormat, builtIn);
    // The directory of the script file itself; the folder parameter is something else, the text
    // used as a label.
    const std::wstring folderPath = System::FileName::getDirectory(path);
    for (Effect::ScriptFileParser::ScriptSection& section : sections) {
        // The prototype's name points here until the script is handed over.
        const std::wstring key = section.name;
        if (service.ready()) {
            const auto found = service.effects().find(key);
            if (found == service.effects().end()) continue;
            // The cast is to the common base and not to T, so a reload reaches a script effect of
            // any kind under this name. An effect that runs no script gives null and is left
            // alone.
            if (auto* effect = dynamic_cast<Effect::ScriptEffect*>(found->second->prototype().get()))
                effect->updateScript(std::move(section));
            continue;
        }
        if (!service.registerEffect<T>(key.c_str())) continue;  // the dialog has said why
        // Registration only reports success, so the prototype is fetched by name. The key is a
        // copy because the section is moved away below.
        const auto found = service.effects().find(key);
        T* effect = found == service.effects().end() ? nullptr : dynamic_cast<T*>(found->second->prototype().get());
        if (effect == nullptr)
            throw System::messageException("Effect::EffectService::registerScriptEffect", "not found script effect.");
        Effect::EffectDefine& define = *found->second;
        // A label the user saved stays; otherwise the folder, or the script's
        // own "--label", lists it.
        std::wstring* labelTarget = nullptr;
        // The folder is written first and the same string is then handed on as labelTarget, so a
        // "--label" text replaces it. With saved settings labelTarget stays null and the label is
        // not touched.
        if (!define.hadSettings()) {
            if (folder != nullptr) define.label = *folder;
            labelTarget = &define.label;
        }
        effect->setScript(std::move(section), folderPath, labelTarget, engineName);
    }
}

// Follows the same steps as registerScriptEffect, but the text goes in with the registration and
// the other fields are set on the movement afterwards.
void ScriptFileRegistrar::registerScriptMovement(Effect::EffectService& service, const std::wstring& path,
                                                 const std::wstring* folder, bool builtIn, bool olderFormat,
                                                 const std::string* engineName) {
    std::vector<Effect::ScriptFileParser::ScriptSection> sections =
        Effect::ScriptFileParser::loadScriptFile(path, olderFormat, builtIn);
    const std::wstring folderPath = System::FileName::getDirectory(path);
    for (Effect::ScriptFileParser::ScriptSection& section : sections) {
        const std::wstring key = section.name;
        if (service.ready()) {
            const auto found = service.movements().find(key);
            if (found == service.movements().end()) continue;
            // A reload replaces the text together with its file and first line, so that messages
            // keep naming the right place; folder, label and parameters stay as they were.
            if (auto* movement = dynamic_cast<Effect::ScriptMovement*>(found->second->movement().get())) {
                movement->scriptText = std::move(section.text);
                movement->file = std::move(section.file);
                movement->firstLine = section.firstLine;
            }
            continue;
        }
        const std::wstring file = section.file;
        // Only the text is moved out here, so section.firstLine can still be read further down.
        if (!service.registerMovement<Effect::ScriptMovement>(key, std::move(section.text))) continue;
        const auto found = service.movements().find(key);
        auto* movement = found == service.movements().end()
                             ? nullptr
                             : dynamic_cast<Effect::ScriptMovement*>(found->second->movement().get());
        if (movement == nullptr)
            throw System::messageException("Effect::EffectService::registerScriptMovement",
                                           "not found script movement.");
        movement->folder = folderPath;
        movement->file = file;
        movement->firstLine = section.firstLine;
        Effect::MovementDefine& define = *found->second;
        std::wstring* labelTarget = nullptr;
        if (!define.hadSettings()) {
            if (folder != nullptr) define.label = *folder;
            labelTarget = &define.label;
        }
        // The default engine is filled in here, whereas the effect path passes a null engineName
        // on to setScript.
        movement->makeScriptParams(labelTarget, engineName ? System::utf8ToWide(*engineName) : L"luaJIT");
    }
}

// Gives false and leaves info untouched for an effect that runs no script, or for one without its
// shared data yet; commonResource() dereferences that pointer, so the test has to come first.
bool ScriptFileRegistrar::describeScript(const Effect::EffectBase& prototype, ScriptInfo& info) const {
    const auto* script = dynamic_cast<const Effect::ScriptEffect*>(&prototype);
    if (script == nullptr || !script->hasCommonResource()) return false;
    // The kind is found by trying the classes in turn, and whatever is left counts as a scene
    // change. A further class derived from ScriptEffect needs its own branch before the last else.
    // kMovement is never reported, since movements are not ScriptEffect prototypes.
    if (dynamic_cast<const Effect::ScriptInput*>(script) != nullptr)
        info.kind = Kind::kInput;
    else if (dynamic_cast<const Effect::ScriptFilter*>(script) != nullptr)
        info.kind = Kind::kFilter;
    else if (dynamic_cast<const Effect::CameraScript*>(script) != nullptr)
        info.kind = Kind::kCamera;
    else
        info.kind = Kind::kSceneChange;
    info.information = script->commonResource().information;
    info.folder = script->commonResource().folder;
    return true;
}

// The template's body is in this source file only, while the header declares it public. These
// instantiations let other sources link to it, so a new effect class used from elsewhere needs its
// own line here.
template void ScriptFileRegistrar::registerScriptEffect<Effect::ScriptInput>(Effect::EffectService&,
                                                                             const std::wstring&, const std::wstring*,
                                                                             bool, bool, const std::string*);
template void ScriptFileRegistrar::registerScriptEffect<Effect::ScriptFilter>(Effect::EffectService&,
                                                                              const std::wstring&, const std::wstring*,
                                                                              bool, bool, const std::string*);
template void ScriptFileRegistrar::registerScriptEffect<Effect::CameraScript>(Effect::EffectService&,
                                                                              const std::wstring&, const std::wstring*,
                                                                              bool, bool, const std::string*);
template void ScriptFileRegistrar::registerScriptEffect<Effect::SceneChangeScript>(Effect::EffectService&,
                                                                                   const std::wstring&,
                                                                                   const std::wstring*, bool, bool,
                                                                                   const std::string*);

}  // namespace Plugin
