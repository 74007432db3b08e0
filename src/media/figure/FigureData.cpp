/*
 * Draws a figure in one colour into a GPU buffer. createImage first settles the size, then hands
 * figures without a path to the SVG code; the others get a pooled buffer that is either cleared to
 * the colour or cleared to transparent and drawn with an outline or a fill. The background's size
 * comes from a reader shared by all figures, which has to be installed before a background can be
 * drawn.
 */
#include "media/figure/FigureData.h"

#include <algorithm>

#include "media/gpu/PathData.h"
#include "media/figure/SvgDocument.h"
#include "media/gpu/Direct3DService.h"
#include "media/gpu/RenderTargetDirect3D.h"
#include "media/gpu/ResourceBuffer.h"
#include "media/gpu/ResourceService.h"
#include "media/gpu/StyleBrush.h"
#include "platform/draw2d/Geometry.h"

namespace Resource {

namespace D2 = Platform::draw2d;

namespace {
// A function-local static is built on first use, so a reader can be installed even while other
// statics are still being constructed.
FigureData::SceneSizeReader& sceneSizeReader() {
    static FigureData::SceneSizeReader reader;
    return reader;
}
}  // namespace

FigureData::SceneSizeReader FigureData::setSceneSizeReader(SceneSizeReader reader) {
    std::swap(sceneSizeReader(), reader);
    return reader;
}

std::shared_ptr<Media::ResourceBuffer> FigureData::createImage(uint32_t width, uint32_t height,
                                                               const Media::ColorRgba& color, float lineWidth,
                                                               bool round, int32_t format) const {
    // The caller's size is dropped for a background; without a reader it stays 0 and the result is
    // null.
    if (kind == kBackground) {
        width = height = 0;
        if (const SceneSizeReader& sceneSize = sceneSizeReader()) sceneSize(width, height);
    }
    if (width == 0 || height == 0) return nullptr;
    if (path == nullptr) return Media::SvgDocument::createResourceBuffer(file, width, height, color, format);
    Media::Direct3DService* d3d = Media::Direct3DService::get();
    auto buffer = d3d->pooledImage(width, height, format);
    if (!buffer->texture) return nullptr;
    // Borders that meet in the middle cover the whole box, so a clear replaces the drawing. At a
    // width of 100, a line of 50 already does this.
    if ((kind == kBackground || kind == kRectangle) &&
        (lineWidth * 2 >= float(width) || lineWidth * 2 >= float(height))) {
        const float c[4] = {color.r, color.g, color.b, color.a};
        d3d->context->clearRenderTargetView(buffer->getRenderTargetView(), c);
        return buffer;
    }
    const float transparent[4] = {0, 0, 0, 0};
    d3d->context->clearRenderTargetView(buffer->getRenderTargetView(), transparent);
    {
        Media::RenderTargetDirect3D target(*buffer, true);
        Media::RenderTargetDirect3D::DrawScope scope(target);
        const auto brush = ColorBrush::create(color);
        float w = float(width), h = float(height), o = 0;
        // The circle is inset by half a pixel on each side, so a width of 100 spans 0.5 to 99.5.
        if (kind == kCircle) {
            w -= 1;
            h -= 1;
            o = 0.5f;
        }
        const float r = path->innerRatio;
        const float inner = std::min(w * r, h * r);
        if (target.bitmap) {
            if (r > 0 && (round || inner > lineWidth * 2)) {
                // The stroke is centred on its path, so the path shrinks to keep the line inside.
                // With a ratio of 0.5 and a line of 10 in a 100 x 100 box, i is 20 and the path is
                // 80 wide at offset 10. Capping t at inner keeps i within the shorter side, so no
                // size turns negative.
                const float t = std::min(lineWidth, inner);
                const float i = t / r;
                const auto geometry = path->createPathGeometry(o + i * 0.5f, o + i * 0.5f, w - i, h - i);
                const D2::StrokeStyle* style = nullptr;
                if (round) {
                    ResourceService* resources = ResourceService::get();
                    static StrokeStyleList fallback;  // without the service (tools and tests)
                    style = (resources != nullptr ? resources->strokeStyles : fallback).get(2);
                }
                target.bitmap->drawGeometry(*geometry, *brush, t, style);
            } else {
                const auto geometry = path->createPathGeometry(o, o, w, h);
                target.bitmap->fillGeometry(*geometry, *brush);
            }
        }
    }
    return buffer;
}

}  // namespace Resource
