#pragma once

// Bind the vertex-list shader sets of the built-in shader list (vertex shader
// with its layout, and pixel shader) through the bound-state cache. Textures,
// samplers, auxiliary buffers, constants and states are the caller's.
namespace Media {

void bindShaderUv();
// The textured set for a draw that shrinks the image nowhere (one read per pixel).
void bindShaderUvOnce();
// The textured set for a draw at the image's own size, unturned and moved by
// whole pixels, so that each pixel centre is a texel centre (the texel is copied).
void bindShaderUvTexel();
// The textured set for a draw that halves the image exactly, unturned, with
// each pixel centre on the corner of two by two texels (their mean is read).
void bindShaderUvHalved();
// The textured set for an unturned draw that shrinks the image by less than 2
// each way with the border sampler (the texels the footprint's cells weigh).
void bindShaderUvNear();
// bindShaderUv, bindShaderUvOnce, bindShaderUvTexel, bindShaderUvHalved and
// bindShaderUvNear for a frame still in its decoded form, converted as it is
// read with the constants bound at b1.
void bindShaderUvDecoded();
void bindShaderUvOnceDecoded();
void bindShaderUvTexelDecoded();
void bindShaderUvHalvedDecoded();
void bindShaderUvNearDecoded();
// bindShaderUvDecoded for an affine draw whose footprint the textured shader
// counts as `cells` (2 or 3) across and down at every pixel; false, binding
// nothing, for any other count.
bool bindShaderUvCellsDecoded(int cells);
void bindShaderUvDepth();
void bindShaderUvNormal();
void bindShaderColor();
void bindShaderColorDepth();
void bindShaderColorNormal();

}  // namespace Media
