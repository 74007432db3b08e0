/*
 * Implements the script function setanchor, which shows draggable points and connecting lines for
 * the running effect and hands the point values back to the script. Points come from a table
 * argument, from the effect's tracks or from stored values under a name, and are moved through the
 * view matrix before they are added to the context's anchor list. The work is split in two: C++
 * containers live only in the inner block, and the writes to the script's global table follow from
 * a Lua-owned buffer once they are gone.
 */
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/Color.h"
#include "edit/Object.h"
#include "effect/AnchorEffectBase.h"
#include "effect/AnchorList.h"
#include "effect/EffectItemNumber.h"
#include "effect/ModelQueries.h"
#include "effect/RenderContext.h"
#include "script/LuaInstance.h"
#include "script/LuaModule.h"
#include "script/ScriptEffect.h"
#include "script/ScriptFunctions.h"

namespace Plugin::ScriptLibrary {

namespace {

enum class LineKind { kNone, kLine, kLoop, kStar, kArm };

// Points beyond this many get no anchors of their own: a count from a
// script must not decide how much memory a frame takes.
constexpr int64_t kMaxAnchorPoints = 65536;

// Unpacks 0xRRGGBB to floats with full alpha: 0xff8000 gives 1.0, 0.502, 0.0 and 1.0.
Media::ColorRgba colourOf(int32_t rgb) {
    return {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, 1.0f};
}

// The segments of one half (points first .. last - 1) as two-point polylines.
void addLines(Anchor::AnchorList& list, const Effect::EffectBase* owner, const std::vector<Platform::math::Float4>& at,
              size_t first, size_t last, const Platform::math::Float4& origin, LineKind kind,
              const Media::ColorRgba& colour) {
    // An empty half ends here, which also keeps last - 1 below from wrapping around at zero.
    if (first >= last) return;
    const auto segment = [&](const Platform::math::Float4& a, const Platform::math::Float4& b) {
        const Platform::math::Float4 points[2] = {a, b};
        list.addPolyline(owner, points, 2, &colour);
    };
    switch (kind) {
    case LineKind::kNone: return;
    case LineKind::kStar:
        // Each point gets its own line to the origin, so a single point already draws one.
        for (size_t i = first; i < last; ++i) segment(at[i], origin);
        return;
    case LineKind::kLine:
    case LineKind::kLoop:
    case LineKind::kArm:
        // Points 0 to 3 give the segments 0-1, 1-2 and 2-3. A loop adds 3-0, and an arm adds a
        // line from point 3 to the origin. One point alone draws nothing as a line or loop, but as
        // an arm it still reaches the origin.
        for (size_t i = first; i + 1 < last; ++i) segment(at[i], at[i + 1]);
        if (kind == LineKind::kLoop && last - first >= 2) segment(at[last - 1], at[first]);
        if (kind == LineKind::kArm) segment(at[last - 1], origin);
        return;
    }
}

}  // namespace

int setanchor(ScriptCall& call) {
    const bool fromTable = call.type(1) == Lua::kTypeTable;
    // A table has no name, so the name stays empty and the later steps that need one are skipped
    // through fromTable.
    const std::string_view name = fromTable ? std::string_view() : call.string(1);
    const int32_t count = call.integer(2);
    bool xyz = false, inout = false;
    LineKind kind = LineKind::kNone;
    int32_t rgb = 0xffffff;
    // Options may come in any order, and the last line word wins. Arguments that are not strings
    // are passed over.
    for (int at = 3; at <= call.count; ++at) {
        if (call.type(at) != Lua::kTypeString) continue;
        const std::string_view word = call.string(at);
        // The colour word consumes the argument after it, and is ignored when it stands last.
        if (word == "xyz") xyz = true;
        else if (word == "inout") inout = true;
        else if (word == "line") kind = LineKind::kLine;
        else if (word == "loop") kind = LineKind::kLoop;
        else if (word == "star") kind = LineKind::kStar;
        else if (word == "arm") kind = LineKind::kArm;
        else if (word == "color" && at < call.count) rgb = call.integer(++at);
    }

    LuaModule& lua = *call.lua;
    lua_State* state = call.state;
    int32_t result = count;
    // The values for the script's global table, kept where an error of the
    // table's own metamethods cannot leave C++ objects behind.
    float* scratch = nullptr;
    size_t scratchCount = 0;
    {
        Render::RenderContext& context = call.renderContext();
        Effect::ScriptEffect& effect = call.instance->getEffect();
        // The effect the object's list holds for this run: a typed text runs
        // as a stand-in for its filter, which owns the anchors.
        const Effect::EffectBase& listed = effect.listedEffect();
        const std::shared_ptr<Edit::Object>& object = context.object;
        if (!object) return 0;
        // The list is searched by address because addPoint below takes the shared pointer held
        // there, not a plain reference. An effect that is not in the object's list gives the
        // script no value.
        const auto entry = std::find_if(object->effects.begin(), object->effects.end(),
                                        [&](const auto& e) { return e.get() == &listed; });
        if (entry == object->effects.end()) return 0;
        const int32_t coordinates = xyz ? 3 : 2;

        const bool tracks = !fromTable && name == "track";
        // A negative count yields no points, though the result still returns the count as it was
        // given.
        int64_t points = std::max(count, 0);
        // For tracks the longest one decides and the count argument is not used: an x track with 3
        // values and a y track with 2 make 3 points, and 3 is returned.
        if (tracks) {
            size_t largest = 0;
            for (int32_t j = 0; j < coordinates; ++j)
                if (const Effect::EffectItemNumber* track = effect.getTrackItem(j))
                    largest = std::max(largest, track->values.size());
            points = static_cast<int64_t>(largest);
            result = static_cast<int32_t>(largest);
        }

        const Effect::ModelQueries& model = Effect::modelQueries();
        // Points are shown only for an unlocked effect on an unlocked layer of the focused object.
        // In other cases the script still gets its count, but its global table is left as it was.
        if (!context.anchorList || listed.locked != 0 || !context.scene ||
            model.isObjectLayerLocked(*context.scene, *object) || !model.isFocusObject(*context.scene, *object))
            return call.pushInteger(result);

        // Capped only after the result is settled, so a script asking for 100000 points gets that
        // number back while 65536 are handled. The cap also bounds the value count at 65536 * 3.
        points = std::min(points, kMaxAnchorPoints);
        std::vector<float> values;
        if (fromTable) {
            const size_t length = lua.lua_objlen(state, 1);
            // Reserves the smaller of what the table holds and what the points need, so neither a
            // huge count nor a long table decides the size.
            values.reserve(std::min<size_t>(length, static_cast<size_t>(points * coordinates)));
            for (size_t i = 1; i <= length && values.size() < static_cast<size_t>(points * coordinates); ++i) {
                lua.lua_pushinteger(state, static_cast<Lua::Integer>(i));
                // Raw access runs no metamethods, which could raise a Lua error while the vector
                // is alive. Entries that are not numbers are read as 0.
                lua.lua_rawget(state, 1);
                values.push_back(static_cast<float>(lua.lua_tonumber(state, -1)));
                lua.pop(state, 1);
            }
        } else if (tracks) {
            values = effect.getTrackPoints(context, coordinates, static_cast<int32_t>(points));
        } else {
            values = effect.getAnchorValues(std::string(name));
        }
        const size_t valueCount = static_cast<size_t>(points * coordinates);
        // Missing values become 0, so the indexing below stays in range. Extra values are kept:
        // with 8 stored values and 2 flat points only 4 are used here, yet all 8 reach the
        // script's table.
        if (values.size() < valueCount) values.resize(valueCount, 0.0f);

        const Platform::math::Matrix matrix = context.getOutputView().getWorldViewMatrix();
        std::vector<Platform::math::Float4> transformed;
        transformed.reserve(static_cast<size_t>(points));
        // With inout, 5 points split into 0-1 for the first half and 2-4 for the second. Otherwise
        // the first half holds them all and the second addLines call gets an empty range.
        const auto half = static_cast<size_t>(inout ? points / 2 : points);
        for (size_t i = 0; i < static_cast<size_t>(points); ++i) {
            const float x = values[i * coordinates], y = values[i * coordinates + 1];
            const float z = xyz ? values[i * coordinates + 2] : 0.0f;
            transformed.push_back(Platform::math::transform({x, y, z, 1}, matrix));
            // Points from a table are only drawn through lines: they are transformed but get no
            // anchor.
            if (fromTable) continue;
            uint32_t flags = xyz ? Effect::ScriptEffect::kAnchor3d : Effect::ScriptEffect::kAnchor2d;
            if (inout) flags |= i < half ? 1u : 2u;
            Anchor::AnchorItem& item =
                context.anchorList->addPoint(object, *entry, static_cast<int32_t>(i), x, y, z, matrix, flags);
            item.setPosition(matrix, x, y, z);
            item.label = std::string(name);
            item.tag = valueCount;
        }
        if (kind != LineKind::kNone) {
            const Platform::math::Float4 origin = Platform::math::transform({0, 0, 0, 1}, matrix);
            Media::ColorRgba first = colourOf(rgb), second = first;
            // The two halves look up their colours under separate style names, starting from the
            // colour the script chose.
            if (inout) {
                (void)Effect::AnchorEffectBase::styleColour("AnchorIn", first);
                (void)Effect::AnchorEffectBase::styleColour("AnchorOut", second);
            }
            addLines(*context.anchorList, &listed, transformed, 0, half, origin, kind, first);
            addLines(*context.anchorList, &listed, transformed, half, transformed.size(), origin, kind, second);
        }
        if (!fromTable && !values.empty()) {
            // The userdata belongs to Lua and stays on the stack, so it outlives the vector,
            // cannot be collected during the writes below and needs no release here.
            scratchCount = values.size();
            scratch = static_cast<float*>(lua.lua_newuserdata(state, scratchCount * sizeof(float)));
            std::memcpy(scratch, values.data(), scratchCount * sizeof(float));
        }
    }
    if (scratch != nullptr) {
        // Lua strings end with a zero, so the name can be passed as it is.
        lua.getGlobal(state, name.data());
        // A global that is missing or not a table is left alone. For tracks the table is the
        // global named track.
        if (lua.lua_type(state, -1) == Lua::kTypeTable) {
            // Values are written flat with indexes from 1: the second point fills entries 3 and 4,
            // or 4 to 6 with xyz.
            for (size_t i = 0; i < scratchCount; ++i) {
                lua.lua_pushinteger(state, static_cast<Lua::Integer>(i + 1));
                lua.lua_pushnumber(state, scratch[i]);
                lua.lua_settable(state, -3);
            }
        }
        lua.pop(state, 1);
    }
    return call.pushInteger(result);
}

}  // namespace Plugin::ScriptLibrary
