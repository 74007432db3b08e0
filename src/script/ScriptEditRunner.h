#pragma once
#include "filters/ScriptEdit.h"

namespace Plugin {

// Runs the script typed into a script-control filter on the default engine,
// bound once per class resource. Installs itself into the filter for its
// lifetime.
class ScriptEditRunner : public Effect::ScriptEdit::Runner {
public:
    ScriptEditRunner();
    ~ScriptEditRunner() override;
    ScriptEditRunner(const ScriptEditRunner&) = delete;
    ScriptEditRunner& operator=(const ScriptEditRunner&) = delete;

    // The default engine; a missing one is logged here, once per class resource.
    std::shared_ptr<Effect::ScriptEdit::Binding> bind(Effect::ScriptEdit& effect) override;
    std::shared_ptr<Media::ResourceBuffer> run(Effect::ScriptEdit& effect, Effect::ScriptEdit::Binding& binding,
                                               Render::RenderContext& context,
                                               std::shared_ptr<Media::ResourceBuffer> image) override;

private:
    Effect::ScriptEdit::Runner* previous_ = nullptr;
};

}  // namespace Plugin
