#pragma once

// The SVG glyphs of colour fonts drawn by the SVG renderer: hooks given to
// the font engine once, after which loading a glyph in colour gives its
// SVG drawing as a premultiplied BGRA bitmap.
namespace Platform::draw2d {

// library: the FT_Library. False when the engine takes no SVG hooks.
bool installSvgGlyphHooks(void* library);

}  // namespace Platform::draw2d
