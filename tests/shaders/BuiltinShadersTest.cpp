#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/gpu/ShaderReflection.h"
#include "shaders/BuiltinShaders.h"

namespace {

using Platform::gpu::ShaderReflection;

// The program reflects its own shaders without validating them again on each
// start: every one of them must pass the validator here, as any code from
// outside does, and read the same through the trusted path as through a copy.
TEST(BuiltinShaders, EveryShaderIsValidAndReadsAlikeTrustedOrCopied) {
    ASSERT_GT(Shader::BuiltinShaders::entryCount, 0u);
    for (size_t i = 0; i < Shader::BuiltinShaders::entryCount; ++i) {
        const auto& entry = Shader::BuiltinShaders::entries[i];
        SCOPED_TRACE(entry.name);
        const std::vector<uint8_t>* code = Shader::BuiltinShaders::code(entry.name, entry.stage);
        ASSERT_NE(nullptr, code);
        const std::vector<uint8_t> copy = *code;
        ShaderReflection trusted, checked;
        ASSERT_EQ(Platform::kOk, ShaderReflection::reflect(code->data(), code->size(), trusted));
        ASSERT_EQ(Platform::kOk, ShaderReflection::reflect(copy.data(), copy.size(), checked));
        EXPECT_EQ(entry.stage, checked.stage);
        EXPECT_EQ(trusted.spirv, checked.spirv);
        EXPECT_EQ(trusted.inputs.size(), checked.inputs.size());
        EXPECT_EQ(trusted.constantBuffers.size(), checked.constantBuffers.size());
        EXPECT_EQ(trusted.resources.size(), checked.resources.size());
        EXPECT_EQ(trusted.bindings.size(), checked.bindings.size());
    }
}

// Trust goes with the buffer, not its bytes: a broken module in another
// buffer of the same length as a trusted one is still refused.
TEST(BuiltinShaders, AChangedCopyOfATrustedShaderIsValidatedAndRefused) {
    const auto& entry = Shader::BuiltinShaders::entries[0];
    const std::vector<uint8_t>* code = Shader::BuiltinShaders::code(entry.name, entry.stage);
    ASSERT_NE(nullptr, code);
    ShaderReflection out;
    ASSERT_EQ(Platform::kOk, ShaderReflection::reflect(code->data(), code->size(), out));
    // The module's id bound (the fourth word of its header) set to zero.
    std::vector<uint8_t> copy = *code;
    ASSERT_GE(out.spirv.size(), 5u);
    const auto* header = reinterpret_cast<const uint8_t*>(out.spirv.data());
    const auto at = std::search(copy.begin(), copy.end(), header, header + 20);
    ASSERT_NE(copy.end(), at) << "the module's header was not found in its packed code";
    std::fill(at + 12, at + 16, uint8_t{0});
    EXPECT_NE(Platform::kOk, ShaderReflection::reflect(copy.data(), copy.size(), out));
}

}  // namespace
