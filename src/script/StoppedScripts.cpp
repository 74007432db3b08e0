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
#include "script/ScriptPluginInstance.h"

namespace Plugin {

namespace {

struct Mark {
    uint64_t state = 0;  // of the object and the runner's own item, as when it was made
    uint64_t opening = 0;
    // The object the runner belongs to: a mark whose object is gone says
    // nothing of a runner made later in the same place.
    std::weak_ptr<const Edit::Object> object;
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

// The settings the runner's script runs with: its own effect or item and
// every effect of the object.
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

// The mark's object when the mark holds for this opening; none otherwise.
std::shared_ptr<const Edit::Object> liveObject(const Mark& mark) {
    if (mark.opening != Edit::Project::openings()) return nullptr;
    return mark.object.lock();
}

}  // namespace

bool StoppedScripts::stopped(const Runner& runner, const Render::RenderContext& context, const std::string& text) {
    const Edit::Object* object = context.object.get();
    if (object == nullptr) return false;
    const uint64_t state = stateOf(runner, *object);
    std::lock_guard lock(gMutex);
    const auto found = gMarks.find({runner.key, textKey(text)});
    if (found == gMarks.end()) return false;
    // A mark of another object, opening or settings is forgotten: the
    // script runs again.
    if (liveObject(found->second).get() != object || found->second.state != state) {
        gMarks.erase(found);
        return false;
    }
    return true;
}

void StoppedScripts::stop(const Runner& runner, const Render::RenderContext& context, const std::string& text) {
    // Only a runner of an object is marked.
    if (!context.object) return;
    const Mark mark{stateOf(runner, *context.object), Edit::Project::openings(), context.object};
    std::lock_guard lock(gMutex);
    std::erase_if(gMarks, [](const auto& entry) { return liveObject(entry.second) == nullptr; });
    gMarks[{runner.key, textKey(text)}] = mark;
}

bool StoppedScripts::stoppedIn(const Effect::EffectBase& effect, const Edit::Object& object) {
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
        if (liveObject(mark).get() == &object && mark.state == stateOf(runner, object)) return true;
    }
    return false;
}

StoppedScripts::Run::Run(const Runner& runner, const Render::RenderContext& context, const std::string& text)
    : runner_(runner), context_(context), text_(text) {}

StoppedScripts::Run::~Run() = default;

ScriptPluginInstance* StoppedScripts::Run::start(
    const std::function<std::unique_ptr<ScriptPluginInstance>()>& make) {
    if (stopped(runner_, context_, text_)) return nullptr;
    instance_ = make();
    if (stopped(runner_, context_, text_)) {
        instance_.reset();
        return nullptr;
    }
    instance_->setStoppedRun(this);
    return instance_.get();
}

bool StoppedScripts::Run::failed(const std::string& error) {
    if (!instance_ || !instance_->stoppedByLimit(error)) return false;
    stop(runner_, context_, text_);
    return true;
}

void StoppedScripts::Run::givenUp() const { stop(runner_, context_, text_); }

}  // namespace Plugin
