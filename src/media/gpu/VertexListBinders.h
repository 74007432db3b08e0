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
// The textured set for an unturned draw with the border sampler whose
// footprint the textured shader cuts into `cells` (2 or 3) across and down at
// every pixel, shrinking the image by less than 2 (by less than 4.5): the
// texels those cells weigh are read. False, binding nothing, for other counts.
bool bindShaderUvUnturned(int cells);
// bindShaderUv, bindShaderUvOnce, bindShaderUvTexel, bindShaderUvHalved and
// bindShaderUvUnturned for a frame still in its decoded form, converted as it
// is read with the constants bound at b1.
void bindShaderUvDecoded();
void bindShaderUvOnceDecoded();
void bindShaderUvTexelDecoded();
void bindShaderUvHalvedDecoded();
bool bindShaderUvUnturnedDecoded(int cells);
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
