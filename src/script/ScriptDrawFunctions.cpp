/*
 * Carries out a script's drawing and option calls: it draws the run's object image, whole or as
 * quads, and reads or sets the state those draws use. Whether instance.drawTarget is set decides
 * where a draw goes: into that buffer, or into the frame through a copy of the run's render
 * context. Option calls write to the instance and to the context itself, so they act on the draws
 * that come after them, while a draw's own transform lives in its view or copy and ends with the
 * call. A draw into the frame also marks the object as drawn, and a script can set or clear that
 * mark itself.
 */
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/Log.h"
#include "core/TextConvert.h"
#include "edit/Scene.h"
#include "effect/EffectItemNumber.h"
#include "effect/MovementBase.h"
#include "effects/CameraControl.h"
#include "edit/Object.h"
#include "effect/RenderContext.h"
#include "media/gpu/Direct3DService.h"
#include "media/gpu/ResourceBuffer.h"
#include "media/gpu/ResourceService.h"
#include "media/gpu/VertexListQuadPosColor.h"
#include "media/gpu/VertexListQuadPosColorNorm.h"
#include "media/gpu/VertexListQuadPosUv.h"
#include "media/gpu/VertexListQuadPosUvNorm.h"
#include "render/ResourceCache.h"
#include "render/VideoPass.h"
#include "script/LuaInstance.h"
#include "script/LuaModule.h"
#include "script/SceneChangeScript.h"
#include "script/ScriptEffect.h"
#include "script/ScriptFilter.h"
#include "script/ScriptFunctions.h"

