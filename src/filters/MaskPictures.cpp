/*
 * Answers requests for mask pictures by forwarding them to the image cache, the figure list, the
 * frame's named buffers and the default instances of the clipping and blurring effects. The object
 * installs itself in two static slots on construction, through which mask code can reach it
 * without depending on these services. It keeps no pictures itself. When a needed service is
 * absent, lookups return null or false and preloads do nothing.
 */
#include "filters/MaskPictures.h"

#include "edit/Scene.h"
#include "effect/EffectService.h"
#include "effect/RenderContext.h"
#include "filters/AngleClipFilter.h"
#include "filters/BokashiFilter.h"
#include "filters/FilterPasses.h"
#include "filters/LineClipFilter.h"
#include "media/figure/FigureList.h"
#include "media/gpu/ResourceBuffer.h"
#include "media/gpu/ResourceService.h"
#include "render/ResourceCache.h"
#include "render/cache/CacheService.h"
#include "render/cache/ScenePath.h"
#include "render/cache/SceneSource.h"

namespace Effect {
namespace {

// Looked up anew on each call because the service may not exist, so callers have to check for
// null.
Cache::ImageCache* imageCache() {
    Cache::CacheService* caches = Cache::CacheService::get();
    return caches ? &caches->imageCache : nullptr;
}

std::shared_ptr<Media::ResourceBuffer> upload(const std::shared_ptr<Media::ImageBuffer>& image) {
    return Media::ResourceBuffer::createFromImageBuffer(image);
}

}  // namespace

// Only a reference is kept, so the effect service must outlive this object.
MaskPictures::MaskPictures(const EffectService& effects) : effects_(effects) {
    Resource::MaskSource::installed = this;
    MaskImageSource::installed = this;
}

MaskPictures::~MaskPictures() {
    // Each slot is cleared only if it still points here, so destroying an older object doesn't
    // remove one installed after it.
    if (Resource::MaskSource::installed == this) Resource::MaskSource::installed = nullptr;
    if (MaskImageSource::installed == this) MaskImageSource::installed = nullptr;
}

std::shared_ptr<Media::ImageBuffer> MaskPictures::getImage(const std::wstring& path) const {
    Cache::ImageCache* cache = imageCache();
    return cache ? cache->getImage(path) : nullptr;
}

void MaskPictures::clipSector(Media::ResourceBuffer& mask, float baseAngle, float rangeAngle, int32_t blur) const {
    effects_.getDefaultEffect<AngleClipFilter>().clipSector(mask, baseAngle, rangeAngle, 0, 0, blur, false);
}

void MaskPictures::clipLine(Media::ResourceBuffer& mask, float angle, float offsetX, float offsetY,
                            int32_t blur) const {
    // Band width 0 selects the half-plane cut, which is drawn into the mask in place.
    effects_.getDefaultEffect<LineClipFilter>().clipLine(mask, angle, 0, offsetX, offsetY, blur);
}

std::unique_ptr<Media::ResourceBuffer> MaskPictures::blur(Media::ResourceBuffer& mask, int32_t size) const {
    // The blur hands on images of its own round; the caller owns its mask alone.
    std::shared_ptr<Media::ResourceBuffer> borrowed(&mask, [](Media::ResourceBuffer*) {});
    auto blurred = effects_.getDefaultEffect<BokashiFilter>().blurImage(borrowed, size, 0, 2);
    // Null tells the caller that there is no new picture. The borrowed handle must not be passed
    // on either, since it doesn't keep the mask alive.
    if (!blurred || blurred == borrowed) return nullptr;
    // The blurred image is held by a shared pointer, which can't give up ownership, so the caller
    // gets a copy.
    return blurred->clone();
}

std::shared_ptr<Media::ResourceBuffer> MaskPictures::figure(int32_t index, uint32_t width, uint32_t height) const {
    const Resource::ResourceService* resources = Resource::ResourceService::get();
    if (!resources || !resources->figures) return nullptr;
    return resources->figures->createMask(index, width, height);
}

std::shared_ptr<Media::ResourceBuffer> MaskPictures::file(const std::wstring& path) const {
    Cache::ImageCache* cache = imageCache();
    return cache ? upload(cache->getImage(path)) : nullptr;
}

std::shared_ptr<Media::ResourceBuffer> MaskPictures::named(const Render::RenderContext& context,
                                                           const std::string& name) const {
    if (!context.resourceCache) return nullptr;
    const auto found = context.resourceCache->find(name);
    // Copied so that drawing into the mask can't change the named buffer.
    return found ? FilterPasses::copyImage(*found) : nullptr;
}

std::shared_ptr<Media::ResourceBuffer> MaskPictures::sceneFrame(int32_t sceneId, double seconds) const {
    Cache::ImageCache* cache = imageCache();
    // A scene is read through the movie path of the cache, under a path made from its id.
    return cache ? upload(cache->getMovieFrame(Cache::makeScenePath(sceneId), seconds)) : nullptr;
}

bool MaskPictures::sceneSeconds(int32_t sceneId, double& seconds) const {
    Cache::ImageCache* cache = imageCache();
    Cache::SceneSource* scenes = cache ? cache->sceneSource() : nullptr;
    // Ids of 0 or below are rejected without asking the scene source.
    const auto scene = scenes && sceneId > 0 ? scenes->findScene(sceneId) : nullptr;
    if (!scene || scene->videoRate <= 0 || scene->videoScale <= 0) return false;
    // Length in frames times scale over rate: 300 frames at 30000/1001 last 10.01 seconds. The
    // cast comes first so that the whole calculation runs in floating point. On failure the
    // caller's value is left untouched.
    seconds = static_cast<double>(scene->length) * scene->videoScale / scene->videoRate;
    return true;
}

void MaskPictures::preloadFile(const std::wstring& path) const {
    if (Cache::ImageCache* cache = imageCache()) cache->preloadImage(path);
}

void MaskPictures::preloadSceneFrame(int32_t sceneId, double seconds) const {
    // Uses the same path and time as sceneFrame, so both calls refer to the same frame.
    if (Cache::ImageCache* cache = imageCache()) cache->preloadMovieFrame(Cache::makeScenePath(sceneId), seconds);
}

}  // namespace Effect
