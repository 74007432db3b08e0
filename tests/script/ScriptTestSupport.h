#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "edit/Object.h"
#include "effect/EffectItemNumber.h"
#include "effect/RenderContext.h"
#include "effect/ScriptMovement.h"
#include "effect/SectionPosition.h"
#include "script/LuaJitScript.h"
#include "script/LuaScript.h"
#include "script/ScriptEffect.h"
#include "script/ScriptPluginInstance.h"

// An engine of class T as the script service registers it, or with another
// library file.
template <class T>
std::shared_ptr<Plugin::LuaBase> makeEngine(const wchar_t* moduleFile = T::kModuleFile) {
    auto engine = std::make_shared<T>();
    engine->name = T::kName;
    engine->description = T::kDescription;
    engine->moduleFile = moduleFile;
    return engine;
}

// What a movement run needs besides its script.
struct MovementRun {
    Effect::EffectItemNumber item{nullptr, L"x", 0, 0, 100, 1};
    Render::SectionPosition position{};
    Render::RenderContext context;

    double run(Plugin::ScriptPlugin& engine, const std::string& text) {
        Effect::ScriptMovement movement(L"test", text);
        return engine.executeMovement(movement, item, position, context);
    }
    std::unique_ptr<Plugin::ScriptPluginInstance> instance(Plugin::ScriptPlugin& engine,
                                                           const Effect::ScriptMovement& movement) {
        return engine.createMovementInstance(movement, item, position, context);
    }
};

// The two engines, for the tests that run on both: each made with its own
// library or with another file.
struct EngineKind {
    const char* name;
    std::shared_ptr<Plugin::LuaBase> (*make)(const wchar_t*);
};
inline std::shared_ptr<Plugin::LuaBase> makeLua(const wchar_t* file) {
    return makeEngine<Plugin::LuaScript>(file ? file : Plugin::LuaScript::kModuleFile);
}
inline std::shared_ptr<Plugin::LuaBase> makeLuaJit(const wchar_t* file) {
    return makeEngine<Plugin::LuaJitScript>(file ? file : Plugin::LuaJitScript::kModuleFile);
}
inline const EngineKind kLuaEngine{"lua", makeLua};
inline const EngineKind kLuaJitEngine{"luaJIT", makeLuaJit};
inline std::string engineTestName(const testing::TestParamInfo<EngineKind>& info) {
    return std::string(info.param.name) == "lua" ? "Lua" : "LuaJit";
}

// A script effect run with a text of its own, as a project's typed script
// (fromProject) or as an installed script file.
class TextScriptEffect : public Effect::ScriptEffect {
public:
    TextScriptEffect(const wchar_t* scriptName, bool fromProject) : ScriptEffect(scriptName, kFilter, 0) {
        createCommonResource();
        commonResource().name = scriptName;
        commonResource().fromProject = fromProject;
    }
    std::shared_ptr<EffectBase> createInstance() const override { return nullptr; }
};

// Runs the text as an effect script on the engine: empty when it ran, else
// the text of what it threw.
inline std::string runEffectText(Plugin::ScriptPlugin& engine, const std::string& text, bool fromProject,
                                 const wchar_t* scriptName = L"project") {
    TextScriptEffect effect(scriptName, fromProject);
    Render::RenderContext context;
    try {
        engine.createEffectInstance(effect, context)->executeEffect(text);
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}
