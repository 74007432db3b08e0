/*
 * Gives an object its image from a chosen source and keeps the font that text is drawn with. load
 * finds the source from its first argument, by name or by guess, reads the rest into a plain
 * struct, resets the view, lets runLoader make the image and then sets the object's variables.
 * Arguments are read first because a Lua error may end the call there, before anything has
 * changed. setfont writes to LuaInstance::textState, which drawText reads at a later load.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "core/Color.h"
#include "core/File.h"
#include "core/FileName.h"
#include "core/Log.h"
#include "core/TextConvert.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/EffectBase.h"
#include "effect/RenderContext.h"
#include "effects/TextInput.h"
#include "media/figure/FigureList.h"
#include "media/figure/SvgDocument.h"
#include "media/gpu/Direct3DService.h"
#include "media/gpu/FontManager.h"
#include "media/gpu/RenderBuffer.h"
#include "media/gpu/ResourceBuffer.h"
#include "media/gpu/ResourceService.h"
#include "media/image/ImageBuffer.h"
#include "media/text/TextDraw.h"
#include "plugin/InputFile.h"
#include "plugin/InputService.h"
#include "render/ResourceCache.h"
#include "render/VideoPass.h"
#include "render/cache/CacheService.h"
#include "script/LuaInstance.h"
#include "script/ScriptFunctions.h"

namespace Plugin::ScriptLibrary {

namespace {

using Image = std::shared_ptr<Media::ResourceBuffer>;

enum class Source { kMovie, kImage, kText, kFigure, kPlane, kFrameBuffer, kTempBuffer, kLayer, kBefore };

struct SourceName {
    std::string_view name;
    Source source;
};

// The load source table: type names and their loaders.
constexpr SourceName kSources[] = {
    {"movie", Source::kMovie},           {"image", Source::kImage},           {"text", Source::kText},
    {"figure", Source::kFigure},         {"plane", Source::kPlane},           {"framebuffer", Source::kFrameBuffer},
    {"tempbuffer", Source::kTempBuffer}, {"layer", Source::kLayer},           {"before", Source::kBefore},
};

// The tempbuffer loader cuts the sides of its region to this.
constexpr uint32_t kMaxSide = Media::ResourceBuffer::kMaxSize;

// A loader's arguments, read and checked before anything else happens. Only
// trivially destructible members: reading may raise a Lua error.
struct Arguments {
    std::string_view text;
    int given = 0;  // arguments from the loader's first one
    // timed tells a given time from a missing one, since 0 is a time too. region marks a rectangle
    // given by the script. flag is the loader's one switch and means something different for each
    // source.
    bool timed = false, region = false, flag = false, colored = false;
    double time = 0, speed = 0, lineWidth = 4000;
    int32_t color = 0xffffff, size = 100;
    int32_t x = 0, y = 0, w = 0, h = 0;
    int32_t layer = 0;
};

// The index a is where the loader's own arguments begin: 2 after a source name, or 1 when the
// source was guessed, so that the first argument is also the loader's text.
Arguments readArguments(ScriptCall& call, Source source, int a) {
    Arguments args;
    // For a call with just the name "framebuffer", this is 1 - 2 + 1 = 0.
    args.given = std::max(0, call.count - a + 1);
    switch (source) {
    case Source::kMovie:
        args.text = call.string(a);
        args.timed = call.has(a + 1);
        if (args.timed) args.time = call.number(a + 1);
        // Read only so that a bad value can raise its error here; the value itself is not used.
        if (call.has(a + 2)) (void)call.integer64(a + 2);
        break;
    case Source::kImage: args.text = call.string(a); break;
    case Source::kFigure:
        args.text = call.string(a);
        args.color = call.integerOr(a + 1, 0xffffff);
        args.size = call.integerOr(a + 2, 100);
        args.lineWidth = call.numberOr(a + 3, 4000);
        args.flag = call.boolean(a + 4);
        break;
    case Source::kPlane:
        args.w = call.integer(a);
        args.h = call.integer(a + 1);
        args.colored = call.has(a + 2);
        if (args.colored) args.color = call.integer(a + 2);
        break;
    case Source::kFrameBuffer:
        // The count picks the form: 1 is the flag alone, 4 a region, 5 a region and the flag.
        // Without a region the whole frame is loaded.
        if (args.given >= 4) {
            args.region = true;
            args.x = call.integer(a);
            args.y = call.integer(a + 1);
            args.w = call.integer(a + 2);
            args.h = call.integer(a + 3);
        }
        if (args.given == 1) args.flag = call.boolean(a);
        if (args.given == 5) args.flag = call.boolean(a + 4);
        break;
    case Source::kTempBuffer:
        // Even one argument asks for a region, so all four of its numbers are read.
        if (args.given >= 1) {
            args.region = true;
            args.x = call.integer(a);
            args.y = call.integer(a + 1);
            args.w = call.integer(a + 2);
            args.h = call.integer(a + 3);
        }
        break;
    case Source::kLayer:
        args.layer = call.integer(a);
        args.flag = call.boolean(a + 1);
        break;
    case Source::kBefore: break;
    case Source::kText:
        args.text = call.string(a);
        args.speed = call.numberOr(a + 1, 0);
        args.timed = call.has(a + 2);
        if (args.timed) args.time = call.number(a + 2);
        break;
    }
    return args;
}

// Compares the whole name, case included, with each listed figure. Without the resource service or
// its figures no name matches.
bool isFigureName(const std::wstring& name) {
    const Resource::ResourceService* resources = Resource::ResourceService::get();
    if (resources == nullptr || !resources->figures) return false;
    for (const auto& [index, figure] : resources->figures->names)
        if (figure == name) return true;
    return false;
}

// The type of a file name or text that names no type.
Source guessSource(std::string_view text) {
    const std::wstring wide = System::utf8ToWide(std::string(text));
    // Only the part after the last slash is searched, so a dot in a folder name makes no
    // extension: "a.b/c" is looked at as "c".
    const size_t slash = wide.find_last_of(L"/\\");
    const std::wstring extension =
        System::FileName::getExtension(slash == std::wstring::npos ? wide.c_str() : wide.c_str() + slash + 1);
    if (!extension.empty()) {
        if (const InputService* input = InputService::get()) {
            // Images are asked first, so an extension found in both tables loads as an image.
            if (input->imageTable().count(extension) != 0) return Source::kImage;
            if (input->videoTable().count(extension) != 0) return Source::kMovie;
        }
        if (extension == L"svg") return Source::kFigure;
    }
    // A name with an unknown extension ends here too; unless it is a figure's name, it is drawn as
    // text.
    return isFigureName(wide) ? Source::kFigure : Source::kText;
}

// The object's current time in seconds.
double objectTime(const Render::RenderContext& context) {
    if (!context.object || context.scene == nullptr || context.scene->videoRate <= 0) return 0;
    // Frames since the object's start, times scale over rate: 60 frames at rate 30 and scale 1 are
    // 60 * 1 / 30 = 2 seconds. The check above keeps a zero rate out of the division.
    return (context.preciseFrame - context.object->start) * context.scene->videoScale / context.scene->videoRate;
}

// Does nothing without a device and its context; the image then keeps the content it has.
void clearImage(Media::ResourceBuffer& image, const float color[4]) {
    Media::Direct3DService* device = Media::Direct3DService::get();
    if (device == nullptr || !device->context) return;
    device->context->clearRenderTargetView(image.getRenderTargetView(), color);
}

// The region must lie inside the source. It is not checked here; callers clamp it first or pass
// the full size.
Image copyOf(Media::ResourceBuffer& source, uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
    auto image = std::make_shared<Media::ResourceBuffer>(w, h);
    image->copyRegion(source, x, y, w, h);
    return image;
}

// Clamps a region to a w x h buffer: x and y to 0..size, the extents to what is left.
void clampRegion(Arguments& args, uint32_t width, uint32_t height) {
    // The corner is clamped before the extents, because the subtraction below is unsigned and
    // would wrap for a corner beyond the edge. In a buffer 100 wide, x 30 and w 200 become 30 and
    // 70; x 150 becomes 100 and leaves w 0. A negative x moves to 0 without shortening w.
    args.x = std::clamp<int64_t>(args.x, 0, width);
    args.y = std::clamp<int64_t>(args.y, 0, height);
    args.w = std::clamp<int64_t>(args.w, 0, width - static_cast<uint32_t>(args.x));
    args.h = std::clamp<int64_t>(args.h, 0, height - static_cast<uint32_t>(args.y));
}

// Whether the call may make the object's new image: the image it replaces
// goes with the call.
bool allowsObjectImage(const ScriptCall& call, int64_t width, int64_t height) {
    return call.allowsImage(width, height, ScriptCall::kImagePixelBytes, call.instance->objectImage().get());
}

// The decoded picture on the device; null with refused set when it passes a limit.
Image uploaded(const ScriptCall& call, const std::shared_ptr<Media::ImageBuffer>& image, bool& refused) {
    if (!image) return nullptr;
    // Checked before the device image is made, so a refused picture takes no device memory. A
    // missing picture returns null with refused unchanged, which lets the caller tell "nothing to
    // show" from "too large".
    if (!allowsObjectImage(call, image->width, image->height)) {
        refused = true;
        return nullptr;
    }
    return Image(Media::ResourceBuffer::createFromImageBuffer(image));
}

double movieLength(const std::wstring& path) {
    InputService* input = InputService::get();
    if (input == nullptr) return 0;
    const std::shared_ptr<InputFile> file = input->getInputFile(path, InputFile::kVideo);
    if (!file || file->info.rate == 0) return 0;
    // 300 frames at rate 30 and scale 1 give 10 seconds. The cast comes first, so the division
    // keeps fractions of a second.
    return static_cast<double>(file->info.frameCount) * file->info.scale / file->info.rate;
}

// Null with refused set when the text's image passes a limit (the call's failure says which).
Image drawText(const ScriptCall& call, const Arguments& args, const Render::RenderContext& context, bool& refused) {
    const ScriptTextState& state = LuaInstance::textState();
    // setfont stores whatever integer the script gave, so the row is held to 0..6 here, where it
    // is used.
    const Effect::TextInput::Decoration& decoration = Effect::TextInput::decorationRow(std::clamp(state.decorationType, 0, 6));
    const Effect::TextInput::Alignment& alignment = Effect::TextInput::alignmentRow(0);
    const std::wstring text = System::utf8ToWide(std::string(args.text));
    const std::wstring family = state.fontName.empty() ? Media::FontManager::defaultFamilyName() : state.fontName;
    Media::TextDraw layout;
    layout.text = text.c_str();
    // Without a time from the script the text follows the object's own time.
    layout.time = args.timed ? args.time : objectTime(context);
    layout.vertical = alignment.vertical;
    layout.alignment = alignment.line;
    layout.baseFamily = family.c_str();
    layout.baseSize = state.size;
    layout.outlineRatio = decoration.edge;
    layout.shadowRatio = decoration.shadow;
    layout.roundJoins = decoration.round;
    layout.baseColor1 = {state.color1[0], state.color1[1], state.color1[2], state.color1[3]};
    layout.baseColor2 = {state.color2[0], state.color2[1], state.color2[2], state.color2[3]};
    layout.displaySpeed = args.speed;
    // Everything that shapes the text has to be set before this call, and the block's size is read
    // only after it.
    layout.measure();
    // Rounds up so that a part of a pixel still gets a whole one: 120.2 becomes 121. Below 1, NaN
    // and infinity become 0. The cap at 1.0e9 keeps the conversion within uint32_t, as a float
    // beyond its range has no defined result.
    const auto side = [](float extent) -> uint32_t {
        const float whole = std::ceil(extent);
        return whole >= 1 && std::isfinite(whole) ? static_cast<uint32_t>(std::min(whole, 1.0e9f)) : 0;
    };
    const uint32_t width = side(layout.blockWidth());
    const uint32_t height = side(layout.blockHeight());
    // Text without extent is no refusal: refused stays as it was, and the object keeps its present
    // image.
    if (width == 0 || height == 0) return nullptr;
    if (!allowsObjectImage(call, width, height)) {
        refused = true;
        return nullptr;
    }
    auto image = std::make_shared<Media::ResourceBuffer>(width, height);
    layout.draw(*image, true);
    return image;
}

// The source of another layer's object, optionally through its own filters.
Image layerImage(const Arguments& args, const Render::RenderContext& context) {
    const Edit::Scene* scene = context.scene;
    // Scripts count layers from 1 and the scene from 0, so layer 1 is looked up as 0 below.
    if (scene == nullptr || args.layer < 1 || args.layer > scene->layerCount()) return nullptr;
    const std::shared_ptr<Edit::Object> object =
        scene->findLayerObject(args.layer - 1, context.frame, Effect::EffectBase::kVideo);
    // Only an object whose first effect is an input can make an image by itself.
    if (!object || object->effects.empty() || object->effects.front()->role != Effect::EffectBase::kInput)
        return nullptr;
    // Works on a copy, so that pointing it at the other object leaves the caller's context on its
    // own. The copy gets a chain of just that object and no previous image.
    Render::RenderContext copy = context;
    copy.resetObject(object);
    copy.chain = std::make_shared<Render::ObjectChain>(Render::ObjectChain{object});
    copy.previousObjectImage = nullptr;
    Image image = object->effects.front()->inputVideo(copy);
    if (args.flag) {
        // Starts at 1 because effect 0 has just made the image. Disabled effects and those that
        // are not video filters are passed over, and the loop ends once a filter returns no image.
        for (size_t i = 1; image && i < object->effects.size(); ++i) {
            Effect::EffectBase& effect = *object->effects[i];
            if (effect.disabled || !Render::VideoPass::isVideoFilter(effect)) continue;
            image = effect.filterVideo(copy, std::move(image));
        }
    }
    if (!image) return nullptr;
    // Cloned so that the script gets an image of its own, whoever else holds the one the effects
    // returned.
    return Image(image->clone());
}

// Runs the loader; the result count, or a failure of the call.
int runLoader(ScriptCall& call, Source source, Arguments& args, Render::RenderContext& context) {
    ScriptPluginInstance& instance = *call.instance;
    // Images live on the device; without one nothing can be loaded.
    if (Media::Direct3DService::get() == nullptr && source != Source::kTempBuffer && source != Source::kBefore) {
        instance.setObjectImage(nullptr);
        // A movie load has one result, the length, so the script gets a number here too.
        return source == Source::kMovie ? call.pushNumber(0) : 0;
    }
    switch (source) {
    case Source::kMovie: {
        if (args.text.empty()) return 0;
        const std::wstring path = call.instance->resolveScriptPath(std::string(args.text));
        const double seconds = args.timed ? args.time : objectTime(context);
        Cache::CacheService* cache = Cache::CacheService::get();
        // The limit is asked about the file before its frame is fetched, and uploaded asks again
        // with the size of the decoded picture.
        if (!call.allowsFileImage(path, instance.objectImage().get())) return ScriptCall::kFailed;
        bool refused = false;
        Image frame = cache ? uploaded(call, cache->imageCache.getMovieFrame(path, seconds), refused) : nullptr;
        if (refused) return ScriptCall::kFailed;
        // A frame that could not be had is null here and takes the object's image away, yet the
        // length is still returned.
        instance.setObjectImage(std::move(frame));
        return call.pushNumber(movieLength(path));
    }
    case Source::kImage: {
        if (args.text.empty()) return 0;
        const std::wstring path = call.instance->resolveScriptPath(std::string(args.text));
        Cache::CacheService* cache = Cache::CacheService::get();
        // A missing file is not a failure of the call: the check is skipped, and the object ends
        // up without an image.
        if (System::File::exists(path) && !call.allowsFileImage(path, instance.objectImage().get()))
            return ScriptCall::kFailed;
        bool refused = false;
        Image picture =
            cache && System::File::exists(path) ? uploaded(call, cache->imageCache.getImage(path), refused) : nullptr;
        if (refused) return ScriptCall::kFailed;
        instance.setObjectImage(std::move(picture));
        return 0;
    }
    case Source::kFigure: {
        if (args.text.empty()) return 0;
        if (args.size <= 0) {
            instance.setObjectImage(nullptr);
            return 0;
        }
        if (!allowsObjectImage(call, args.size, args.size)) return ScriptCall::kFailed;
        const auto side = static_cast<uint32_t>(args.size);
        // Splits 0xRRGGBB into parts of 0 to 1: 0xff8000 gives red 1, green 128 / 255, about 0.5,
        // and blue 0. The figure's colour is fully opaque.
        const Media::ColorRgba color{((args.color >> 16) & 255) / 255.0f, ((args.color >> 8) & 255) / 255.0f,
                                     (args.color & 255) / 255.0f, 1};
        const std::wstring name = System::utf8ToWide(std::string(args.text));
        const Resource::ResourceService* resources = Resource::ResourceService::get();
        if (resources != nullptr && resources->figures) {
            // Listed figures come first, so a file of the same name is used only when no figure
            // has it.
            for (const auto& [index, figure] : resources->figures->names) {
                if (figure != name) continue;
                instance.setObjectImage(Image(resources->figures->createFigure(
                    index, side, side, color, static_cast<float>(args.lineWidth), args.flag)));
                return 0;
            }
        }
        // No listed figure has the name, so it is taken as the path of an SVG file.
        if (!System::File::exists(name)) return call.fail("figure not exist");
        Image image(Media::SvgDocument::createResourceBuffer(name, side, side, color, 0));
        if (!image) return call.fail("not supported figure file");
        instance.setObjectImage(std::move(image));
        return 0;
    }
    case Source::kPlane: {
        if (args.w < 1 || args.h < 1) {
            instance.setObjectImage(nullptr);
            return 0;
        }
        if (!allowsObjectImage(call, args.w, args.h)) return ScriptCall::kFailed;
        auto image = std::make_shared<Media::ResourceBuffer>(args.w, args.h);
        // Without a colour all four parts are 0, which makes the plane fully transparent; with one
        // it is opaque.
        const float color[4] = {args.colored ? ((args.color >> 16) & 255) / 255.0f : 0.0f,
                                args.colored ? ((args.color >> 8) & 255) / 255.0f : 0.0f,
                                args.colored ? (args.color & 255) / 255.0f : 0.0f, args.colored ? 1.0f : 0.0f};
        clearImage(*image, color);
        instance.setObjectImage(std::move(image));
        return 0;
    }
    case Source::kFrameBuffer: {
        Media::RenderBuffer* frame = context.view.frameBuffer;
        if (frame == nullptr || !frame->texture) return 0;
        if (args.region) clampRegion(args, frame->width, frame->height);
        else {
            args.w = static_cast<int32_t>(frame->width);
            args.h = static_cast<int32_t>(frame->height);
        }
        // A region that starts at or past the right or bottom edge is clamped to nothing. That is
        // logged, and the object keeps its image.
        if (args.w == 0 || args.h == 0) {
            System::Log::script(instance.record().name.c_str(), "invalid framebuffer range");
            return 0;
        }
        // Asks for the whole frame even when a region is wanted, because the whole is made first
        // and the region is cut from it.
        if (!allowsObjectImage(call, frame->width, frame->height)) return ScriptCall::kFailed;
        Image whole(frame->createResourceBuffer(args.flag));
        // Equal sizes mean the corner is 0, 0 as well, since clampRegion leaves the full width
        // only when x is 0 and the full height only when y is 0. The corner needs no test of its
        // own, and a copy is saved.
        if (static_cast<uint32_t>(args.w) == frame->width && static_cast<uint32_t>(args.h) == frame->height)
            instance.setObjectImage(std::move(whole));
        else
            instance.setObjectImage(copyOf(*whole, args.x, args.y, args.w, args.h));
        return 0;
    }
    case Source::kTempBuffer: {
        const Image temp = context.resourceCache ? context.resourceCache->find("tempbuffer") : nullptr;
        if (!temp) return call.fail("tempbuffer not exist");
        if (args.region) clampRegion(args, temp->width, temp->height);
        else {
            args.w = static_cast<int32_t>(temp->width);
            args.h = static_cast<int32_t>(temp->height);
        }
        if (args.w == 0 || args.h == 0) {
            System::Log::script(instance.record().name.c_str(), "invalid tempbuffer range");
            return 0;
        }
        if (!instance.objectImage()) {
            if (!allowsObjectImage(call, temp->width, temp->height)) return ScriptCall::kFailed;
            instance.setObjectImage(Image(temp->clone()));
            return 0;
        }
        // The region goes into an image of its own: the object's image may be
        // shared with a cache or with the caller.
        const auto w = std::min<uint32_t>(args.w, kMaxSide), h = std::min<uint32_t>(args.h, kMaxSide);
        if (!allowsObjectImage(call, w, h)) return ScriptCall::kFailed;
        instance.setObjectImage(copyOf(*temp, args.x, args.y, w, h));
        return 0;
    }
    case Source::kLayer: instance.setObjectImage(layerImage(args, context)); return 0;
    case Source::kBefore: {
        Image previous;
        // The image is moved out of the context, so a second load of "before" finds nothing there
        // unless it has been filled again.
        if (context.previousObjectImage != nullptr) previous = std::move(*context.previousObjectImage);
        if (previous) previous->finishConversion();  // drawn by the standard draw still decoded
        instance.setObjectImage(std::move(previous));
        return 0;
    }
    case Source::kText: {
        bool refused = false;
        Image image = drawText(call, args, context, refused);
        if (refused) return ScriptCall::kFailed;
        // Only a drawn text replaces the image; most other loaders set null when they have nothing
        // to show.
        if (image) instance.setObjectImage(std::move(image));
        return 0;
    }
    }
    return 0;
}

}  // namespace

int load(ScriptCall& call) {
    const std::string_view first = call.string(1);
    // Holds unless the table knows the first argument: then that argument is itself the text or
    // file name, and the loader's arguments start with it.
    Source source = Source::kText;
    int a = 1;
    bool named = false;
    for (const SourceName& entry : kSources) {
        if (entry.name == first) {
            source = entry.source;
            a = 2;
            named = true;
            break;
        }
    }
    // The guess makes texts of its own; they are gone before the arguments are read.
    if (!named) source = guessSource(first);
    Arguments args = readArguments(call, source, a);

    Render::RenderContext& context = call.renderContext();
    Effect::OutputView& view = context.view;
    // The new image starts from a neutral view, with no offset or rotation, scale 1 and full
    // opacity. This waits until the arguments are read, so a Lua error there leaves the old view
    // in place.
    view.x = view.y = view.z = 0;
    view.rotationX = view.rotationY = view.rotationZ = 0;
    view.scaleX = view.scaleY = view.scaleZ = 1;
    view.centerX = view.centerY = view.centerZ = 0;
    view.opacity = 1;
    // Pixels copied from the old image must not be taken for those of the new one.
    call.instance->pixelCopy.reset();
    const int results = runLoader(call, source, args, context);
    // A failed call leaves here without counting work or setting the object's variables.
    if (results == ScriptCall::kFailed) return results;
    call.countWork(call.instance->objectImage().get());
    {
        LuaInstance::VariableAccessSection section(*call.instance);
        call.instance->setObjectVariables();
    }
    return results;
}

// Reads all its arguments into plain locals before touching the state, so an error in a later one
// leaves the earlier font whole.
int setfont(ScriptCall& call) {
    const std::string_view name = call.string(1);
    const double size = call.number(2);
    const bool decorated = call.has(3);
    const int32_t decoration = decorated ? call.integer(3) : 0;
    const bool colored = call.has(4);
    const int32_t color = colored ? call.integer(4) : 0;
    const bool edged = call.has(5);
    const int32_t edge = edged ? call.integer(5) : 0;

    ScriptTextState& state = LuaInstance::textState();
    // Name and size are replaced at each call, while a decoration or colour that is left out keeps
    // its value from before.
    state.fontName = System::utf8ToWide(std::string(name));
    state.size = static_cast<float>(size);
    if (decorated) state.decorationType = decoration;
    // Takes 0xRRGGBB apart from the top byte down: 0x0000ff gives 0, 0, 1. The fourth part is 1,
    // so both text colours are opaque.
    const auto setColor = [](float* out, int32_t value) {
        out[0] = ((value >> 16) & 255) / 255.0f;
        out[1] = ((value >> 8) & 255) / 255.0f;
        out[2] = (value & 255) / 255.0f;
        out[3] = 1;
    };
    if (colored) setColor(state.color1, color);
    if (edged) setColor(state.color2, edge);
    return 0;
}

}  // namespace Plugin::ScriptLibrary
