/*
 * Builds the list of figures once, in the constructor, and draws them by index. Built-in shapes
 * come first and the files found by listNamedFiles follow; names is then filled from the finished
 * list, so a figure has the same index in both. createFigure and createMask differ only in the
 * colour, line and format they pass to the figure's createImage.
 */
#include "media/figure/FigureList.h"

#include <algorithm>
#include <exception>

#include "core/File.h"
#include "core/FileName.h"
#include "core/Log.h"
#include "core/TextConvert.h"
#include "media/gpu/Direct3DService.h"
#include "media/figure/NamedFile.h"
#include "media/gpu/ResourceBuffer.h"

namespace Resource {

FigureList::FigureList(const std::vector<std::unique_ptr<PathData>>& paths, const std::wstring& pattern) {
    struct Builtin {
        const wchar_t* name;
        int path;
        int32_t kind;
    };
    // A row's position is its figure's index, so moving a row changes which figure a stored index
    // means. With these eight rows the first file gets index 8. Background and rectangle share the
    // square path and differ only in kind.
    static constexpr Builtin kBuiltins[] = {
        {L"背景", PathData::kSquare, FigureData::kBackground},  {L"円", PathData::kCircle, FigureData::kCircle},
        {L"四角形", PathData::kSquare, FigureData::kRectangle}, {L"三角形", PathData::kTriangle, FigureData::kPath},
        {L"五角形", PathData::kPentagon, FigureData::kPath},    {L"六角形", PathData::kHexagon, FigureData::kPath},
        {L"星型", PathData::kStar, FigureData::kPath},          {L"ハート", PathData::kHeart, FigureData::kPath},
    };
    for (const Builtin& b : kBuiltins)
        figures.emplace_back(b.name, size_t(b.path) < paths.size() ? paths[size_t(b.path)].get() : nullptr,
                             std::wstring(), b.kind);
    std::vector<NamedFile> files;
    // A folder that cannot be read is logged and leaves the list with the built-in shapes alone.
    try {
        files = listNamedFiles(pattern);
    } catch (const std::exception& e) {
        System::Log::warn("Resource::FigureList::FigureList", "figure folder not read. %s", e.what());
    }
    for (NamedFile& file : files)
        figures.emplace_back(std::move(file.name), nullptr, std::move(file.path), FigureData::kPath);
    for (size_t i = 0; i < figures.size(); ++i) names[int32_t(i)] = figures[i].name;
}

std::shared_ptr<Media::ResourceBuffer> FigureList::createFigure(int32_t index, uint32_t width, uint32_t height,
                                                                const Media::ColorRgba& color, float lineWidth,
                                                                bool round) const {
    // The sign is tested first, because a negative index would turn into a huge unsigned one.
    if (index < 0 || size_t(index) >= figures.size()) return nullptr;
    return figures[size_t(index)].createImage(width, height, color, lineWidth, round, 0);
}

std::shared_ptr<Media::ResourceBuffer> FigureList::createMask(int32_t index, uint32_t width, uint32_t height) const {
    if (index < 0 || size_t(index) >= figures.size()) return nullptr;
    // Opaque black makes the alpha the coverage. The line width of 65536 forces a filled shape:
    // twice that is 131072, more than the inner size of ordinary images, so no outline is chosen.
    return figures[size_t(index)].createImage(width, height, {0, 0, 0, 1}, 65536, false,
                                              Media::Direct3DService::get()->maskFormat);
}

}  // namespace Resource
