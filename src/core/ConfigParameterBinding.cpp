/*
 * Copies the current values of bound parameter groups into their settings document, one group when
 * its binding is destroyed or all groups of a document on request. Bindings with a document are
 * listed in a registry guarded by one mutex, which writeAllBack holds throughout, so a binding
 * cannot finish its destruction while it is being written.
 */
#include "core/ConfigParameterBinding.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace System::Config {
namespace {

struct Registry {
    std::mutex mutex;
    std::vector<ParameterBinding*> bindings;
};

Registry& registry() {
    static Registry* live = new Registry;  // bindings of static owners outlive any ordered teardown
    return *live;
}

}  // namespace

ParameterBinding::ParameterBinding(ParameterGroup& group, IniFile* document) : group_(group), document_(document) {
    if (document_ == nullptr) return;
    Registry& live = registry();
    std::lock_guard lock(live.mutex);
    live.bindings.push_back(this);
}

// Leaves the registry before the last write, so writeAllBack can no longer reach this binding;
// writeBack itself takes no lock.
ParameterBinding::~ParameterBinding() {
    if (document_ != nullptr) {
        Registry& live = registry();
        std::lock_guard lock(live.mutex);
        std::erase(live.bindings, this);
    }
    writeBack();
}

void ParameterBinding::writeBack() {
    if (group_.section() == nullptr || document_ == nullptr) return;
    try {
        for (Parameter* parameter : group_.parameters())
            document_->getValue(group_.section(), parameter->key()).text = parameter->save();
    } catch (...) {
        // Only allocation can fail here; a destructor cannot pass it on.
    }
}

void ParameterBinding::writeAllBack(const IniFile* document) {
    Registry& live = registry();
    std::lock_guard lock(live.mutex);
    for (ParameterBinding* binding : live.bindings)
        if (binding->document_ == document) binding->writeBack();
}

}  // namespace System::Config
