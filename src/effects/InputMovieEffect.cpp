/*
 * Turns timeline frames into times in a movie, sound or scene, fetches the picture or sound for
 * that time from the caches, and keeps object length and play position in step when the user
 * edits. For rendering, a raw time is computed from position and speed, wrapped for looping or
 * backward play, and then limited to the play range. Item events enter through dispatch, which
 * leads to handlers that rewrite the position values or resize the object. Nearly all of this
 * depends on the media length, so checkMedia has to succeed before times or ranges are used. The
 * items are reached through pointers bound beforehand.
 */
#include "effects/InputMovieEffect.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>

#include "core/StringHelper.h"
#include "edit/EditService.h"
#include "edit/FrameRate.h"
#include "edit/Object.h"
#include "edit/Project.h"
#include "edit/Scene.h"
#include "edit/UndoService.h"
#include "edit/UpdateSection.h"
#include "effect/AudioRenderContext.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemFile.h"
#include "effect/EffectItemInteger.h"
#include "effect/EffectItemNumber.h"
#include "effect/MovementBase.h"
#include "effect/RenderContext.h"
#include "effects/BasicOutput.h"
#include "effects/MediaPlayPosition.h"
#include "media/audio/AudioBuffer.h"
#include "media/gpu/ResourceBuffer.h"
#include "media/gpu/ResourceConvert.h"
#include "media/image/ImageBuffer.h"
#include "render/cache/CacheService.h"
#include "render/cache/ScenePath.h"
#include "plugin/InputFile.h"
#include "plugin/InputPlugin.h"
#include "plugin/InputService.h"

