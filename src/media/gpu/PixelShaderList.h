#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "media/gpu/ConstantBufferCommon.h"
#include "media/gpu/PixelShader.h"
#include "media/gpu/VertexBufferCommon.h"
#include "media/gpu/VertexShader.h"

// The system's own shaders: the full-target pixel shaders by index, the two
// quads every pass draws with their vertex shaders, a shared 16-byte constant
// buffer, and the shader sets that draw vertex lists with their buffers.
namespace Shader {

class PixelShaderList {
public:
    static constexpr size_t kGeneralCount = 26;
    // Vertex-list pixel shaders: 0 textured, 1 with depth, 2 with normals,
    // 3 light pass, 4 transparent resolve, 5 coloured, 6 with depth, 7 with normals.
    static constexpr size_t kListPixelCount = 8;
    // Vertex-list vertex shaders: 0 textured, 1 textured (depth set), 2 textured
    // with normals, 3 coloured, 4 coloured (depth set), 5 coloured with normals,
    // 6 light pass.
    static constexpr size_t kListVertexCount = 7;
    static constexpr size_t kListConstantSize = 160;

    PixelShaderList();
    PixelShaderList(const PixelShaderList&) = delete;
    PixelShaderList& operator=(const PixelShaderList&) = delete;

    Media::PixelShader& operator[](size_t index) { return general[index]; }

    std::array<Media::PixelShader, kGeneralCount> general;
    Media::VertexShader positionQuadShader;
    Media::VertexShader textureQuadShader;
    Media::VertexBufferCommon positionQuad;
    Media::VertexBufferCommon textureQuad;
    Media::ConstantBufferCommon constantBuffer;
    float constant[4] = {};  // the buffer's contents in system memory

    std::array<Media::PixelShader, kListPixelCount> listPixelShaders;
    // The textured one (0) for draws that shrink the image nowhere: one read per pixel.
    Media::PixelShader listTexturedOnce;
    // The textured one (0) for draws whose pixel centres are the texel centres: the texel itself.
    Media::PixelShader listTexturedTexel;
    // The textured one (0) for draws that halve the image exactly with each
    // pixel centre on a texel corner: the mean of the four texels around it.
    Media::PixelShader listTexturedHalved;
    // The textured one (0) for unturned draws that shrink the image by less
    // than 2 (by 3 to 4.5): each pixel's two by two (three by three) cells
    // from the texels they weigh.
    Media::PixelShader listTexturedNear;
    Media::PixelShader listTexturedFar;
    // The textured one (0), listTexturedOnce, listTexturedTexel,
    // listTexturedHalved, listTexturedNear and listTexturedFar reading a
    // decoded frame, converted as listTexturedDecodedVertex passes on the
    // constants at b1 of the vertex stage.
    Media::PixelShader listTexturedDecoded;
    Media::PixelShader listTexturedOnceDecoded;
    Media::PixelShader listTexturedTexelDecoded;
    Media::PixelShader listTexturedHalvedDecoded;
    Media::PixelShader listTexturedNearDecoded;
    Media::PixelShader listTexturedFarDecoded;
    // listTexturedDecoded for an affine draw whose footprint is 2 (3) cells
    // across and down at every pixel, the count built in.
    Media::PixelShader listTexturedCells2Decoded;
    Media::PixelShader listTexturedCells3Decoded;
    // The frame as a 24-bit bitmap's bottom-up rows, four bytes a texel (read-backs).
    Media::PixelShader packBgr24;
    std::array<Media::VertexShader, kListVertexCount> listVertexShaders;
    // The textured one (0) with a decoded frame's conversion for the decoded pixel shaders.
    Media::VertexShader listTexturedDecodedVertex;
    Media::VertexBufferCommon singleQuad28{4, 28};  // one-quad lists, triangle strip
    Media::VertexBufferCommon singleQuad40{4, 40};
    // projection float4x4 at 0, alpha at 64, blend (int) at 68, normalWorld
    // float4x4 at 80, shine at 144; matrices by rows.
    Media::ConstantBufferCommon listConstantBuffer;
    float listConstant[kListConstantSize / 4] = {};
    // The blend mode the list constants hold (0 the normal composite).
    int32_t listBlendMode() const;
    // The vertex-list pixel shaders that composite (the textured and coloured
    // ones and the textured variants) draw the normal composite only; each has
    // a twin built with the other blend modes, which reads the target. The twin
    // of a shader, or the shader itself where it has none.
    Media::PixelShader& withBlendModes(Media::PixelShader& shader);
    // The light pass: eight 32-byte lights, their count and the ambient colour.
    static constexpr size_t kLightConstantSize = 272;
    Media::ConstantBufferCommon lightConstantBuffer;

private:
    // Loads `shader` from <name> and its twin from <name>Blend.
    void loadWithBlendModes(Media::PixelShader& shader, const char* name);
    std::vector<std::pair<const Media::PixelShader*, std::unique_ptr<Media::PixelShader>>> blendTwins_;
};

}  // namespace Shader
