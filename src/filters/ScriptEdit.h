#pragma once
#include <memory>
#include <mutex>

#include "effect/EffectClass.h"
#include "effect/EffectItemText.h"

namespace Effect {

// Runs the script typed into it on the object.
class ScriptEdit : public EffectClass<ScriptEdit> {
public:
    static constexpr const wchar_t* kName = L"スクリプト制御";

    // What the runner binds the class to (the script engine), made once.
    class Binding {
    public:
        virtual ~Binding() = default;
    };
    // Runs the typed script. The script host installs one at start-up.
    class Runner {
    public:
        virtual ~Runner() = default;
        // The binding of the class, or none when there is nothing to run the
        // scripts on; the runner reports that itself.
        virtual std::shared_ptr<Binding> bind(ScriptEdit& effect) = 0;
        // The image the script leaves as the object's image, or none; a
        // failing script is logged, never thrown.
        virtual std::shared_ptr<Media::ResourceBuffer> run(ScriptEdit& effect, Binding& binding,
                                                           Render::RenderContext& context,
                                                           std::shared_ptr<Media::ResourceBuffer> image) = 0;
    };
    // Returns the runner installed before.
    static Runner* setRunner(Runner* runner);

    // The class-wide resource: the binding, made at the first run of any
    // instance of the class.
    struct Common {
        std::once_flag bound;
        std::shared_ptr<Binding> binding;
    };
    std::shared_ptr<Common> common;

    EffectItemText script{&items, L"スクリプト"};

    ScriptEdit();
    void createCommonResource() override;
    // Without a runner the image is handed on unchanged; without a binding
    // the object is not drawn.
    std::shared_ptr<Media::ResourceBuffer> filterVideo(Render::RenderContext& context,
                                                       std::shared_ptr<Media::ResourceBuffer> image) override;
};

}  // namespace Effect
