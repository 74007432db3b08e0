#pragma once
#include <functional>
#include <memory>

namespace Edit {
class Object;
}
namespace Effect {
class EffectBase;
}  // namespace Effect

namespace Window {

// What the settings panel asks of the program above it: saving an alias,
// which the timeline's room carries out. The program fills it once and
// installs it (through a HookScope) while the panels live. An empty slot
// saves nothing.
struct Host {
    // Saves the object (no effect) or one effect of it as an alias.
    std::function<void(const std::shared_ptr<Edit::Object>& object, const std::shared_ptr<Effect::EffectBase>& effect)>
        saveAlias;
};

// The installed host (all slots empty when none is); setHost returns the one
// installed before. Not owned.
const Host& host();
const Host* setHost(const Host* host);

}  // namespace Window
