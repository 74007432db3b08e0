#include "script/StoppedScripts.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <string_view>
#include <utility>

#include "edit/Object.h"
#include "edit/Project.h"
#include "effect/EffectBase.h"
#include "effect/EffectItem.h"
#include "effect/RenderContext.h"
#include "script/ScriptLimits.h"
#include "script/ScriptPluginInstance.h"

namespace Plugin {

namespace {

struct Mark {
    uint64_t opening = 0;
    // The object the runner belongs to: a mark whose object is gone says
    // nothing of a runner made later in the same place.
    std::weak_ptr<const Edit::Object> object;
    ScriptLimits::Values limits;  // the limits that stopped the script
    // The object's values when the script was last left out (or stopped):
    // what the runner ran then, for what a panel shows.
    uint64_t seenState = 0;
};

std::mutex gMutex;
// By runner and text; a mark of an earlier opening is forgotten on the way.
std::map<std::pair<const void*, uint64_t>, Mark> gMarks;

class Signature {
public:
    void add(std::string_view text) {
        for (const char c : text) {
            hash_ ^= static_cast<uint8_t>(c);
            hash_ *= 1099511628211ull;
        }
        // A separator, so that the pieces cannot run into one another.
        hash_ ^= 0xff;
        hash_ *= 1099511628211ull;
    }
    void add(const Effect::EffectBase& effect) {
        add(std::string_view(reinterpret_cast<const char*>(&effect.disabled), 1));
        for (const Effect::EffectItem* item : effect.items)
            if (item != nullptr) add(item->toString());
    }
    uint64_t value() const { return hash_; }

private:
    uint64_t hash_ = 14695981039346656037ull;
};

uint64_t textKey(const std::string& text) {
    Signature signature;
    signature.add(text);
    return signature.value();
}

// The values of the object and of the runner's own effect or item.
uint64_t stateOf(const StoppedScripts::Runner& runner, const Edit::Object& object) {
    Signature signature;
    const auto& effects = object.effects;
    if (runner.effect != nullptr && std::none_of(effects.begin(), effects.end(), [&](const auto& effect) {
            return effect.get() == runner.effect;
        }))
        signature.add(*runner.effect);
    if (runner.item != nullptr) signature.add(runner.item->toString());
    for (const auto& effect : effects)
        if (effect) signature.add(*effect);
    return signature.value();
}

bool sameLimits(const ScriptLimits::Values& a, const ScriptLimits::Values& b) {
    return a.timeLimitSeconds == b.timeLimitSeconds && a.memoryLimitMegabytes == b.memoryLimitMegabytes &&
           a.trustProjectScripts == b.trustProjectScripts;
}

// The mark's object when the mark holds for this opening and these limits;
// none otherwise.
std::shared_ptr<const Edit::Object> liveObject(const Mark& mark, const ScriptLimits::Values& limits) {
    if (mark.opening != Edit::Project::openings() || !sameLimits(mark.limits, limits)) return nullptr;
    return mark.object.lock();
}

}  // namespace

bool StoppedScripts::stopped(const Runner& runner, const std::shared_ptr<Edit::Object>& object,
                             const std::string& text) {
    if (!object) return false;
    const uint64_t state = stateOf(runner, *object);
    const ScriptLimits::Values limits = ScriptLimits::get();
    std::lock_guard lock(gMutex);
    const auto found = gMarks.find({runner.key, textKey(text)});
    if (found == gMarks.end()) return false;
    // A mark of another object, opening or limits is forgotten: the script
    // runs again.
    if (liveObject(found->second, limits).get() != object.get()) {
        gMarks.erase(found);
        return false;
    }
    found->second.seenState = state;
    return true;
}

void StoppedScripts::stop(const Runner& runner, const std::shared_ptr<Edit::Object>& object, const std::string& text) {
    // Only a runner of an object is marked.
    if (!object) return;
    const ScriptLimits::Values limits = ScriptLimits::get();
    const Mark mark{Edit::Project::openings(), object, limits, stateOf(runner, *object)};
    std::lock_guard lock(gMutex);
    std::erase_if(gMarks, [&](const auto& entry) { return liveObject(entry.second, limits) == nullptr; });
    gMarks[{runner.key, textKey(text)}] = mark;
}

bool StoppedScripts::stoppedIn(const Effect::EffectBase& effect, const Edit::Object& object) {
    const ScriptLimits::Values limits = ScriptLimits::get();
    std::lock_guard lock(gMutex);
    for (const auto& [key, mark] : gMarks) {
        Runner runner{nullptr, nullptr, nullptr};
        if (key.first == &effect) {
            runner = of(effect);
        } else {
            const auto item = std::find(effect.items.begin(), effect.items.end(), key.first);
            if (item == effect.items.end()) continue;
            runner = of(**item);
        }
        if (liveObject(mark, limits).get() == &object && mark.seenState == stateOf(runner, object)) return true;
    }
    return false;
}

StoppedScripts::Run::Run(const Runner& runner, const Render::RenderContext& context, const std::string& text,
                         std::shared_ptr<Edit::Object> owner)
    : runner_(runner), object_(context.object ? context.object : std::move(owner)), text_(text) {}

StoppedScripts::Run::~Run() = default;

ScriptPluginInstance* StoppedScripts::Run::start(
    const std::function<std::unique_ptr<ScriptPluginInstance>()>& make) {
    if (stopped(runner_, object_, text_)) return nullptr;
    instance_ = make();
    if (stopped(runner_, object_, text_)) {
        instance_.reset();
        return nullptr;
    }
    instance_->setStoppedRun(this);
    return instance_.get();
}

bool StoppedScripts::Run::failed(const std::string& error) {
    if (!instance_ || !instance_->stoppedByLimit(error)) return false;
    stop(runner_, object_, text_);
    return true;
}

void StoppedScripts::Run::givenUp() const { stop(runner_, object_, text_); }

}  // namespace Plugin
