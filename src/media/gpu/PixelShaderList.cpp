/*
 * Creates the built-in shaders, quads and constant buffers once, in the constructor, and keeps
 * them for the list's lifetime. Shaders are found by name and stage. Those that composite are
 * loaded in pairs, a plain one and a twin with the other blend modes; withBlendModes leads from
 * the first to the second, and listBlendMode reads the mode from the constants in system memory.
 */
#include "media/gpu/PixelShaderList.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "shaders/BuiltinShaders.h"

namespace Shader {
namespace {

using Platform::gpu::ShaderStage;

// x, y, z; the strip covers the target.
constexpr float kPositionQuad[4 * 3] = {-1, -1, 0, 1, -1, 0, -1, 1, 0, 1, 1, 0};
// x, y, z, u, v, alpha and an unread word; v = 0 at the top of the target.
constexpr float kTextureQuad[4 * 7] = {
    -1, -1, 0, 0, 1, 1, 0, 1, -1, 0, 1, 1, 1, 0, -1, 1, 0, 0, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0,
};

void load(Media::PixelShader& shader, const char* name) {
    // The stage is part of the key, so one name such as ListTextured can stand for both a pixel
    // and a vertex shader.
    const auto* code = BuiltinShaders::code(name, ShaderStage::Pixel);
    shader.loadFromMemory(code->data(), code->size());
}

void load(Media::VertexShader& shader, const char* name) {
    const auto* code = BuiltinShaders::code(name, ShaderStage::Vertex);
    shader.loadFromMemory(code->data(), code->size());
}

}  // namespace

PixelShaderList::PixelShaderList() {
    // Vertex count and stride in bytes: 3 floats make 12, and 7 floats make 28. Both have to agree
    // with the arrays above and the vertex shaders' layouts.
    positionQuad.create(kPositionQuad, 4, 12);
    textureQuad.create(kTextureQuad, 4, 28);
    // Created without contents. Direct3D wants constant buffer sizes in multiples of 16, which 16,
    // 160 and 272 (eight lights of 32 and 16 more) all are.
    constantBuffer.create(nullptr, sizeof constant);
    listConstantBuffer.create(nullptr, sizeof listConstant);
    lightConstantBuffer.create(nullptr, kLightConstantSize);
    // The vertex-list sets by binder pair, then the light pass and the resolve.
    load(listVertexShaders[0], "ListTextured");
    loadWithBlendModes(listPixelShaders[0], "ListTextured");
    load(listVertexShaders[1], "ListTextured");
    load(listPixelShaders[1], "ListTexturedDepth");
    load(listVertexShaders[2], "ListTexturedNormal");
    load(listPixelShaders[2], "ListTexturedNormal");
    load(listVertexShaders[3], "ListColored");
    // Pixel and vertex indices part ways from here: vertex sets 3, 4 and 5 go with pixel shaders
    // 5, 6 and 7, and the light pass is vertex 6 with pixel 3.
    loadWithBlendModes(listPixelShaders[5], "ListColored");
    load(listVertexShaders[4], "ListColored");
    load(listPixelShaders[6], "ListColoredDepth");
    load(listVertexShaders[5], "ListColoredNormal");
    load(listPixelShaders[7], "ListColoredNormal");
    load(listPixelShaders[3], "ListLight");
    load(listVertexShaders[6], "ListLight");
    load(listPixelShaders[4], "ListResolve");
    loadWithBlendModes(listTexturedOnce, "ListTexturedOnce");
    loadWithBlendModes(listTexturedTexel, "ListTexturedTexel");
    loadWithBlendModes(listTexturedHalved, "ListTexturedHalved");
    loadWithBlendModes(listTexturedNear, "ListTexturedNear");
    loadWithBlendModes(listTexturedFar, "ListTexturedFar");
    load(listTexturedDecodedVertex, "ListTexturedDecoded");
    loadWithBlendModes(listTexturedTexelDecoded, "ListTexturedTexelDecoded");
    loadWithBlendModes(listTexturedHalvedDecoded, "ListTexturedHalvedDecoded");
    loadWithBlendModes(listTexturedNearDecoded, "ListTexturedNearDecoded");
    loadWithBlendModes(listTexturedFarDecoded, "ListTexturedFarDecoded");
    loadWithBlendModes(listTexturedDecoded, "ListTexturedDecoded");
    loadWithBlendModes(listTexturedOnceDecoded, "ListTexturedOnceDecoded");
    loadWithBlendModes(listTexturedCells2Decoded, "ListTexturedCells2Decoded");
    loadWithBlendModes(listTexturedCells3Decoded, "ListTexturedCells3Decoded");
    load(packBgr24, "PackBgr24");
    // The general shaders by index (src/shaders/GeneralNN).
    for (size_t i = 0; i < kGeneralCount; ++i) {
        char name[16];
        // Padded to two digits, so the names run from General00 to General25; with the closing
        // null they take 10 of the 16 bytes.
        std::snprintf(name, sizeof name, "General%02zu", i);
        load(general[i], name);
    }
    load(positionQuadShader, "QuadPosition");
    load(textureQuadShader, "QuadTexture");
}

void PixelShaderList::loadWithBlendModes(Media::PixelShader& shader, const char* name) {
    load(shader, name);
    auto twin = std::make_unique<Media::PixelShader>();
    load(*twin, (std::string(name) + "Blend").c_str());
    // The key is the shader's address, which holds because the shaders are members of a list that
    // cannot be copied. The twin sits behind a pointer, so references to it survive the vector's
    // growth.
    blendTwins_.emplace_back(&shader, std::move(twin));
}

int32_t PixelShaderList::listBlendMode() const {
    int32_t mode = 0;
    // The mode is an int kept among floats, at byte 68 or element 17. Copying its bytes keeps the
    // value, where reading the element as a float would not. Before anything is written it is 0,
    // the normal composite.
    std::memcpy(&mode, reinterpret_cast<const char*>(listConstant) + 68, sizeof mode);
    return mode;
}

Media::PixelShader& PixelShaderList::withBlendModes(Media::PixelShader& shader) {
    for (auto& [plain, twin] : blendTwins_)
        if (plain == &shader) return *twin;
    // Shaders loaded without a twin, such as packBgr24, end up here, so callers need not check
    // first.
    return shader;
}

}  // namespace Shader