namespace Plugin::ScriptLibrary {

namespace {

using Image = std::shared_ptr<Media::ResourceBuffer>;

struct BlendName {
    std::string_view name;
    int32_t mode;
};

// Names a script may give for the blend option, looked up in order by exact match. The modes are
// not contiguous: they jump from 12 to 20.
constexpr BlendName kBlendNames[] = {
    {"none", 0},        {"add", 1},         {"sub", 2},         {"mul", 3},        {"screen", 4},
    {"overlay", 5},     {"light", 6},       {"dark", 7},        {"brightness", 8}, {"chroma", 9},
    {"shadow", 10},     {"light_dark", 11}, {"diff", 12},       {"alpha_add", 20}, {"alpha_add2", 21},
    {"alpha_max", 22},  {"alpha_sub", 23},
};

// Must stay equal to the highest mode in the table above, since the number form of the blend
// option is clamped to it.
constexpr int32_t kMaxBlendMode = 23;

// Guards against both a missing image and one with an empty edge; the draw paths test it before
// they use the image.
bool hasSize(const Image& image) { return image && image->width != 0 && image->height != 0; }

// One textured quad of the draw forms: positions x, y, z and u, v in 0..1 per corner.
struct Quad {
    float position[4][3];
    float uv[4][2];
};

// Draws the object image with the view into the run's draw target.
void drawIntoTarget(ScriptPluginInstance& instance, const Effect::OutputView& view, Media::VertexList* list) {
    auto* lua = dynamic_cast<LuaInstance*>(&instance);
    // Without a Lua run, a target or an image with pixels the draw is dropped silently; the script
    // sees no error.
    if (lua == nullptr || !instance.drawTarget || !hasSize(instance.objectImage())) return;
    // A null list is passed by the plain draw, a filled one by the quad forms. The list is only
    // borrowed, so the caller keeps it alive through the call.
    lua->drawToObjectTarget(view, *instance.drawTarget, *instance.objectImage(), list);
}

// The view of a draw into the target: only the call's own transform, with the
// context's blend mode and sampler.
Effect::OutputView targetView(const Render::RenderContext& context) {
    Effect::OutputView view;
    view.blendMode = context.view.blendMode;
    view.samplerState = context.view.samplerState;
    // The culling option does not reach draws into the target: it is stored in the context's view,
    // and this field is not taken from there.
    view.hideBackFace = 0;
    return view;
}

// Composites the object image into the frame through the object's output with
// the context copy; the run does not composite it again. Of the control
// objects only a scene change made by a script draws, with its own drawing.
void drawIntoFrame(ScriptPluginInstance& instance, Render::RenderContext& copy) {
    const Edit::Object* object = copy.object.get();
    // The object's first effect decides its kind; an object without effects, or no object at all,
    // takes the ordinary output path below.
    Effect::EffectBase* first = object && !object->effects.empty() ? object->effects.front().get() : nullptr;
    if (first && first->role == Effect::EffectBase::kControl) {
        auto* sceneChange = dynamic_cast<Effect::SceneChangeScript*>(first);
        if (sceneChange && copy.view.frameBuffer)
            sceneChange->drawObject(copy, *copy.view.frameBuffer, instance.objectImage());
    } else {
        Render::VideoPass::outputVideo(copy, instance.objectImage());
    }
    // Set on every path that reaches here, also when a control object drew nothing, so the run
    // leaves the image alone afterwards in either case.
    instance.drawn = 1;
}

// Turns each quad into four consecutive vertices, corner order kept, so quad q starts at vertex q
// * 4. The alpha is stored per vertex, apart from the opacity drawQuads puts in the view.
std::shared_ptr<Media::VertexListQuadPosUv> makeList(const Quad* quads, size_t count, float alpha) {
    auto list = std::make_shared<Media::VertexListQuadPosUv>();
    list->vertices.reserve(count * 4);
    for (size_t q = 0; q < count; ++q)
        for (int corner = 0; corner < 4; ++corner)
            list->vertices.push_back({quads[q].position[corner][0], quads[q].position[corner][1],
                                      quads[q].position[corner][2], quads[q].uv[corner][0], quads[q].uv[corner][1],
                                      alpha, 0});
    return list;
}

// Shared end of both drawpoly forms. The alpha goes into the view's opacity here and the vertices
// carry 1, so it is applied once. By now the arguments have been checked and the list exists, so
// nothing from here on may raise a Lua error directly.
int drawQuads(ScriptCall& call, std::shared_ptr<Media::VertexList> list, double alpha) {
    ScriptPluginInstance& instance = *call.instance;
    call.countWork(instance.objectImage().get());
    if (instance.drawTarget) {
        Effect::OutputView view = targetView(call.renderContext());
        // In the target the call's alpha stands alone; the context's own opacity is not multiplied
        // in, as it is for the frame below.
        view.opacity = static_cast<float>(alpha);
        drawIntoTarget(instance, view, list.get());
        return 0;
    }
    // A copy, so that the opacity and the vertex list of this call do not leak into later draws of
    // the run.
    Render::RenderContext copy = call.renderContext();
    copy.view.opacity = static_cast<float>(copy.view.opacity * alpha);
    copy.vertexList = std::move(list);
    copy.customShape = 1;
    if (hasSize(instance.objectImage())) drawIntoFrame(instance, copy);
    return 0;
}

// Pushes table[index] of the table at the slot, without metamethods.
void rawIndex(LuaModule& lua, lua_State* state, int slot, size_t index) {
    // Pushing the key moves the top, so a relative slot must be made absolute first: with 5 values
    // on the stack, slot -1 becomes 5 + (-1) + 1 = 5. The rawget replaces the key with the value,
    // so one value is left for the caller to pop.
    const int absolute = slot < 0 ? lua.lua_gettop(state) + slot + 1 : slot;
    lua.lua_pushinteger(state, static_cast<Lua::Integer>(index));
    lua.lua_rawget(state, absolute);
}

// The kinds of the table form by their numbers per quad.
constexpr size_t kTexturedCount = 20;
// The counts follow from four corners: 12 position numbers, plus 8 for texture (20) or 16 for
// colour (28), plus 12 more when there are normals (32 and 40).
constexpr size_t kColouredCount = 28;
constexpr size_t kTexturedNormalCount = 32;
constexpr size_t kColouredNormalCount = 40;
constexpr size_t kOtherCounts[] = {kColouredCount, kTexturedNormalCount, kColouredNormalCount};

// The camera control that applies to the context's object, or none.
Effect::CameraControl* cameraOf(const Render::RenderContext& context) {
    const std::shared_ptr<Edit::Object>& control = context.view.cameraControl;
    if (!control || control->effects.empty()) return nullptr;
    // Only the control object's first effect is looked at; if it is of another type the result is
    // null, and the callers report that no camera control exists.
    return dynamic_cast<Effect::CameraControl*>(control->effects.front().get());
}

// The camera's fields as a script sees them; the up direction is stored negated.
int pushCamera(ScriptCall& call, const Effect::CameraControl::Record& camera) {
    LuaModule& lua = *call.lua;
    // Room for the 11 named fields below, so the table need not grow while it is filled.
    lua.lua_createtable(call.state, 0, 11);
    const struct {
        const char* name;
        float value;
    } fields[] = {{"x", camera.eye.x},     {"y", camera.eye.y},     {"z", camera.eye.z},     {"d", camera.focal},
                  {"tx", camera.target.x}, {"ty", camera.target.y}, {"tz", camera.target.z}, {"rz", camera.tilt},
                  {"ux", -camera.up.x},    {"uy", -camera.up.y},    {"uz", -camera.up.z}};
    for (const auto& field : fields) {
        lua.lua_pushnumber(call.state, field.value);
        // The value is on top and the table just below it, hence -2. Setting the field pops the
        // value, which leaves the table on top as the single result.
        lua.lua_setfield(call.state, -2, field.name);
    }
    return 1;
}

// A field of the table argument, without metamethods; 0 when missing.
float rawField(ScriptCall& call, const char* name) {
    LuaModule& lua = *call.lua;
    lua.lua_pushstring(call.state, name);
    lua.lua_rawget(call.state, 2);
    // A missing field is nil and a field that is no number cannot be converted; lua_tonumber gives
    // 0 for both instead of raising an error. The slot above is fixed: the table is the second
    // argument of setoption.
    const auto value = static_cast<float>(lua.lua_tonumber(call.state, -1));
    lua.pop(call.state, 1);
    return value;
}

// Writes a script's table into the camera record and then refreshes what is derived from it. Every
// field named here is overwritten, so a table holding only x sets the others to 0; a script that
// wants to change one value should start from the table getoption returns.
void setCamera(ScriptCall& call, Effect::CameraControl& camera) {
    Effect::CameraControl::Record& r = camera.record;
    // The fourth component is 1 for the points eye and target, and 0 for the up vector, which is a
    // direction.
    r.eye = {rawField(call, "x"), rawField(call, "y"), rawField(call, "z"), 1};
    r.focal = rawField(call, "d");
    r.target = {rawField(call, "tx"), rawField(call, "ty"), rawField(call, "tz"), 1};
    r.tilt = rawField(call, "rz");
    // Undoes the negation made in pushCamera, so reading the camera and writing it back leaves it
    // as it was: a stored up.y of -1 is read as 1 and stored as -1 again.
    r.up = {-rawField(call, "ux"), -rawField(call, "uy"), -rawField(call, "uz"), 0};
    // The frame's camera follows at once, for the objects drawn after the script.
    const Edit::Scene* scene = call.renderContext().scene;
    const float w = scene ? static_cast<float>(scene->videoWidth) : 0;
    const float h = scene ? static_cast<float>(scene->videoHeight) : 0;
    camera.direction = {r.target.x - r.eye.x, r.target.y - r.eye.y, r.target.z - r.eye.z, 0};
    // When eye and target coincide the difference is a zero vector, which has no direction;
    // looking along +z stands in for it.
    if (camera.direction.x == 0 && camera.direction.y == 0 && camera.direction.z == 0) camera.direction.z = 1;
    // Computed last, because it is built from the record fields set above and the scene's size.
    camera.cameraMatrix = Effect::CameraControl::getCameraMatrix(r, w, h);
}

}  // namespace

// Draws the whole object image with an optional offset, zoom, alpha and rotation. All arguments
// are read before anything else, as an argument error may leave by longjmp. Into a target the
// values are used as they are; into the frame they are combined with the object's own view.
int draw(ScriptCall& call) {
    const double ox = call.numberOr(1, 0), oy = call.numberOr(2, 0), oz = call.numberOr(3, 0);
    const double zoom = call.numberOr(4, 1), alpha = call.numberOr(5, 1);
    const double rx = call.numberOr(6, 0), ry = call.numberOr(7, 0), rz = call.numberOr(8, 0);
    ScriptPluginInstance& instance = *call.instance;
    // Returning here leaves the drawn mark untouched, so an empty image does not count as a draw.
    if (!hasSize(instance.objectImage())) return 0;
    call.countWork(instance.objectImage().get());
    if (instance.drawTarget) {
        Effect::OutputView view = targetView(call.renderContext());
        view.x = static_cast<float>(ox);
        view.y = static_cast<float>(oy);
        view.z = static_cast<float>(oz);
        view.rotationX = static_cast<float>(rx);
        view.rotationY = static_cast<float>(ry);
        view.rotationZ = static_cast<float>(rz);
        view.scaleX = view.scaleY = view.scaleZ = static_cast<float>(zoom);
        view.opacity = static_cast<float>(alpha);
        drawIntoTarget(instance, view, nullptr);
        return 0;
    }
    // Must come before the context is copied, so that a change made to the context here is part of
    // the copy. The inner scope ends the access section before the drawing starts.
    if (auto* lua = dynamic_cast<LuaInstance*>(&instance)) {
        LuaInstance::VariableAccessSection section(*lua);
        lua->getObjectVariables();
    }
    Render::RenderContext copy = call.renderContext();
    Effect::OutputView& view = copy.view;
    // Offsets and rotations add, zoom and alpha multiply. With a view at x 100, scale 0.5 and
    // opacity 0.5, a draw with ox 20, zoom 2 and alpha 0.5 ends at x 120, scale 1 and opacity
    // 0.25.
    view.x = static_cast<float>(view.x + ox);
    view.y = static_cast<float>(view.y + oy);
    view.z = static_cast<float>(view.z + oz);
    view.rotationX = static_cast<float>(view.rotationX + rx);
    view.rotationY = static_cast<float>(view.rotationY + ry);
    view.rotationZ = static_cast<float>(view.rotationZ + rz);
    view.scaleX = static_cast<float>(view.scaleX * zoom);
    view.scaleY = static_cast<float>(view.scaleY * zoom);
    view.scaleZ = static_cast<float>(view.scaleZ * zoom);
    view.opacity = static_cast<float>(view.opacity * alpha);
    drawIntoFrame(instance, copy);
    return 0;
}

// Draws the object image as free quads, in one of two forms told apart by the type of the first
// argument: plain numbers for a single quad, or a table of quads. Both build a vertex list and
// hand it to drawQuads, which picks the destination.
int drawpoly(ScriptCall& call) {
    const bool tableForm = call.type(1) == Lua::kTypeTable;
    if (!tableForm) {
        Quad quad{};
        // Three numbers per corner: argument 8 has i = 7, which is corner 7 / 3 = 2, axis 7 % 3 =
        // 1 (y).
        for (int i = 0; i < 12; ++i) quad.position[i / 3][i % 3] = static_cast<float>(call.number(i + 1));
        // One texture coordinate asks for all eight: the reads below raise an argument error when
        // any of arguments 13 to 20 is missing.
        const bool textured = call.count >= 13;
        // Without coordinates the corners span the whole image, already in 0..1, so these are not
        // divided by the image size later.
        double u[4] = {0, 1, 1, 0}, v[4] = {0, 0, 1, 1};
        if (textured) {
            for (int corner = 0; corner < 4; ++corner) {
                u[corner] = call.number(13 + corner * 2);
                v[corner] = call.number(14 + corner * 2);
            }
        }
        // Follows 12 position and 8 texture arguments, so alpha can only be given together with
        // the texture coordinates.
        const double alpha = call.numberOr(21, 1);
        (void)call.renderContext();
        const Image& image = call.instance->objectImage();
        if (!hasSize(image)) return 0;
        for (int corner = 0; corner < 4; ++corner) {
            // Scripts give pixels, the vertices need fractions: on an image 200 wide, u = 50
            // becomes 0.25, while u = 250 becomes 1.25 and is clamped to 1.
            const double pu = textured ? u[corner] / image->width : u[corner];
            const double pv = textured ? v[corner] / image->height : v[corner];
            quad.uv[corner][0] = static_cast<float>(std::clamp(pu, 0.0, 1.0));
            quad.uv[corner][1] = static_cast<float>(std::clamp(pv, 0.0, 1.0));
        }
        return drawQuads(call, makeList(&quad, 1, 1.0f), alpha);
    }

    // Table form: every element one quad of the kind element 1 sets.
    LuaModule& lua = *call.lua;
    lua_State* state = call.state;
    const double alpha = call.numberOr(2, 1);
    // The first element fixes the kind for the whole list through its length. An empty table has
    // nil here and fails as not being a table of tables.
    rawIndex(lua, state, 1, 1);
    const bool firstIsTable = lua.lua_type(state, -1) == Lua::kTypeTable;
    const size_t perQuad = firstIsTable ? lua.lua_objlen(state, -1) : 0;
    lua.pop(state, 1);
    if (!firstIsTable) return call.fail("argument not table");
    const bool known = perQuad == kTexturedCount ||
                       std::find(std::begin(kOtherCounts), std::end(kOtherCounts), perQuad) != std::end(kOtherCounts);
    if (!known) return call.fail("invalid number of argument");
    const size_t count = lua.lua_objlen(state, 1);
    // Every element is checked before any vertex is built, so readQuad can rely on the length and
    // a bad quad late in the list stops the call before anything is drawn.
    for (size_t q = 1; q <= count; ++q) {
        rawIndex(lua, state, 1, q);
        const bool ok = lua.lua_type(state, -1) == Lua::kTypeTable && lua.lua_objlen(state, -1) == perQuad;
        lua.pop(state, 1);
        if (!ok) return call.fail("invalid number of argument");
    }
    (void)call.renderContext();
    const Image& image = call.instance->objectImage();
    // The fallback of 1 only keeps the divisions below defined when there is no image; drawQuads
    // then draws nothing.
    const double width = image ? image->width : 1, height = image ? image->height : 1;
    const bool textured = perQuad == kTexturedCount || perQuad == kTexturedNormalCount;
    const bool normals = perQuad == kTexturedNormalCount || perQuad == kColouredNormalCount;
    // The numbers of one quad: positions, then texture or colour, then normals.
    std::vector<float> values(perQuad);
    // Fills the shared values buffer with quad q, counted from 0 here and from 1 in Lua. Each
    // number is popped at once, so the quad's table is back at -1 for the next one. A value that
    // is no number reads as 0; lua_tonumber does not raise, which matters while the buffer, an
    // object with a destructor, is alive.
    const auto readQuad = [&](size_t q) {
        rawIndex(lua, state, 1, q + 1);
        for (size_t i = 0; i < perQuad; ++i) {
            rawIndex(lua, state, -1, i + 1);
            values[i] = static_cast<float>(lua.lua_tonumber(state, -1));
            lua.pop(state, 1);
        }
        lua.pop(state, 1);
    };
    // Normals come after 12 positions and 8 texture or 16 colour numbers. For a textured quad,
    // corner 2 has its normal at 20 + 2 * 3 = 26 to 28.
    const size_t normalAt = textured ? 20 : 28;
    std::shared_ptr<Media::VertexList> list;
    if (textured && !normals) {
        // Texture coordinates are scaled to fractions as in the number form, but not clamped, so
        // values beyond the image's edge stay outside 0..1.
        auto quads = std::make_shared<Media::VertexListQuadPosUv>();
        quads->vertices.reserve(count * 4);
        for (size_t q = 0; q < count; ++q) {
            readQuad(q);
            for (size_t c = 0; c < 4; ++c)
                quads->vertices.push_back({values[c * 3], values[c * 3 + 1], values[c * 3 + 2],
                                           static_cast<float>(values[12 + c * 2] / width),
                                           static_cast<float>(values[13 + c * 2] / height), 1.0f, 0});
        }
        list = std::move(quads);
    } else if (textured) {
        // The vertex takes its normal before the texture coordinates, while the script's table has
        // them the other way round; hence the reading out of order.
        auto quads = std::make_shared<Media::VertexListQuadPosUvNorm>();
        quads->vertices.reserve(count * 4);
        for (size_t q = 0; q < count; ++q) {
            readQuad(q);
            for (size_t c = 0; c < 4; ++c)
                quads->vertices.push_back({values[c * 3], values[c * 3 + 1], values[c * 3 + 2],
                                           values[normalAt + c * 3], values[normalAt + c * 3 + 1],
                                           values[normalAt + c * 3 + 2],
                                           static_cast<float>(values[12 + c * 2] / width),
                                           static_cast<float>(values[13 + c * 2] / height), 1.0f, 0});
        }
        list = std::move(quads);
    } else if (!normals) {
        // Four colour numbers per corner from 12 on: corner 1 uses values 16 to 19. They are
        // passed on without scaling, and the image size plays no part.
        auto quads = std::make_shared<Media::VertexListQuadPosColor>();
        quads->vertices.reserve(count * 4);
        for (size_t q = 0; q < count; ++q) {
            readQuad(q);
            for (size_t c = 0; c < 4; ++c)
                quads->vertices.push_back({values[c * 3], values[c * 3 + 1], values[c * 3 + 2], values[12 + c * 4],
                                           values[13 + c * 4], values[14 + c * 4], values[15 + c * 4]});
        }
        list = std::move(quads);
    } else {
        // As in the textured case, the normal moves ahead in the vertex: position, normal, colour,
        // against position, colour, normal in the table.
        auto quads = std::make_shared<Media::VertexListQuadPosColorNorm>();
        quads->vertices.reserve(count * 4);
        for (size_t q = 0; q < count; ++q) {
            readQuad(q);
            for (size_t c = 0; c < 4; ++c)
                quads->vertices.push_back({values[c * 3], values[c * 3 + 1], values[c * 3 + 2],
                                           values[normalAt + c * 3], values[normalAt + c * 3 + 1],
                                           values[normalAt + c * 3 + 2], values[12 + c * 4], values[13 + c * 4],
                                           values[14 + c * 4], values[15 + c * 4]});
        }
        list = std::move(quads);
    }
    return drawQuads(call, std::move(list), alpha);
}

// Sets one option by name. Returning 0 means no results for the script. A bad value may fail the
// call, depending on the option, whereas an unknown option name is only logged and the script goes
// on.
int setoption(ScriptCall& call) {
    const std::string_view name = call.string(1);
    ScriptPluginInstance& instance = *call.instance;
    if (name == "focus_mode") {
        // Any other word leaves the focus setting unchanged; this option cannot switch it back.
        if (call.string(2) == "fixed_size") call.renderContext().fixedSizeFocus = 1;
        return 0;
    }
    if (name == "drawtarget" || name == "dst") {
        const std::string_view target = call.string(2);
        // Giving either size asks for both: with only one present, the other read raises an
        // argument error. This happens before the target's name is looked at and before any object
        // with a destructor exists.
        const bool sized = call.has(3) || call.has(4);
        const int32_t width = sized ? call.integer(3) : 0;
        const int32_t height = sized ? call.integer(4) : 0;
        if (target == "framebuffer" || target == "frm") {
            // With no target set, later draws go to the frame again.
            instance.drawTarget.reset();
            return 0;
        }
        if (target != "tempbuffer" && target != "tmp")
            return call.fail("invalid drawtarget type=%.*s", static_cast<int>(target.size()), target.data());
        Render::RenderContext& context = call.renderContext();
        // No cache means no buffer to draw into, so draws fall back to the frame instead of
        // failing.
        if (!context.resourceCache) {
            instance.drawTarget.reset();
            return 0;
        }
        if (!sized) {
            // Without a size the existing buffer is taken up again, and nothing here clears it, so
            // a script can go on drawing over earlier content. If the lookup finds none, the
            // target is empty and draws go to the frame.
            instance.drawTarget = context.resourceCache->find("tempbuffer");
            return 0;
        }
        const auto replaced = context.resourceCache->find("tempbuffer");
        // The old buffer is named so that its bytes are not held against the new one: a 1000 x
        // 1000 image takes 8,000,000 bytes off the total. The failure text is already stored when
        // this returns false, so only the code is returned.
        if (!call.allowsImage(width, height, ScriptCall::kImagePixelBytes, replaced.get())) return ScriptCall::kFailed;
        // Zero and negative sizes pass the check above; they become 1 so that the buffer has at
        // least one pixel per edge.
        const int32_t w = std::max(width, 1);
        const int32_t h = std::max(height, 1);
        instance.drawTarget = context.resourceCache->acquire("tempbuffer", w, h);
        call.countWork(instance.drawTarget.get());
        Media::Direct3DService* device = Media::Direct3DService::get();
        if (instance.drawTarget && device != nullptr && device->context) {
            // A buffer asked for with a size starts fully transparent, whatever it held before.
            const float clear[4] = {0, 0, 0, 0};
            device->context->clearRenderTargetView(instance.drawTarget->getRenderTargetView(), clear);
        }
        return 0;
    }
    if (name == "sampler") {
        const std::string_view word = call.string(2);
        // The order matches the indices into the service's sampler list. An unknown word gives -1
        // and drops the context's sampler without an error, unlike an unknown blend name.
        const int index = word == "clip" ? 0 : word == "clamp" ? 1 : word == "loop" ? 2 : -1;
        Render::RenderContext& context = call.renderContext();
        Resource::ResourceService* resources = Resource::ResourceService::get();
        if (index < 0 || resources == nullptr) {
            context.view.samplerState.reset();
            return 0;
        }
        // The list lives as long as the device; the context only points at it.
        context.view.samplerState = std::shared_ptr<Platform::gpu::SamplerState>(
            std::shared_ptr<void>(), resources->samplerStates[static_cast<size_t>(index)].createResource());
        return 0;
    }
    if (name == "blend") {
        int32_t mode = 0;
        if (call.type(2) == Lua::kTypeNumber) {
            // Clamped while still 64 bits wide, so a huge number cannot wrap when narrowed: 99
            // becomes 23 and -5 becomes 0. Only a real Lua number comes this way; the string "3"
            // is looked up as a name and fails.
            mode = static_cast<int32_t>(std::clamp<int64_t>(call.integer64(2), 0, kMaxBlendMode));
        } else {
            const std::string_view word = call.string(2);
            const auto found = std::find_if(std::begin(kBlendNames), std::end(kBlendNames),
                                            [&](const BlendName& entry) { return entry.name == word; });
            if (found == std::end(kBlendNames))
                return call.fail("invalid blend type=%.*s", static_cast<int>(word.size()), word.data());
            mode = found->mode;
        }
        call.renderContext().view.blendMode = mode;
        return 0;
    }
    if (name == "culling") {
        // Read at 64 bits because a 32-bit view would turn a nonzero value such as 4294967296 into
        // 0. A Lua boolean is an argument error here.
        const int64_t value = call.integer64(2);
        call.renderContext().view.hideBackFace = value != 0 ? 1 : 0;
        return 0;
    }
    if (name == "billboard") {
        const int32_t value = call.integer(2);
        call.renderContext().view.facingMode = value;
        return 0;
    }
    if (name == "draw_state") {
        // Lets the script override the mark that drawIntoFrame sets, in either direction; a later
        // draw into the frame sets it again.
        instance.drawn = call.boolean(2) ? 1 : 0;
        return 0;
    }
    if (name == "camera_param") {
        if (call.type(2) != Lua::kTypeTable) (void)call.lua->luaL_checklstring(call.state, 2, nullptr);
        Effect::CameraControl* camera = cameraOf(call.renderContext());
        if (camera == nullptr) return call.fail("no camera control");
        setCamera(call, *camera);
        return 0;
    }
    // Accepted so that scripts using these names run without a log entry; the value is not even
    // read.
    if (name == "antialias" || name == "shadow") return 0;
    System::Log::script(instance.record().name.c_str(), "invalid set option name=%s", std::string(name).c_str());
    return 0;
}

// Returns one option's value by name. Unlike setoption, an unknown name fails the call, since
// there is no value to give back.
int getoption(ScriptCall& call) {
    const std::string_view name = call.string(1);
    ScriptPluginInstance& instance = *call.instance;
    if (name == "section_num") {
        // Without an object the answer is 1 section.
        const Render::RenderContext& context = instance.genericContext();
        return call.pushInteger(context.object ? context.object->sectionCount() : 1);
    }
    if (name == "multi_object") return call.pushBoolean(call.renderContext().count != 1);
    if (name == "camera_mode") return call.pushBoolean(call.renderContext().view.cameraControl != nullptr);
    if (name == "gui") return call.pushBoolean(call.renderContext().anchorList != nullptr);
    if (name == "track_mode") {
        const std::string_view track = call.string(2);
        (void)instance.getEffect();
        const Effect::EffectItemNumber* item = LuaInstance::findTrackItem(std::string(track));
        if (item == nullptr)
            return call.fail("invalid track name=%.*s", static_cast<int>(track.size()), track.data());
        // A track that does not move gives the number 0, any other the movement's name as a
        // string. In Lua 0 counts as true, so a script has to compare the result with 0 and not
        // just test it.
        if (item->movement == nullptr || std::wstring_view(item->movement->name) == L"移動無し")
            return call.pushInteger(0);
        return call.pushString(System::wideToUtf8(item->movement->name));
    }
    if (name == "camera_param") {
        Effect::CameraControl* camera = cameraOf(call.renderContext());
        if (camera == nullptr) return call.fail("no camera control");
        return pushCamera(call, camera->record);
    }
    // Gives the name of the script effect at an offset from this one in the object's effect list:
    // 0 is the script itself, negative offsets go towards the front. An empty string answers every
    // case where there is no such script.
    if (name == "script_name") {
        const int64_t offset = call.has(2) ? call.integer64(2) : 0;
        const bool enabledOnly = call.has(3) && call.boolean(3);
        const Effect::EffectBase& own = instance.getEffect().listedEffect();
        const Edit::Object* object = instance.genericContext().object.get();
        if (object == nullptr) return call.pushString("");
        const auto& effects = object->effects;
        // Found by identity and not by name, as the same script may be in the list more than once.
        const auto found = std::find_if(effects.begin(), effects.end(), [&](const auto& e) { return e.get() == &own; });
        if (found == effects.end()) return call.pushString("");
        int64_t at = found - effects.begin();
        const int64_t step = offset < 0 ? -1 : 1;
        // Each pass moves one place, but a disabled effect does not use up a step when only
        // enabled ones count. In a list A, B (disabled), C, D, offset 2 from A gives D with that
        // flag and C without it. Running off either end stops the walk.
        for (int64_t left = offset < 0 ? -offset : offset; left > 0;) {
            at += step;
            if (at < 0 || at >= static_cast<int64_t>(effects.size())) return call.pushString("");
            if (!enabledOnly || effects[static_cast<size_t>(at)]->disabled == 0) --left;
        }
        // The walk counts effects of every kind, but only a script filter yields its name; landing
        // on another effect gives an empty string.
        const auto* reached = dynamic_cast<const Effect::ScriptFilter*>(effects[static_cast<size_t>(at)].get());
        return call.pushString(reached != nullptr ? System::wideToUtf8(reached->name) : std::string());
    }
    return call.fail("invalid get option name=%.*s", static_cast<int>(name.size()), name.data());
}

}  // namespace Plugin::ScriptLibrary
