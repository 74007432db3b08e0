/*
 * Picks a vertex and a pixel shader from the built-in list and sets each on the context only when
 * it differs from the one recorded as bound. The public functions differ in the pair they name,
 * and every bind ends in the first bindPair, which applies the list's blend mode and updates the
 * records in the Direct3D service. Those records are shared state: code that sets a shader on the
 * context directly must keep them in step, or a later bind is wrongly skipped.
 */
#include "media/gpu/VertexListBinders.h"

#include "core/Exception.h"
#include "media/gpu/ResourceService.h"

namespace Media {
namespace {

// The list lives in the resource service, so a bind made while there is no service throws here
// instead of reading through null.
Shader::PixelShaderList& shaderList() {
    Resource::ResourceService* service = Resource::ResourceService::get();
    if (!service) throw System::messageException("Media::bindShader", "resource service not available.");
    return service->pixelShaders;
}

// The pixel shader is the normal composite's unless the list constants name
// another blend mode.
void bindPair(Shader::PixelShaderList& list, VertexShader& vs, PixelShader& normal) {
    PixelShader& ps = list.listBlendMode() != 0 ? list.withBlendModes(normal) : normal;
    Direct3DService& d = *Direct3DService::get();
    // Addresses are compared, not contents, so a shader reloaded in place must clear this record
    // first, as VertexShader::unbind does.
    if (&vs != d.boundVertexShader) {
        d.context->setVertexShader(vs.shader.get(), vs.layout.get());
        d.boundVertexShader = &vs;
    }
    if (&ps != d.boundPixelShader) {
        d.context->setPixelShader(ps.shader.get());
        d.boundPixelShader = &ps;
    }
}

void bindPair(size_t vertexShader, size_t pixelShader) {
    Shader::PixelShaderList& list = shaderList();
    bindPair(list, list.listVertexShaders[vertexShader], list.listPixelShaders[pixelShader]);
}

// The textured vertex shader with one of the textured pixel shaders of the list.
void bindTextured(PixelShader Shader::PixelShaderList::*pixelShader) {
    // The member pointer is applied to the list found at this moment, so callers can name a shader
    // without holding the list.
    Shader::PixelShaderList& list = shaderList();
    bindPair(list, list.listVertexShaders[0], list.*pixelShader);
}

// The decoded frame's vertex shader with one of the decoded pixel shaders.
void bindDecoded(PixelShader Shader::PixelShaderList::*pixelShader) {
    Shader::PixelShaderList& list = shaderList();
    bindPair(list, list.listTexturedDecodedVertex, list.*pixelShader);
}

using ListShader = PixelShader Shader::PixelShaderList::*;

// Binds the first shader through `bind` for a count of 2, the second for 3;
// false, binding nothing, for any other count.
bool bindByCount(int count, ListShader two, ListShader three, void (*bind)(ListShader)) {
    // The count is tested before the list is looked up, so a count of 4 gives false even when
    // there is no resource service.
    if (count != 2 && count != 3) return false;
    bind(count == 2 ? two : three);
    return true;
}

}  // namespace

void bindShaderUv() { bindPair(0, 0); }
void bindShaderUvOnce() { bindTextured(&Shader::PixelShaderList::listTexturedOnce); }
void bindShaderUvTexel() { bindTextured(&Shader::PixelShaderList::listTexturedTexel); }
void bindShaderUvHalved() { bindTextured(&Shader::PixelShaderList::listTexturedHalved); }
bool bindShaderUvUnturned(int cells) {
    return bindByCount(cells, &Shader::PixelShaderList::listTexturedNear, &Shader::PixelShaderList::listTexturedFar,
                       bindTextured);
}
void bindShaderUvDecoded() { bindDecoded(&Shader::PixelShaderList::listTexturedDecoded); }
void bindShaderUvOnceDecoded() { bindDecoded(&Shader::PixelShaderList::listTexturedOnceDecoded); }
void bindShaderUvTexelDecoded() { bindDecoded(&Shader::PixelShaderList::listTexturedTexelDecoded); }
void bindShaderUvHalvedDecoded() { bindDecoded(&Shader::PixelShaderList::listTexturedHalvedDecoded); }
bool bindShaderUvUnturnedDecoded(int cells) {
    return bindByCount(cells, &Shader::PixelShaderList::listTexturedNearDecoded,
                       &Shader::PixelShaderList::listTexturedFarDecoded, bindDecoded);
}
bool bindShaderUvCellsDecoded(int cells) {
    return bindByCount(cells, &Shader::PixelShaderList::listTexturedCells2Decoded,
                       &Shader::PixelShaderList::listTexturedCells3Decoded, bindDecoded);
}
void bindShaderUvDepth() { bindPair(1, 1); }
void bindShaderUvNormal() { bindPair(2, 2); }
// The two arrays are numbered apart from here on: the colour sets use vertex shaders 3 to 5 with
// pixel shaders 5 to 7.
void bindShaderColor() { bindPair(3, 5); }
void bindShaderColorDepth() { bindPair(4, 6); }
void bindShaderColorNormal() { bindPair(5, 7); }

}  // namespace Media
