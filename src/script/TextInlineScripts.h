#pragma once
#include <string>

#include "effects/TextInput.h"

namespace Plugin {

// Runs the inline script blocks of text objects on the default engine; what
// a block writes with `mes` replaces it. Without a render context (while the
// text is only measured) the run sees no object, and is marked stopped on the
// object the text belongs to.
class TextInlineScripts : public Effect::TextInput::InlineScripts {
public:
    // Installs itself into the text source for its lifetime.
    TextInlineScripts();
    ~TextInlineScripts() override;
    TextInlineScripts(const TextInlineScripts&) = delete;
    TextInlineScripts& operator=(const TextInlineScripts&) = delete;

    std::wstring run(Effect::TextInput& effect, const std::wstring& code, Render::RenderContext* context,
                     const std::shared_ptr<Edit::Object>& owner) override;

    // One block's run for the text effect, whose name is the scope of its log
    // lines, on the named engine (none: the default one). Without a context
    // the owner, if any, is the object it is marked on.
    static std::wstring runBlock(const Effect::EffectBase& text, const std::wstring& code,
                                 Render::RenderContext* context, const std::string* engineName = nullptr,
                                 const std::shared_ptr<Edit::Object>& owner = nullptr);

private:
    Effect::TextInput::InlineScripts* previous_ = nullptr;
};

}  // namespace Plugin
