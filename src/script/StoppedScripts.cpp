#include "script/StoppedScripts.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "edit/Object.h"
#include "edit/Project.h"
#include "effect/EffectBase.h"
#include "effect/EffectItem.h"
#include "effect/RenderContext.h"

namespace Plugin {

namespace {

struct Mark {
    uint64_t signature = 0;
    uint64_t opening = 0;
    // The object the runner belongs to: a mark whose object is gone says
    // nothing of a runner made later in the same place.
    std::weak_ptr<const Edit::Object> object;
};

std::mutex gMutex;
// By effect; an effect of an earlier opening is forgotten on the way.
std::unordered_map<const void*, Mark> gMarks;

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

uint64_t signatureOf(const StoppedScripts::Runner& runner, const Render::RenderContext& context,
                     const std::string& text) {
    Signature signature;
    signature.add(text);
    if (runner.effect != nullptr) signature.add(*runner.effect);
    if (runner.item != nullptr) signature.add(runner.item->toString());
    if (const Edit::Object* object = context.object.get())
        for (const auto& other : object->effects)
            if (other && other.get() != runner.effect) signature.add(*other);
    return signature.value();
}

}  // namespace

bool StoppedScripts::stopped(const Runner& runner, const Render::RenderContext& context, const std::string& text) {
    Mark mark;
    {
        std::lock_guard lock(gMutex);
        const auto found = gMarks.find(runner.key);
        if (found == gMarks.end()) return false;
        const std::shared_ptr<const Edit::Object> object = found->second.object.lock();
        if (found->second.opening != Edit::Project::openings() || object == nullptr ||
            object.get() != context.object.get()) {
            gMarks.erase(found);
            return false;
        }
        mark = found->second;
    }
    return mark.signature == signatureOf(runner, context, text);
}

void StoppedScripts::stop(const Runner& runner, const Render::RenderContext& context, const std::string& text) {
    // Only a runner of an object is marked.
    if (!context.object) return;
    const Mark mark{signatureOf(runner, context, text), Edit::Project::openings(), context.object};
    std::lock_guard lock(gMutex);
    std::erase_if(gMarks, [&](const auto& entry) {
        return entry.second.opening != mark.opening || entry.second.object.expired();
    });
    gMarks[runner.key] = mark;
}

}  // namespace Plugin