namespace Effect {

namespace {

// Movements are recognised by comparing these texts with the movement's name, so they must match
// it exactly.
constexpr const wchar_t* kNoMove = L"移動無し";
constexpr const wchar_t* kPlayRange = L"再生範囲";
// Speeds at or below 10 % leave the object's length alone.
constexpr double kSlowestFit = 0.09999989718198776;

// An item without a movement matches no name, so it counts neither as unmoved nor as a play range.
bool movedBy(const EffectItemNumber& item, const wchar_t* name) {
    return item.movement && std::wcscmp(item.movement->name, name) == 0;
}

}  // namespace

void InputMovieEffect::initPositionItem() { preparePlayPosition(*positionItem); }

// Only the addresses are kept, so the items must live as long as this object. positionItem has to
// be set before initPositionItem, which dereferences it.
void InputMovieEffect::bindFileItems(EffectItemNumber& position, EffectItemNumber& speed, EffectItemFile& file,
                                     EffectItemCheck& loop, int32_t kind) {
    speed.notify = 1;
    file.notify = 1;
    positionItem = &position;
    speedItem = &speed;
    fileItem = &file;
    loopItem = &loop;
    mediaKind = kind;
    initPositionItem();
}

// True when the position only says where playback begins and the speed carries it on. With any
// other movement the position's value is itself the media time.
bool InputMovieEffect::rangeDriven() const {
    return movedBy(*positionItem, kNoMove) || movedBy(*positionItem, kPlayRange);
}

bool InputMovieEffect::speedFixed() const { return movedBy(*speedItem, kNoMove); }

bool InputMovieEffect::looping() const { return loopItem && loopItem->value != 0; }

InputMovieEffect::Geometry InputMovieEffect::geometryOf(const Edit::Object& object) {
    return {object.start, object.end, object.midpoints};
}

// A missing scene or a rate that is not positive gives the default of 30/1, which keeps the
// divisions by the rate valid.
InputMovieEffect::FrameRate InputMovieEffect::rateOf(const Edit::Scene* scene) {
    if (!scene || scene->videoRate <= 0 || scene->videoScale <= 0) return {};
    return {scene->videoRate, scene->videoScale};
}

// Media time before wrapping and limiting. With a fixed speed it is linear: position 5, speed 200
// and 60 frames after the start at 30 fps give 5 + 2 * 2 = 9 seconds. Frames before the start are
// allowed and give earlier times, which onObjectRangeChanged needs when an edge is pulled
// outwards.
double InputMovieEffect::getPlayTime(FrameRate rate, const Geometry& geometry, int32_t frame) const {
    const double p0 = positionItem->keyValue(0);
    if (speedFixed()) return p0 + rate.seconds(frame - geometry.start) * speedItem->keyValue(0) / 100;
    const Render::SectionPosition at =
        Render::SectionPosition::locate(geometry.start, geometry.end, geometry.midpoints, frame, frame);
    // With a changing speed, every section already passed adds its whole span at its own speed,
    // and the current one adds the part played. After 30 frames at 100 % and 30 more at 50 %, at
    // 30 fps, the time has advanced by 1 + 0.5 seconds.
    double t = p0;
    int32_t sectionStart = geometry.start;
    for (int32_t i = 0; i < at.index; ++i) {
        const int32_t span =
            Render::SectionPosition::sectionLength(geometry.start, geometry.end, geometry.midpoints, i);
        t += rate.seconds(span) * speedItem->keyValue(i) / 100;
        sectionStart += span;
    }
    return t + rate.seconds(frame - sectionStart) * speedItem->keyValue(at.index) / 100;
}

// The start is held within the media. An end of 0 or beyond the media means the media's end, and
// an end before the start is raised to it. With a length of 10, the values 2 and 0 give 2 to 10,
// while 4 and 3 give 4 to 4.
std::pair<double, double> InputMovieEffect::getPlayRange() const {
    if (!movedBy(*positionItem, kPlayRange)) return {0, length};
    const double lo = std::clamp(positionItem->keyValue(0), 0.0, std::max(length, 0.0));
    const double r1 = positionItem->keyValue(1);  // value 0 when there is one value
    const double hi = (r1 > 0 && r1 <= length) ? std::max(r1, lo) : length;
    return {lo, hi};
}

// Backward play counts down from the start of the range, so the range's span is added at the end
// to make it run down from the end instead. In a range of 2 to 6 at -100 %, one second in, the raw
// time 1 becomes 5.
double InputMovieEffect::wrapPlayTime(double t, std::pair<double, double> range) const {
    const auto [lo, hi] = range;
    const bool backwards = speedItem->keyValue(0) < 0 && rangeDriven();
    if (looping()) {
        const double span = hi - lo;
        // An empty range would make fmod return NaN.
        if (span <= 0) return lo;
        // fmod keeps the sign of its first argument, so the remainder is moved to the side the
        // direction needs. Playing forwards in 2 to 6, time 7 leaves 1 and becomes 3, and time 1
        // leaves -1 and becomes 5.
        const double r = std::fmod(t - lo, span);
        t = backwards ? (r > 0 ? r - span : r) + lo : (r < 0 ? r + span : r) + lo;
    }
    if (backwards) t += hi - lo;
    return t;
}

// When the range drives the position, context.object is dereferenced and must be set. The frame
// offset is applied in that case only.
std::pair<double, double> InputMovieEffect::rawTime(const Render::RenderContext& context) const {
    // (time before wrapping, whether the position drives it by range)
    if (rangeDriven())
        return {getPlayTime(rateOf(context.scene), geometryOf(*context.object),
                            context.frame + context.mediaFrameOffset),
                1};
    // The context is const here, so getValue works on a copy.
    Render::RenderContext copy = context;
    return {static_cast<float>(positionItem->getValue(copy)), 0};
}

double InputMovieEffect::getVideoTime(Render::RenderContext& context) const {
    const auto [raw, byRange] = rawTime(context);
    const auto range = getPlayRange();
    const double t = wrapPlayTime(raw, range);
    // A positive frame offset may look past the end of the play range, up to the end of the media.
    // In a range of 2 to 6 of a 10 second file, time 7 is held at 6 without an offset but stays 7
    // with one.
    const double upper = (context.mediaFrameOffset > 0 && byRange != 0) ? length : range.second;
    return t > upper ? upper : std::max(t, range.first);
}

double InputMovieEffect::getVideoStep(const Render::RenderContext& context) const {
    const FrameRate rate = rateOf(context.scene);
    if (!rangeDriven() || !context.object) return rate.seconds(1);
    const Geometry geometry = geometryOf(*context.object);
    const int32_t frame = context.frame + context.mediaFrameOffset;
    // Taken from the unwrapped times, so the jump where a loop begins again does not count as a
    // huge step. The absolute value covers backward play; 200 % at 30 fps gives 2/30 second.
    return std::fabs(getPlayTime(rate, geometry, frame + 1) - getPlayTime(rate, geometry, frame));
}

// Unlike the picture, which holds at the edge of the range, sound outside it is not clamped. The
// result is then length + 1, which the callers' test against length turns into silence. The end of
// the range itself already counts as outside.
double InputMovieEffect::getAudioTime(const Render::AudioRenderContext& context) const {
    Render::RenderContext video;
    // Copies the part both context types share, so that rawTime serves sound as well.
    static_cast<Render::ContextBase&>(video) = context;
    const auto range = getPlayRange();
    const double t = wrapPlayTime(rawTime(video).first, range);
    if (t < range.first || t >= range.second) return length + 1.0;
    return t;
}

double InputMovieEffect::getAudioSpeed(const Render::AudioRenderContext& context) const {
    const int32_t k = context.section.index;
    double factor = speedItem->keyValue(k) / 100;
    // When the position moves by itself, its direction comes from its key values: from 8 to 3 the
    // sound plays backwards even though the speed is positive.
    if (!rangeDriven() && positionItem->keyValue(k + 1) < positionItem->keyValue(k)) factor = -factor;
    return factor;
}

// Media seconds between the object's start and this frame, at the current section's speed. Callers
// subtract it from the audio time: at a fixed 200 %, 60 frames in at 30 fps, the time is position
// + 4 and the offset 4, so without looping the cache gets the same starting position at every
// frame of forward play.
double InputMovieEffect::getAudioStartOffset(const Render::AudioRenderContext& context) const {
    const double v = std::fabs(speedItem->keyValue(context.section.index) / 100);
    const int32_t start = context.object ? context.object->start : 0;
    return v * rateOf(context.scene).seconds(static_cast<double>(context.frame) - start);
}

std::wstring InputMovieEffect::mediaPath() const {
    // A bound scene item decides alone: id 3 gives "*3", and id 0 means no scene.
    if (sceneItem) return sceneItem->value != 0 ? L"*" + std::to_wstring(sceneItem->value) : std::wstring();
    return fileItem ? fileItem->path : std::wstring();
}

bool InputMovieEffect::checkMedia() {
    const std::lock_guard guard(probeMutex_);
    // A scene is measured anew at every call, before the probed shortcut, because its length can
    // change with editing. A missing or empty scene leaves the length at 0 and counts as no media.
    if (sceneItem) {
        hasVideo = hasAudio = 1;
        probed = 1;
        length = 0;
        // The scene is found the way the caches find it when they render it.
        if (const Cache::CacheService* caches = Cache::CacheService::get(); caches && sceneItem->value != 0)
            if (const auto scene = Cache::sceneFromPath(caches->imageCache.sceneSource(), mediaPath()))
                length = rateOf(scene.get()).seconds(scene->length);
        return length != 0;
    }
    // The earlier result is reused, but the answer still depends on the stream this source needs.
    if (probed) return mediaKind == 2 ? hasAudio != 0 : hasVideo != 0;
    Plugin::InputService* input = Plugin::InputService::get();
    const std::shared_ptr<Plugin::InputFile> file =
        input && fileItem && !fileItem->path.empty() ? input->getInputFile(fileItem->path, mediaKind) : nullptr;
    if (!file) {
        // Not remembered here: a file that appears or becomes readable later
        // plays then. The input service keeps the failure until the file
        // changes on disk, so asking again opens nothing.
        hasVideo = hasAudio = 0;
        length = 0;
        return false;
    }
    const Plugin::InputFile::Info& info = file->info;
    hasVideo = (info.flags & Plugin::InputFile::kVideo) != 0;
    hasAudio = (info.flags & Plugin::InputFile::kAudio) != 0;
    // Sound is measured by samples and video by frames: 300 frames at 30000/1001 last 10.01
    // seconds. The conversion to double comes first so that no fraction is cut off, and a rate of
    // 0 gives length 0 instead of a division by zero.
    if (mediaKind == 2)
        length = info.sampleRate > 0 ? static_cast<double>(info.audioSampleCount) / info.sampleRate : 0;
    else
        length = info.rate > 0 ? static_cast<double>(info.frameCount) * info.scale / info.rate : 0;
    probed = 1;
    return true;
}

namespace {

// Only the standard draw of the object reads what the input hands over.
bool drawnOnly(const Render::RenderContext& context, const EffectBase* owner) {
    if (!owner || context.drawOnlyInput != owner || context.plainPlacement || !context.chain ||
        context.chain->empty())
        return false;
    // The second effect has to be the standard output itself. With another effect in that place
    // the frame is converted at once, since that effect may read the pixels.
    const auto& effects = context.chain->front()->effects;
    return effects.size() >= 2 && dynamic_cast<const BasicOutput*>(effects[1].get()) != nullptr;
}

}  // namespace

std::shared_ptr<Media::ResourceBuffer> InputMovieEffect::readVideo(Render::RenderContext& context,
                                                                   std::shared_ptr<Media::ResourceBuffer>& kept,
                                                                   const EffectBase* owner) {
    Cache::CacheService* caches = Cache::CacheService::get();
    const std::wstring path = mediaPath();
    // checkMedia comes before getVideoTime because the time is limited by the length it finds.
    if (!caches || path.empty() || !checkMedia()) return nullptr;
    const std::shared_ptr<Media::ImageBuffer> image = caches->imageCache.getMovieFrame(path, getVideoTime(context), getVideoStep(context));
    if (!image || image->width == 0 || image->height == 0) return nullptr;
    // A use count above 1 means someone still holds the earlier picture; writing into it would
    // change the image under them.
    if (!kept || kept.use_count() > 1) kept = std::make_shared<Media::ResourceBuffer>(image->width, image->height);
    if (drawnOnly(context, owner))
        Media::ResourceConvert().convertWhenRead(*image, *kept);
    else
        Media::ResourceConvert().convert(*image, *kept);
    return kept;
}

// Asks with the same path, time and step as readVideo, so that the cache prepares the frame that
// will be wanted.
void InputMovieEffect::preloadVideo(Render::RenderContext& context) {
    Cache::CacheService* caches = Cache::CacheService::get();
    const std::wstring path = mediaPath();
    if (caches && !path.empty() && checkMedia()) caches->imageCache.preloadMovieFrame(path, getVideoTime(context), getVideoStep(context));
}

std::shared_ptr<Media::AudioBuffer> InputMovieEffect::readAudio(Render::AudioRenderContext& context) {
    Cache::CacheService* caches = Cache::CacheService::get();
    const std::wstring path = mediaPath();
    if (!caches || path.empty() || !checkMedia()) return nullptr;
    const double t = getAudioTime(context);
    // Also catches the length + 1 that getAudioTime returns outside the play range.
    if (t >= length) return nullptr;
    return caches->audioCache.getAudio(path, {context.range.offset, static_cast<uint32_t>(context.range.rate)},
                                       context.range.count, t - getAudioStartOffset(context), getAudioSpeed(context));
}

void InputMovieEffect::preloadAudio(Render::AudioRenderContext& context) {
    Cache::CacheService* caches = Cache::CacheService::get();
    const std::wstring path = mediaPath();
    if (!caches || path.empty() || !checkMedia()) return;
    const double t = getAudioTime(context);
    if (t < length)
        caches->audioCache.preloadAudio(path, {context.range.offset, static_cast<uint32_t>(context.range.rate)},
                                        context.range.count, t - getAudioStartOffset(context), getAudioSpeed(context));
}

// Rewrites the play position so that each remaining frame still shows what it showed before a
// split or edge move. This works only for one constant speed without looping, where time and frame
// map one to one. With position 2 at 100 % and 30 fps, moving the start from frame 100 to 130
// makes the position 3.
bool InputMovieEffect::onObjectRangeChanged(const ItemEvent& event, const Geometry& former) {
    if (!event.object || !rangeDriven() || !speedFixed() || looping() || !checkMedia()) return false;
    const bool playRange = movedBy(*positionItem, kPlayRange);
    const bool edgeMove = event.kind == ItemEvent::kStartMoved || event.kind == ItemEvent::kEndMoved;
    // With this editor setting, moving an edge leaves a play range as the user set it; a split is
    // still followed.
    if (playRange && edgeMove)
        if (Edit::EditService* edit = Edit::EditService::instance(); edit && edit->settings().fixedMovieTimeRange)
            return false;
    const Edit::Object& object = *event.object;
    const FrameRate rate = rateOf(event.scope ? event.scope->scene.get() : nullptr);
    const bool startChanged = object.start != former.start;
    const bool endChanged = object.end != former.end;
    const auto [lo, hi] = getPlayRange();
    const double first = playRange ? lo : positionItem->keyValue(0);
    // c and d become the new start and end of the range. They are computed from the former
    // geometry and the item's old values, so nothing may be written to positionItem before this is
    // finished.
    double c = first;
    double d = hi;
    if (speedItem->keyValue(0) >= 0) {
        if (startChanged) c = getPlayTime(rate, former, object.start);
        // The end frame is inclusive, hence the + 1. An object from 0 to 299 playing 0 to 10
        // seconds at 30 fps and cut at 149 gets the new end 150 / 30 = 5.
        if (endChanged) d = getPlayTime(rate, former, object.end + 1);
    } else {
        // Playing backwards, the object's end shows the start of the range, so the edges swap
        // roles. Adding d - c is the same shift as in wrapPlayTime: cutting a 10 second range
        // after 5 seconds gives -5 + 10 = 5 as the new start.
        if (endChanged) c = getPlayTime(rate, former, object.end + 1) + d - c;
        if (startChanged) d = getPlayTime(rate, former, object.start) + d - c;
    }
    // Recorded before the values are written, so that undo holds the former ones. A split records
    // nothing here.
    if (event.kind != ItemEvent::kSplit && event.effect)
        if (Undo::UndoService* undo = Undo::UndoService::get()) undo->addEffectUndoUpdate(event.effect);
    if (event.scope) {
        event.scope->effectStateChanged = true;
        event.scope->objectChanged = true;
    }
    const double p = std::clamp(c, 0.0, std::max(length, 0.0));
    positionItem->setValue(p, 0);
    // The lower bound is the new start, so the range cannot turn inside out.
    if (playRange) positionItem->setValue(std::clamp(d, p, std::max(length, p)), 1);
    // Pulling an edge outwards may leave the object longer than the media that remains; this
    // shortens it again.
    if (edgeMove) fitObjectLength(event, false);
    return true;
}

// Sizes the object to the media it plays. With reset the position returns to the whole medium and
// the object may grow or shrink; without it the object is only ever shortened. Objects with
// midpoints are left alone.
bool InputMovieEffect::fitObjectLength(const ItemEvent& event, bool reset) {
    if (!event.object || !rangeDriven() || !speedFixed() || looping() || !event.object->midpoints.empty() ||
        !checkMedia())
        return false;
    const bool playRange = movedBy(*positionItem, kPlayRange);
    double c = playRange ? getPlayRange().first : positionItem->keyValue(0);
    double end = getPlayRange().second;
    if (reset) {
        positionItem->setValue(0, 0);
        if (playRange) positionItem->setValue(length, 1);
        c = 0;
        end = length;
    }
    const double f = speedItem->keyValue(0) / 100;
    // Comes after the reset, so a very slow speed still resets the position but keeps the object's
    // length. It also keeps a speed of 0 out of the division below.
    if (std::fabs(f) <= kSlowestFit) return false;
    Edit::Scene* scene = event.scope ? event.scope->scene.get() : nullptr;
    const FrameRate rate = rateOf(scene);
    // Media seconds divided by the speed, in scene frames: 10 seconds at 200 % and 30 fps make 150
    // frames. The result is at least one frame.
    const int32_t n =
        std::max<int32_t>(1, static_cast<int32_t>(std::lround(std::fabs((end - c) / f) * rate.rate / rate.scale)));
    Edit::Object& object = *event.object;
    // Both edges belong to the object, so its present length is end - start + 1.
    if (!reset && n >= object.end - object.start + 1) return false;
    const bool edgeMove = event.kind == ItemEvent::kStartMoved || event.kind == ItemEvent::kEndMoved;
    // Here too undo must come before the resize. A given file and edge moves add no object undo at
    // this point.
    if (event.kind != ItemEvent::kFileGiven && !edgeMove)
        if (Undo::UndoService* undo = Undo::UndoService::get()) undo->addObjectUndoUpdate(event.object);
    if (event.scope) {
        event.scope->objectChanged = true;
        event.scope->layersChanged = true;
    }
    // The last argument tells the scene whether the start was the edge that moved.
    if (scene) scene->resizeObjectLength(object, n, event.kind == ItemEvent::kStartMoved);
    return true;
}

// After a speed change the played range stays and the object's length follows, growing as well as
// shrinking. A range of 2 to 8 seconds at 50 % and 30 fps takes 6 / 0.5 * 30 = 360 frames. Without
// a scene the object is not resized, though undo and the update flags are still set.
bool InputMovieEffect::fitLengthToSpeed(const ItemEvent& event) {
    if (!event.object || !rangeDriven() || !speedFixed() || looping() || !event.object->midpoints.empty() ||
        !checkMedia())
        return false;
    const double f = speedItem->keyValue(0) / 100;
    if (std::fabs(f) <= kSlowestFit) return false;
    const auto [lo, hi] = getPlayRange();
    Edit::Scene* scene = event.scope ? event.scope->scene.get() : nullptr;
    const FrameRate rate = rateOf(scene);
    const int32_t n =
        std::max<int32_t>(1, static_cast<int32_t>(std::lround(std::fabs((hi - lo) / f) * rate.rate / rate.scale)));
    if (Undo::UndoService* undo = Undo::UndoService::get()) undo->addObjectUndoUpdate(event.object);
    if (event.scope) {
        event.scope->objectChanged = true;
        event.scope->layersChanged = true;
    }
    if (scene) scene->resizeObjectLength(*event.object, n, false);
    return true;
}

bool InputMovieEffect::onItemChanged(const ItemEvent& event) {
    {
        // The lock has its own block because checkMedia takes the same mutex below and would
        // otherwise deadlock. Clearing the flag makes it probe the new file.
        const std::lock_guard guard(probeMutex_);
        probed = 0;
    }
    if (!fileItem || fileItem->path.empty()) return false;
    if (checkMedia()) {
        fitObjectLength(event, true);
        return true;
    }
    // A file that cannot be used is dropped from the item, so later renders find an empty path and
    // stop early.
    fileItem->path.clear();
    Edit::Project::postError(L"このファイルには対応していません");
    return false;
}

// The path is set before fitting, because fitObjectLength probes whatever the item holds. A file
// that does not open leaves the object's length and position alone, and its path is kept, unlike
// in onItemChanged.
bool InputMovieEffect::onFileGiven(const ItemEvent& event) {
    {
        const std::lock_guard guard(probeMutex_);
        probed = 0;
    }
    if (fileItem) fileItem->setFilePath(event.path);
    fitObjectLength(event, true);
    return true;
}

bool InputMovieEffect::showFileInformation() {
    if (sceneItem) {
        const Edit::EditService* edit = Edit::EditService::instance();
        const std::shared_ptr<Edit::Scene> scene =
            edit != nullptr && sceneItem->value != 0 ? edit->project().getScene(sceneItem->value) : nullptr;
        if (!scene) return false;
        scene->showInfoToolTip();
        return true;
    }
    if (!fileItem || fileItem->path.empty()) return false;
    Edit::Scene::showInfoTip(fileInformation());
    return true;
}

// Reads everything from the input file itself rather than from the probed state, so it is also
// right before the first probe. The total time follows mediaKind, while the video and audio lines
// appear for whichever streams the file has.
std::wstring InputMovieEffect::fileInformation() {
    if (!fileItem || fileItem->path.empty()) return {};
    const std::wstring& path = fileItem->path;
    Plugin::InputService* input = Plugin::InputService::get();
    const auto file = input ? input->getInputFile(path, mediaKind) : nullptr;
    if (!file) return path;
    const Plugin::InputFile::Info& info = file->info;
    const double seconds =
        mediaKind == 2 ? (info.sampleRate > 0 ? static_cast<double>(info.audioSampleCount) / info.sampleRate : 0)
                       : (info.rate > 0 ? static_cast<double>(info.frameCount) * info.scale / info.rate : 0);
    wchar_t total[16];
    System::formatTimeSeconds(total, seconds);
    std::wstring text = path + L"\nTotalTime: " + total + L"\n";
    if (info.flags & Plugin::InputFile::kVideo) {
        // A format not listed here leaves its name empty; size and frame rate are still shown.
        const wchar_t* format = info.videoFormat == 10    ? L"RGBA64bit(HF64)"
                                : info.videoFormat == 11  ? L"RGBA64bit(PA64)"
                                : info.videoFormat == 13  ? L"YC48"
                                : info.videoFormat == 87  ? L"RGB32bit"
                                : info.videoFormat == 88  ? L"RGB24bit"
                                : info.videoFormat == 107 ? L"YUY2"
                                                          : L"";
        text += L"Video: " + std::to_wstring(info.width) + L" x " + std::to_wstring(info.height) + L" / " +
                System::formatDecimal(
                    Edit::getFrameRateValue(static_cast<int32_t>(info.rate), static_cast<int32_t>(info.scale))) +
                L"fps / " + format + L"\n";
    }
    if (info.flags & Plugin::InputFile::kAudio) {
        const wchar_t* format = info.audioFormatTag == 1 ? L"PCM" : info.audioFormatTag == 3 ? L"PCM(float)" : L"";
        // Divided by 1000.0 to keep the fraction, so 44100 shows as 44.1. The format name and bit
        // depth are joined directly, as in "PCM16bit".
        text += L"Audio: " + System::formatDecimal(info.sampleRate / 1000.0) + L"khz / " +
                std::to_wstring(info.channels) + L"ch / " + format + std::to_wstring(info.bitsPerSample) + L"bit\n";
    }
    text += L"Plugin: ";
    if (file->plugin) text += file->plugin->name;
    return text;
}

bool InputMovieEffect::dispatch(const ItemEvent& event) {
    switch (event.kind) {
    // A new speed needs no new probe, only a new length. A change of any other item is treated as
    // a change of file.
    case ItemEvent::kItemChanged: return event.item == speedItem ? fitLengthToSpeed(event) : onItemChanged(event);
    case ItemEvent::kFileGiven: return onFileGiven(event);
    case ItemEvent::kFileInformation: return showFileInformation();
    case ItemEvent::kSplit:
        // The piece plays on from where the object it was cut from was.
        return event.object && event.splitFrom && onObjectRangeChanged(event, geometryOf(*event.splitFrom));
    case ItemEvent::kStartMoved:
    case ItemEvent::kEndMoved: {
        if (!event.object) return false;
        // The object already has its new edge and the event carries the old one. Putting
        // event.frame back into a copy rebuilds the former geometry: for a start moved from 100 to
        // 130, the object holds 130 and the event 100.
        Geometry former = geometryOf(*event.object);
        (event.kind == ItemEvent::kStartMoved ? former.start : former.end) = event.frame;
        return onObjectRangeChanged(event, former);
    }
    default: return false;
    }
}

}  // namespace Effect
