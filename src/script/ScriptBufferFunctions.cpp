/*
 * Implements the script functions that copy, clear and read image buffers. Buffers are addressed
 * by name: the object's image, the frame, named buffers in the resource cache, and image files as
 * a source. copybuffer resolves both names to kinds, checks the pair, fetches the source and then
 * stores it according to the destination. getpixel reads from a CPU copy kept in the script
 * instance, which pixeloption and copybuffer drop when its source changes. Limits are asked before
 * large allocations, and a refusal is returned as a failed call, unlike a missing image, which
 * gives false or no values.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "core/File.h"
#include "effect/RenderContext.h"
#include "media/gpu/Direct3DService.h"
#include "media/gpu/RenderBuffer.h"
#include "media/gpu/ResourceBuffer.h"
#include "media/image/ImageBuffer.h"
#include "media/image/PixelFormat.h"
#include "render/ResourceCache.h"
#include "render/cache/CacheService.h"
#include "script/LuaInstance.h"
#include "script/ScriptFunctions.h"

namespace Plugin::ScriptLibrary {

namespace {

using Image = std::shared_ptr<Media::ResourceBuffer>;

enum class Buffer { kObject, kFrame, kNamed, kFile, kOther };

constexpr std::string_view kCachePrefix = "cache:";
constexpr std::string_view kImagePrefix = "image:";

// Expects full names, so short forms have to go through longSource or longDestination first. The
// temporary buffer and names starting with cache: are one kind, told apart only by their name in
// the resource cache.
Buffer kindOf(std::string_view name) {
    if (name == "object") return Buffer::kObject;
    if (name == "framebuffer") return Buffer::kFrame;
    if (name == "tempbuffer" || name.starts_with(kCachePrefix)) return Buffer::kNamed;
    if (name.starts_with(kImagePrefix)) return Buffer::kFile;
    return Buffer::kOther;
}

std::string_view longSource(std::string_view name) {
    if (name == "frm") return "framebuffer";
    if (name == "tmp") return "tempbuffer";
    if (name == "obj") return "object";
    return name;
}

// Unlike for a source, frm is not expanded here. As a destination it ends up as kOther and is
// refused, while the full word framebuffer is accepted.
std::string_view longDestination(std::string_view name) {
    if (name == "tmp") return "tempbuffer";
    if (name == "obj") return "object";
    return name;
}

bool hasSize(const Image& image) { return image && image->width != 0 && image->height != 0; }

Image findNamed(Render::RenderContext& context, std::string_view name) {
    return context.resourceCache ? context.resourceCache->find(name) : nullptr;
}

// The named buffer at this size, made or replaced when needed; none without a cache.
Image acquireNamed(Render::RenderContext& context, std::string_view name, uint32_t width, uint32_t height) {
    // A zero size is refused rather than raised to 1, and larger sizes are cut to the maximum
    // before the casts to signed.
    if (!context.resourceCache || width == 0 || height == 0) return nullptr;
    width = std::min(width, Media::ResourceBuffer::kMaxSize);
    height = std::min(height, Media::ResourceBuffer::kMaxSize);
    return context.resourceCache->acquire(name, static_cast<int32_t>(width), static_cast<int32_t>(height));
}

// Copies the whole source over the whole destination of the same size.
void copyPass(Media::ResourceBuffer& destination, Media::ResourceBuffer& source) {
    destination.copyRegion(source, 0, 0, destination.width, destination.height);
}

// Has two ways to say no: false alone means there was nothing to copy, while failed is set when an
// error was already reported and the caller must return kFailed.
bool copyToFrame(ScriptCall& call, Media::RenderBuffer* frame, const Image& source, std::string_view sourceName,
                 std::string_view destinationName, bool& failed) {
    if (frame == nullptr || !frame->texture || !hasSize(source)) return false;
    // The resource copy below does no scaling and needs equal dimensions, so a mismatch is
    // reported to the script.
    if (frame->width != source->width || frame->height != source->height) {
        call.fail("different buffer size. src=%.*s dst=%.*s", static_cast<int>(sourceName.size()), sourceName.data(),
                  static_cast<int>(destinationName.size()), destinationName.data());
        failed = true;
        return false;
    }
    Media::Direct3DService* device = Media::Direct3DService::get();
    if (device == nullptr || !device->context || !source->texture) return false;
    if (frame->sampleCount == 1 && frame->format == source->format)
        (void)device->context->copyResource(*frame->texture, *source->texture);
    return true;
}

void clearView(Platform::gpu::View* view, const float color[4]) {
    Media::Direct3DService* device = Media::Direct3DService::get();
    if (view == nullptr || device == nullptr || !device->context) return;
    device->context->clearRenderTargetView(view, color);
}

// The 8-bit BGRA copy pixels are read from, made when missing or of another
// size; null with refused set when the copy would pass a limit.
const Media::ImageBuffer* pixelCopy(ScriptCall& call, bool& refused) {
    constexpr uint32_t kPixelBytes = 4;
    ScriptPluginInstance& instance = *call.instance;
    // Source 1 is the frame; with other values the object's image is read further down.
    if (instance.pixelSource == 1) {
        Media::RenderBuffer* frame = call.renderContext().view.frameBuffer;
        if (frame == nullptr || !frame->texture || frame->width == 0 || frame->height == 0) return nullptr;
        // Reading pixels back from the GPU is costly, so one copy serves repeated calls. Only the
        // size is compared here, which is why copybuffer resets the copy itself when it replaces
        // the object image.
        if (!instance.pixelCopy || instance.pixelCopy->width != frame->width ||
            instance.pixelCopy->height != frame->height) {
            instance.pixelCopy.reset();  // replaced, and not counted against the new one
            if (!call.allowsImage(frame->width, frame->height, kPixelBytes)) {
                refused = true;
                return nullptr;
            }
            instance.pixelCopy = frame->createImageBuffer(Media::PixelFormat::kB8G8R8A8Unorm, false);
            // Work is counted only when a copy is really made, so later reads from the same copy
            // add nothing here.
            call.countWork(uint64_t{frame->width} * frame->height);
        }
        return instance.pixelCopy.get();
    }
    const Image& image = instance.objectImage();
    if (!hasSize(image) || !image->texture) return nullptr;
    if (!instance.pixelCopy || instance.pixelCopy->width != image->width ||
        instance.pixelCopy->height != image->height) {
        Media::Direct3DService* device = Media::Direct3DService::get();
        if (device == nullptr || !device->context) return nullptr;
        // Dropped before the limit check, so a refusal leaves no copy of the old size behind.
        instance.pixelCopy.reset();
        // The copy passes through a texture of the image's own format first.
        if (!call.allowsImage(image->width, image->height, ScriptCall::kImagePixelBytes + kPixelBytes)) {
            refused = true;
            return nullptr;
        }
        // The object's image is first copied to a render buffer of equal format and size, so that
        // the same createImageBuffer conversion as for the frame can produce the BGRA pixels.
        Media::RenderBuffer target(image->format, Media::Direct3DService::SampleDesc{});
        target.createTexture2D(image->width, image->height);
        if (!target.texture) return nullptr;
        (void)device->context->copyResource(*target.texture, *image->texture);
        instance.pixelCopy = target.createImageBuffer(Media::PixelFormat::kB8G8R8A8Unorm, false);
        call.countWork(image.get());
    }
    return instance.pixelCopy.get();
}

// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3. A plain cast would cut both towards
// zero.
int32_t roundHalfAway(float value) { return static_cast<int32_t>(std::lround(value)); }

}  // namespace

int copybuffer(ScriptCall& call) {
    const std::string_view givenDestination = call.string(1);
    const std::string_view givenSource = call.string(2);
    Render::RenderContext& context = call.renderContext();
    ScriptPluginInstance& instance = *call.instance;
    const std::string_view source = longSource(givenSource);
    const std::string_view destination = longDestination(givenDestination);
    const Buffer from = kindOf(source);
    const Buffer to = kindOf(destination);
    // The message shows the expanded names, so a script that passed tmp reads tempbuffer in it.
    const auto invalid = [&] {
        return call.fail("invalid buffer type. src=%.*s dst=%.*s", static_cast<int>(source.size()), source.data(),
                         static_cast<int>(destination.size()), destination.data());
    };
    // The frame can go to the object or a named buffer, the object to a named buffer or the frame,
    // a named buffer to all three, and a file to the object or a named buffer. Files are never
    // written, and the object and the frame cannot be copied onto themselves.
    const bool validPair = (from == Buffer::kFrame && (to == Buffer::kObject || to == Buffer::kNamed)) ||
                           (from == Buffer::kObject && (to == Buffer::kNamed || to == Buffer::kFrame)) ||
                           (from == Buffer::kNamed && to != Buffer::kFile && to != Buffer::kOther) ||
                           (from == Buffer::kFile && (to == Buffer::kObject || to == Buffer::kNamed));
    if (!validPair) return invalid();

    Image sourceImage;
    switch (from) {
    case Buffer::kFrame: {
        Media::RenderBuffer* frame = context.view.frameBuffer;
        if (frame == nullptr || !frame->texture) return call.pushBoolean(false);
        // A new buffer is made from the frame for this call, so the object case below can take it
        // over without cloning it again.
        sourceImage = Image(frame->createResourceBuffer(false));
        break;
    }
    case Buffer::kObject: sourceImage = instance.objectImage(); break;
    case Buffer::kNamed: sourceImage = findNamed(context, source); break;
    case Buffer::kFile: {
        Cache::CacheService* cache = Cache::CacheService::get();
        // The prefix is cut off before the path is resolved: image:a.png looks for a.png.
        const std::wstring path = call.instance->resolveScriptPath(std::string(source.substr(kImagePrefix.size())));
        if (cache != nullptr && System::File::exists(path)) {
            // Limits are checked twice: by path before the file is decoded, and by the decoded
            // size before a GPU buffer is made from it.
            if (!call.allowsFileImage(path)) return ScriptCall::kFailed;
            if (auto decoded = cache->imageCache.getImage(path)) {
                if (!call.allowsImage(decoded->width, decoded->height)) return ScriptCall::kFailed;
                sourceImage = Image(Media::ResourceBuffer::createFromImageBuffer(decoded));
            }
        }
        break;
    }
    case Buffer::kOther: break;
    }
    // One check covers the sources that may come back empty, such as a missing file, an unknown
    // named buffer or an image without size. The script gets false instead of an error.
    if (!hasSize(sourceImage)) return call.pushBoolean(false);
    call.countWork(sourceImage.get());
    // The copy the destination gets, in place of what it held; the frame
    // takes the copy into its own buffer.
    if (to != Buffer::kFrame) {
        const Image replaced = to == Buffer::kObject ? instance.objectImage() : findNamed(context, destination);
        if (!call.allowsImage(sourceImage->width, sourceImage->height, ScriptCall::kImagePixelBytes, replaced.get()))
            return ScriptCall::kFailed;
    }

    switch (to) {
    case Buffer::kObject:
        // The object image gets a buffer of its own: the source stays shared
        // with the cache or the frame.
        instance.setObjectImage(from == Buffer::kFrame ? sourceImage : Image(sourceImage->clone()), true);
        // The CPU copy still holds the old image. Since pixelCopy compares sizes only, a new image
        // of equal size would otherwise be read with stale pixels.
        instance.pixelCopy.reset();
        {
            // The object variables are set again only after the new image is in place. The inner
            // block ends the access section right after that.
            LuaInstance::VariableAccessSection section(*call.instance);
            call.instance->setObjectVariables();
        }
        break;
    case Buffer::kNamed: {
        const Image target = acquireNamed(context, destination, sourceImage->width, sourceImage->height);
        if (!target) return call.pushBoolean(false);
        // Copying a named buffer to its own name can yield the very same buffer, which must not be
        // copied onto itself.
        if (target != sourceImage) copyPass(*target, *sourceImage);
        // Acquiring may have replaced the buffer. If the script is drawing to a target of its own,
        // it is moved to the current temporary buffer; with none set, it stays unset.
        if (destination == "tempbuffer" && instance.drawTarget) instance.drawTarget = target;
        break;
    }
    case Buffer::kFrame: {
        bool failed = false;
        const bool copied = copyToFrame(call, context.view.frameBuffer, sourceImage, source, destination, failed);
        // A size mismatch ends the call as an error, while a missing frame or device only returns
        // false.
        if (failed) return ScriptCall::kFailed;
        if (!copied) return call.pushBoolean(false);
        break;
    }
    // The pair check above has already turned these kinds away; the cases complete the switch.
    case Buffer::kFile:
    case Buffer::kOther: return invalid();
    }
    return call.pushBoolean(true);
}

// Fills a buffer with one colour, or with transparent black when none is given. A buffer that does
// not exist is passed over without an error, and only an unknown kind of name fails. Names are
// matched as given, without the short forms copybuffer takes.
int clearbuffer(ScriptCall& call) {
    const std::string_view target = call.string(1);
    const bool colored = call.has(2);
    const int32_t color = colored ? call.integer(2) : 0;
    // A given colour is fully opaque: 0x336699 becomes 0.2, 0.4, 0.6 and 1.0. Without one all four
    // parts are 0, so passing 0 explicitly gives opaque black instead.
    const float rgba[4] = {colored ? ((color >> 16) & 255) / 255.0f : 0.0f,
                           colored ? ((color >> 8) & 255) / 255.0f : 0.0f, colored ? (color & 255) / 255.0f : 0.0f,
                           colored ? 1.0f : 0.0f};
    switch (kindOf(target)) {
    case Buffer::kObject:
        // Checked first so that a writable image is not asked for when there is nothing to clear.
        // The image that call returns is then checked again before use.
        if (!hasSize(call.instance->objectImage())) return 0;
        if (const Image& image = call.instance->writableObjectImage(); hasSize(image)) {
            call.countWork(image.get());
            clearView(image->getRenderTargetView(), rgba);
        }
        return 0;
    case Buffer::kNamed:
        // Only looks the buffer up and never makes one, because clearing gives no size to make it
        // with.
        if (const Image image = findNamed(call.renderContext(), target); hasSize(image)) {
            call.countWork(image.get());
            clearView(image->getRenderTargetView(), rgba);
        }
        return 0;
    case Buffer::kFrame: {
        Media::RenderBuffer* frame = call.renderContext().view.frameBuffer;
        if (frame != nullptr && frame->texture) {
            // The frame may not have a render target view yet, and without one clearView would
            // return without clearing.
            if (frame->renderTargetView == nullptr) frame->createRenderTargetView();
            clearView(frame->renderTargetView, rgba);
        }
        return 0;
    }
    case Buffer::kFile:
    case Buffer::kOther: break;
    }
    return call.fail("invalid buffer type. target=%.*s", static_cast<int>(target.size()), target.data());
}

// Sets how later getpixel calls behave. The settings are stored in the instance and stay until
// they are changed; a name other than type or get fails.
int pixeloption(ScriptCall& call) {
    const std::string_view name = call.string(1);
    const std::string_view value = call.string(2);
    ScriptPluginInstance& instance = *call.instance;
    if (name == "type") {
        // Unknown words select 0, the packed colour with separate alpha, and raise no error.
        instance.pixelType = value == "rgb" ? 1 : value == "yc" ? 2 : 0;
        return 0;
    }
    if (name == "get") {
        instance.pixelSource = value == "framebuffer" || value == "frm" ? 1 : 0;
        // The kept copy came from the earlier source and could match the new one in size, so it
        // has to go.
        instance.pixelCopy.reset();
        return 0;
    }
    return call.fail("unsupported");
}

int getpixel(ScriptCall& call) {
    ScriptPluginInstance& instance = *call.instance;
    if (call.count == 0) {
        // Called without arguments, it returns the width and height of the object's image, even
        // when pixels are set to come from the frame. Without an image both are 0.
        const Image& image = instance.objectImage();
        return call.pushInteger(image ? image->width : 0) + call.pushInteger(image ? image->height : 0);
    }
    const int32_t x = call.integer(1);
    const int32_t y = call.integerOr(2, 0);
    int32_t type = instance.pixelType;
    // The third argument counts for this call only and leaves the stored type alone. A word other
    // than rgb or yc selects 0, not the stored type.
    if (call.has(3)) {
        const std::string_view word = call.string(3);
        type = word == "rgb" ? 1 : word == "yc" ? 2 : 0;
    }
    bool refused = false;
    const Media::ImageBuffer* copy = pixelCopy(call, refused);
    // A refused copy fails the call, while a source without pixels just returns no values.
    if (refused) return ScriptCall::kFailed;
    if (copy == nullptr || copy->width == 0 || copy->height == 0) return 0;
    // Positions outside are moved to the nearest edge: at a width of 100, x = -5 reads column 0
    // and x = 100 reads column 99. Empty copies were turned away above, so width - 1 is at least
    // 0.
    const uint32_t px = static_cast<uint32_t>(std::clamp<int64_t>(x, 0, copy->width - 1));
    const uint32_t py = static_cast<uint32_t>(std::clamp<int64_t>(y, 0, copy->height - 1));
    // Rows are pitch bytes apart, which can be more than width * 4. With a pitch of 256, column 3
    // of row 2 starts at 2 * 256 + 3 * 4 = 524.
    const uint8_t* pixel = copy->data() + static_cast<size_t>(py) * copy->pitch + static_cast<size_t>(px) * 4;
    // The copy is stored as BGRA, so blue comes first and red third.
    const int32_t b = pixel[0], g = pixel[1], r = pixel[2], a = pixel[3];
    switch (type) {
    case 1: return call.pushInteger(r) + call.pushInteger(g) + call.pushInteger(b) + call.pushInteger(a);
    case 2: {
        // Stretches 0 to 255 to about 0 to 4096. White gives a luma of 4096 and 0 for both colour
        // differences, since their weights add up to 0. Pure blue gives 2048 for the first
        // difference. Alpha is scaled the same way.
        constexpr float kScale = 16.062746f;
        const float R = r * kScale, G = g * kScale, B = b * kScale;
        return call.pushInteger(roundHalfAway(0.299f * R + 0.587f * G + 0.114f * B)) +
               call.pushInteger(roundHalfAway(-0.169f * R - 0.331f * G + 0.5f * B)) +
               call.pushInteger(roundHalfAway(0.5f * R - 0.419f * G - 0.081f * B)) +
               call.pushInteger(roundHalfAway(a * kScale));
    }
    // Red 255, green 128 and blue 0 pack to 0xff8000. Alpha is a separate fraction from 0 to 1, so
    // 128 gives about 0.502, unlike the rgb type, where it stays 0 to 255.
    default: return call.pushInteger((r << 16) | (g << 8) | b) + call.pushNumber(a / 255.0);
    }
}

}  // namespace Plugin::ScriptLibrary
