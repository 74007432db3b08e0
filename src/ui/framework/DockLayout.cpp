/*
 * Tiles panels over a window and lets the separators between them be dragged. Placements are
 * fractions from 0 to 1, which arrangeClients() turns into a tiling, first by area, then by panel.
 * A press runs hitSeparator() and checkSeparatorChain(), which gather in dragClients the panels
 * along the separator; dragSeparator() moves their edges from dragEdge, and redrawLayout()
 * arranges and paints again. makeRoomForClient() shrinks the others for a new panel and records
 * their places in roomTaken_, from which giveBackRoom() restores them.
 */
#include "ui/framework/DockLayout.h"

#include <algorithm>
#include <cmath>

#include "media/gpu/RenderTarget.h"
#include "ui/framework/StyleBrushList.h"
#include "ui/framework/StyleMetrics.h"
#include "ui/framework/WindowClient.h"
#include "ui/framework/WindowMouseService.h"

namespace Window {

namespace {

using Cursor = WindowMouseService::MouseCursor;

struct Bounds {
    float left = 0, top = 0, right = 0, bottom = 0;
    // Written as negated comparisons so that a nan edge counts as empty too.
    bool empty() const { return !(right - left > 0) || !(bottom - top > 0); }
};

// Indices for placement.edge(). Opposite edges differ by 2, so index ^ 2 gives the opposite one:
// left 0 and right 2, top 1 and bottom 3.
constexpr int32_t kLeft = 0, kTop = 1, kRight = 2, kBottom = 3;

// Left and right areas stack their panels from top to bottom, the others from left to right.
bool stacksVertically(int32_t area) { return area == WindowClient::Left || area == WindowClient::Right; }

// The smallest rectangle around the shown panels. It is all zero when none is shown or when it has
// no area, so callers can read its extents as 0 without a separate test.
Bounds boundsOf(const std::vector<WindowClient*>& panels) {
    Bounds b;
    bool first = true;
    for (const WindowClient* c : panels) {
        if (!c->shown()) continue;
        const auto& p = c->placement;
        if (first) {
            b = {p.left, p.top, p.right, p.bottom};
            first = false;
            continue;
        }
        b.left = std::min(b.left, p.left);
        b.top = std::min(b.top, p.top);
        b.right = std::max(b.right, p.right);
        b.bottom = std::max(b.bottom, p.bottom);
    }
    if (b.empty()) return {};
    return b;
}

// Edges go through float scaling, so two that belong together may differ slightly and are compared
// with a tolerance.
bool sameEdge(float a, float b) { return std::fabs(a - b) < DockLayout::SameEdge; }

using PixelSpan = WindowClient::PixelSpan;

PixelSpan spanOf(const WindowClient& c, int32_t width, int32_t height) { return c.pixelSpan(width, height); }

// The edge index along a walk: towards the start the start edge (left or top), else the end edge.
int32_t walkEdge(bool horizontalSeparator, bool towardsStart) {
    // A horizontal separator is walked to the left or right, a vertical one up or down.
    if (horizontalSeparator) return towardsStart ? kLeft : kRight;
    return towardsStart ? kTop : kBottom;
}

}  // namespace

DockLayout::DockLayout() : WindowMouse(&layoutRect, 0) {}

DockLayout::~DockLayout() = default;

std::vector<WindowClient*> DockLayout::areaClients(int32_t area) const {
    std::vector<WindowClient*> out;
    for (WindowClient* c : clients)
        if (c->shown() && c->placement.area == area) out.push_back(c);
    return out;
}

std::vector<WindowClient*> DockLayout::sortedAreaClients(int32_t area) const {
    std::vector<WindowClient*> out = areaClients(area);
    const bool vertical = stacksVertically(area);
    // Orders by the start edge; panels with equal starts keep their order in clients.
    std::stable_sort(out.begin(), out.end(), [vertical](const WindowClient* a, const WindowClient* b) {
        return vertical ? a->placement.top < b->placement.top : a->placement.left < b->placement.left;
    });
    return out;
}

// Cuts the areas off the remaining rectangle in the order of their numbers, so an earlier area
// spans the whole side of what is left and later ones fit into the rest. The old placements serve
// as proportions only, which is why callers may leave gaps or overlaps before calling this.
void DockLayout::arrangeClients() {
    for (WindowClient* c : clients) {
        auto& p = c->placement;
        // The start edges come first because each is the lower bound for its end edge. Stopping
        // them at 0.999 keeps that bound below 1, as std::clamp requires, and leaves room for some
        // extent.
        p.left = std::clamp(p.left, 0.0f, 0.999f);
        p.top = std::clamp(p.top, 0.0f, 0.999f);
        p.right = std::clamp(p.right, p.left, 1.0f);
        p.bottom = std::clamp(p.bottom, p.top, 1.0f);
    }
    Bounds remaining{0, 0, 1, 1};
    for (int32_t area = WindowClient::Left; area <= WindowClient::Centre; ++area) {
        std::vector<WindowClient*> panels = areaClients(area);
        if (panels.empty()) continue;
        Bounds own = boundsOf(panels);
        // An area whose panels have collapsed is given a small extent, so that it still receives a
        // share.
        if (own.empty()) own = {0, 0, MinimumExtent, MinimumExtent};
        std::vector<WindowClient*> later;
        for (WindowClient* c : clients)
            if (c->shown() && c->placement.area > area) later.push_back(c);
        const Bounds rest = boundsOf(later);

        // The centre keeps all that remains. Every other area narrows q on one side and moves the
        // matching side of remaining to the same value, so the two meet without a gap.
        Bounds q = remaining;
        const bool horizontalShare = area == WindowClient::Left || area == WindowClient::Right;
        if (area != WindowClient::Centre) {
            const double ownExtent =
                std::max(horizontalShare ? double(own.right) - own.left : double(own.bottom) - own.top, 0.0);
            const double laterExtent =
                std::max(horizontalShare ? double(rest.right) - rest.left : double(rest.bottom) - rest.top, 0.0);
            const double room =
                horizontalShare ? double(remaining.right) - remaining.left : double(remaining.bottom) - remaining.top;
            // The area's extent is weighed against that of all later areas together: 0.2 against
            // 0.6 in a room of 1 gives 0.25. With no later area it takes the whole room.
            const float share = float(laterExtent > 0 ? room * ownExtent / (laterExtent + ownExtent) : room);
            switch (area) {
            case WindowClient::Left:
                q.right = remaining.left + share;
                remaining.left = q.right;
                break;
            case WindowClient::Right:
                q.left = remaining.right - share;
                remaining.right = q.left;
                break;
            case WindowClient::Top:
                q.bottom = remaining.top + share;
                remaining.top = q.bottom;
                break;
            default:
                q.top = remaining.bottom - share;
                remaining.bottom = q.top;
                break;
            }
        }

        // Inside the area the panels keep their order and relative sizes.
        const bool vertical = stacksVertically(area);
        // Start plus end is twice the middle, so this sorts by middles and gives a usable order
        // even while placements overlap. Ties keep their order in clients.
        std::stable_sort(panels.begin(), panels.end(), [vertical](const WindowClient* a, const WindowClient* b) {
            const auto& pa = a->placement;
            const auto& pb = b->placement;
            return vertical ? pa.top + pa.bottom < pb.top + pb.bottom : pa.left + pa.right < pb.left + pb.right;
        });
        std::vector<double> weights;
        double total = 0;
        for (const WindowClient* c : panels) {
            const auto& p = c->placement;
            // The lower limit gives a collapsed panel some space and keeps total from being zero
            // in the divisions below.
            const double w =
                std::max(vertical ? double(p.bottom) - p.top : double(p.right) - p.left, double(MinimumExtent));
            weights.push_back(w);
            total += w;
        }
        const double start = vertical ? q.top : q.left;
        const double length = vertical ? double(q.bottom) - q.top : double(q.right) - q.left;
        double before = 0;
        for (size_t k = 0; k < panels.size(); ++k) {
            auto& p = panels[k]->placement;
            // Both edges come from the running sum by the same formula, so one panel's end is the
            // next one's start. Weights 0.1 and 0.3 over a length of 1 from 0 give the edges 0,
            // 0.25 and 1.
            const float from = float(start + length * before / total);
            before += weights[k];
            const float to = float(start + length * before / total);
            if (vertical) {
                p.left = q.left;
                p.right = q.right;
                p.top = from;
                p.bottom = to;
            } else {
                p.top = q.top;
                p.bottom = q.bottom;
                p.left = from;
                p.right = to;
            }
        }
    }
}

// Shrinks the other shown panels so that the client's own placement fits among them. It only
// prepares proportions; arrangeClients() has to follow to close the tiling. The client is left out
// of every step, so it does not matter whether it is already shown.
void DockLayout::makeRoomForClient(WindowClient& client) {
    // Drops an older record of the same client, so each client has at most one.
    std::erase_if(roomTaken_, [&client](const RoomTaken& r) { return r.shown == &client; });
    RoomTaken taken{&client, {}};
    for (const WindowClient* c : clients) {
        if (!c->shown() || c == &client) continue;
        const auto& p = c->placement;
        taken.before.push_back({c, p.left, p.top, p.right, p.bottom, p.area});
    }
    // Stored before the first placement changes, since giveBackRoom() needs the places as they
    // were.
    roomTaken_.push_back(std::move(taken));
    const int32_t area = client.placement.area;
    std::vector<WindowClient*> panels = areaClients(area);
    std::erase(panels, &client);
    auto& own = client.placement;
    if (panels.empty()) {
        // The area is empty, so the client comes in at a side of the window and the others shrink
        // towards the opposite side. A client 0.25 wide on the left gives sx = 0.75, and a panel
        // from 0 to 1 becomes 0.25 to 1. For the centre nothing is moved.
        const float sx = 1 - std::max(own.right - own.left, MinimumExtent);
        const float sy = 1 - std::max(own.bottom - own.top, MinimumExtent);
        for (WindowClient* c : clients) {
            if (!c->shown() || c == &client) continue;
            auto& p = c->placement;
            switch (area) {
            case WindowClient::Left:
                p.left = (p.left - 1) * sx + 1;
                p.right = (p.right - 1) * sx + 1;
                break;
            case WindowClient::Right:
                p.left = p.left * sx;
                p.right = p.right * sx;
                break;
            case WindowClient::Top:
                p.top = (p.top - 1) * sy + 1;
                p.bottom = (p.bottom - 1) * sy + 1;
                break;
            case WindowClient::Bottom:
                p.top = p.top * sy;
                p.bottom = p.bottom * sy;
                break;
            default: break;
            }
        }
        return;
    }
    const Bounds b = boundsOf(panels);
    const bool vertical = stacksVertically(area);
    // In an occupied area the client takes over the area's extent across the stack and keeps its
    // own extent along it.
    if (vertical) {
        own.left = b.left;
        own.right = b.right;
    } else {
        own.top = b.top;
        own.bottom = b.bottom;
    }
    const float g = vertical ? b.top : b.left;
    const float h = vertical ? b.bottom : b.right;
    const float extent = std::max(h - g, MinimumExtent);
    const float ownExtent = std::max(vertical ? own.bottom - own.top : own.right - own.left, MinimumExtent);
    // The part of the area left to its present panels: an extent of 1 and a client of 0.25 give
    // 0.75. At zero or below the client alone would fill the area, so the panels keep their sizes
    // and the next arrangement weighs them all.
    const float scale = (extent - ownExtent) / extent;
    if (scale <= 0) return;
    const float centre = vertical ? own.top + own.bottom : own.left + own.right;
    for (WindowClient* c : panels) {
        auto& p = c->placement;
        float& s = vertical ? p.top : p.left;
        float& e = vertical ? p.bottom : p.right;
        // Panels before the client's middle shrink towards the area's start, the others towards
        // its end, which opens a gap between them. With a scale of 0.75 and a client at 0.5 to
        // 0.75, panels at 0 to 0.5 and 0.5 to 1 become 0 to 0.375 and 0.625 to 1. Both sums are
        // doubled middles, so they compare directly.
        const float anchor = s + e < centre ? g : h;
        s = (s - anchor) * scale + anchor;
        e = (e - anchor) * scale + anchor;
    }
}

// Undoes makeRoomForClient() when the client goes away, provided that the set of other shown
// panels and their areas are still those of the record; otherwise the placements stay as they are.
void DockLayout::giveBackRoom(const WindowClient& client) {
    const auto found =
        std::find_if(roomTaken_.begin(), roomTaken_.end(), [&client](const RoomTaken& r) { return r.shown == &client; });
    if (found == roomTaken_.end()) return;
    // Moved out before the erase destroys it. The record goes even if the checks below fail, so it
    // is tried once.
    const RoomTaken taken = std::move(*found);
    roomTaken_.erase(found);
    // Only the same panels, each in its own area, take their places back.
    size_t others = 0;
    for (const WindowClient* c : clients) {
        if (!c->shown() || c == &client) continue;
        ++others;
        const auto kept = std::find_if(taken.before.begin(), taken.before.end(),
                                       [c](const KeptPlace& k) { return k.client == c; });
        if (kept == taken.before.end() || kept->area != c->placement.area) return;
    }
    // Each shown panel was found in the record above, so an equal count means that no recorded
    // panel has gone since.
    if (others != taken.before.size()) return;
    for (WindowClient* c : clients) {
        if (!c->shown() || c == &client) continue;
        for (const KeptPlace& k : taken.before)
            if (k.client == c) {
                auto& p = c->placement;
                p.left = k.left;
                p.top = k.top;
                p.right = k.right;
                p.bottom = k.bottom;
            }
    }
}

// Finds the separator at a point and leaves its two panels in dragClients, the left or upper one
// first, with dragEdge and dragHorizontal set to match. The list is cleared at once, so it is
// empty after every false return. Hovering runs this as well as pressing.
bool DockLayout::hitSeparator(int32_t x, int32_t y) {
    dragClients.clear();
    std::vector<std::pair<int32_t, WindowClient*>> near;
    for (WindowClient* c : clients) {
        int32_t distance = WindowClient::HiddenPosition;
        if (c->shown()) {
            const PixelSpan s = spanOf(*c, layoutWidth, layoutHeight);
            // The largest overshoot past the four sides in pixels, not positive inside the panel.
            // With x0 = 0 and xr = 100 the point x = 104 at a height within the panel gives 3. The
            // inner max() covers a span whose end lies before its start.
            distance = std::max({s.x0 + 1 - x, x - std::max(s.xr, s.x0) - 1, s.y0 - y, y - std::max(s.yb, s.y0)});
        }
        near.emplace_back(distance, c);
    }
    std::stable_sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // A separator needs two panels close by. Well inside a panel, or at the window's outer border,
    // just one is near enough.
    if (near.size() < 2 || near[0].first > WindowSeparatorSize || near[1].first > WindowSeparatorSize) return false;
    WindowClient* a = near[0].second;
    WindowClient* b = near[1].second;
    const auto& pa = a->placement;
    const auto& pb = b->placement;
    if (sameEdge(pa.right, pb.left)) {
        // dragHorizontal tells how the separator line runs, not how it moves: false is a vertical
        // line that is dragged along x.
        dragHorizontal = false;
        dragEdge = pa.right;
        dragClients = {a, b};
    } else if (sameEdge(pa.bottom, pb.top)) {
        dragHorizontal = true;
        dragEdge = pa.bottom;
        dragClients = {a, b};
    } else if (sameEdge(pb.right, pa.left)) {
        dragHorizontal = false;
        dragEdge = pb.right;
        dragClients = {b, a};
    } else if (sameEdge(pb.bottom, pa.top)) {
        dragHorizontal = true;
        dragEdge = pb.bottom;
        dragClients = {b, a};
    } else {
        return false;
    }
    return true;
}

// Extends the pair from hitSeparator() to all panels along the same straight line, so that
// dragging moves them together and tears no gap. After a false return the list may be incomplete
// and must not be dragged.
bool DockLayout::checkSeparatorChain() {
    if (dragClients.size() < 2) return false;
    // Drops panels from an earlier walk, so the walks start from the pressed pair.
    dragClients.resize(2);
    // Before the separator the panels move their bottom (right) edge, after it their top (left) edge.
    const int32_t beforeEdge = dragHorizontal ? kBottom : kRight;
    const int32_t afterEdge = dragHorizontal ? kTop : kLeft;
    // edgeIndex is the edge that moves with the separator, oppositeIndex the one that stays and
    // limits how far it can go.
    dragClients[0]->edgeIndex = beforeEdge;
    dragClients[0]->oppositeIndex = afterEdge;
    dragClients[1]->edgeIndex = afterEdge;
    dragClients[1]->oppositeIndex = beforeEdge;
    return walkChain(true) && walkChain(false);
}

// Follows the separator from the pressed pair towards one end, with q the last panel on the side
// before it and p the last one after it. Returns true at a point where both sides stop together,
// false when the line cannot be followed to such a point.
bool DockLayout::walkChain(bool towardsStart) {
    const int32_t beforeEdge = dragHorizontal ? kBottom : kRight;
    const int32_t afterEdge = dragHorizontal ? kTop : kLeft;
    const int32_t along = walkEdge(dragHorizontal, towardsStart);
    // The edge of a neighbour along the walk that meets the current panel.
    const int32_t meeting = along ^ 2;
    WindowClient* q = dragClients[0];
    WindowClient* p = dragClients[1];
    // Finds the panel that carries one side on: its edge lies on the separator and it begins at d,
    // where the current panel stops. Null where no panel does.
    const auto continuation = [&](const WindowClient* current, int32_t separatorEdge, float d) -> WindowClient* {
        for (WindowClient* c : clients) {
            if (c == current) continue;
            if (sameEdge(c->placement.edge(separatorEdge), dragEdge) && sameEdge(c->placement.edge(meeting), d))
                return c;
        }
        return nullptr;
    };
    // Each step adds a panel; more steps than panels would mean a loop.
    for (size_t step = 0; step <= clients.size(); ++step) {
        const float d = q->placement.edge(along);
        const float e = p->placement.edge(along);
        // Both sides stop at the same place, so the separator can end here. It does when either
        // side has no continuation or when both continuations lie in another area than their
        // panels; one continuation in the same area is enough to go on.
        if (d == e) {
            WindowClient* nq = continuation(q, beforeEdge, d);
            WindowClient* np = continuation(p, afterEdge, d);
            if (nq == nullptr || np == nullptr ||
                (nq->placement.area != q->placement.area && np->placement.area != p->placement.area))
                return true;
        }
        // Extend the side that reaches less far in the walk's direction.
        bool extendBefore;
        // Extending the shorter side lets the two catch up with each other. Walking down with q
        // ending at 0.4 and p at 0.7, the next panel is looked for below q. At equal reach the
        // walk's direction decides, p towards the start and q towards the end.
        if (d == e)
            extendBefore = !towardsStart;
        else
            extendBefore = towardsStart ? d > e : d < e;
        WindowClient* current = extendBefore ? q : p;
        WindowClient* next =
            continuation(current, extendBefore ? beforeEdge : afterEdge, current->placement.edge(along));
        // The shorter side has nothing to continue it, or the walk came back to a panel it already
        // has; moving the edges would then break the tiling.
        if (next == nullptr || std::find(dragClients.begin(), dragClients.end(), next) != dragClients.end())
            return false;
        next->edgeIndex = extendBefore ? beforeEdge : afterEdge;
        next->oppositeIndex = extendBefore ? afterEdge : beforeEdge;
        dragClients.push_back(next);
        (extendBefore ? q : p) = next;
    }
    return false;
}

// Moves the separator by an offset in pixels. The new edge is computed from dragEdge, which is not
// advanced here, so the offset counts from the press point and not from the previous call.
void DockLayout::dragSeparator(int32_t dx, int32_t dy) {
    if (dragClients.size() < 2) return;
    // Sizes set by hand replace the remembered ones; otherwise a later giveBackRoom() would undo
    // the drag.
    forgetRoomTaken();
    const double extent = dragHorizontal ? layoutHeight : layoutWidth;
    if (extent <= 0) return;
    // Pixels become fractions of the layout: 50 pixels of 1000 are 0.05.
    const double t = (dragHorizontal ? dy : dx) / extent;
    const double m = MinimumDragPixels / extent;
    double n = dragEdge + t;
    const bool towardsStart = t < 0;
    WindowClient* before = dragClients[0];
    WindowClient* after = dragClients[1];
    // Only a lone pair within one area can change its order. Across areas and in longer chains the
    // separator just stops at the minimum size.
    if (dragClients.size() == 2 && before->placement.area == after->placement.area) {
        bool allowed, passed;
        if (towardsStart) {
            // Three zones follow from the panel's far edge f. With f = 0.2 and m = 0.05, n from
            // 0.25 upwards moves the separator, 0.22 changes just the cursor, and 0.18 has passed
            // the panel and reorders.
            const double f = before->placement.edge(before->oppositeIndex);
            allowed = n >= f + m;
            passed = n < f;
        } else {
            const double f = after->placement.edge(after->oppositeIndex);
            allowed = n <= f - m;
            passed = n > f;
        }
        if (!allowed) {
            service->currentCursor = dragHorizontal ? &Cursor::SystemCursor32652 : &Cursor::SystemCursor32653;
            if (passed) reorderPastPanel(towardsStart);
            return;
        }
        service->currentCursor = dragHorizontal ? &Cursor::SizeNS : &Cursor::SizeWE;
    }
    for (WindowClient* c : dragClients) {
        const double opposite = c->placement.edge(c->oppositeIndex);
        // Only panels on the side being dragged towards limit the move, and the nearest limit
        // wins. Those on the other side grow.
        if (towardsStart && opposite < dragEdge) n = std::max(n, opposite + m);
        if (!towardsStart && opposite > dragEdge) n = std::min(n, opposite - m);
    }
    double g = n - dragEdge;
    // A panel already smaller than the minimum puts the limit behind the separator. With dragEdge
    // 0.3, an opposite edge at 0.28 and m = 0.05 the limit is 0.33, which would move it against
    // the drag, so it stays.
    if ((towardsStart && g > 0) || (!towardsStart && g < 0) || t == 0) g = 0;
    if (g == 0) return;
    for (WindowClient* c : dragClients) c->placement.edge(c->edgeIndex) = float(dragEdge + g);
    redrawLayout();
}

// Exchanges two panels of an area once the pointer has passed one of them, then points the running
// drag at the separator that the moved panel now has. If there is no such separator within the
// area, the drag ends.
void DockLayout::reorderPastPanel(bool towardsStart) {
    WindowClient* before = dragClients[0];
    WindowClient* after = dragClients[1];
    const std::vector<WindowClient*> sorted = sortedAreaClients(before->placement.area);
    const auto found = std::find(sorted.begin(), sorted.end(), after);
    if (found == sorted.end()) return;
    const size_t i = size_t(found - sorted.begin());
    // Towards the end the swap needs a panel behind the second one.
    if (!towardsStart && i + 1 >= sorted.size()) return;
    // Takes back what the drag has moved so far, so that the panels swap the places they had at
    // the press.
    for (WindowClient* c : dragClients) c->placement.edge(c->edgeIndex) = dragEdge;
    // Towards the start the pair itself is swapped; towards the end the second panel trades places
    // with the one behind it.
    if (!towardsStart) before = sorted[i + 1];
    // All four edges are exchanged, so each panel takes over the other's size along with its
    // position.
    for (int32_t k = 0; k < 4; ++k) std::swap(before->placement.edge(k), after->placement.edge(k));

    // The press point moves to the separator the moved panel now stands at.
    int32_t px, py;
    // Towards the start the new separator is at the leading side of the moved panel, towards the
    // end at the trailing side of the panel that has just taken its old place.
    const WindowClient& anchor = towardsStart ? *after : *before;
    const PixelSpan s = spanOf(anchor, layoutWidth, layoutHeight);
    const int32_t firstColumn = s.x0 + 1, lastColumn = s.xr;
    const int32_t firstRow = s.y0, lastRow = s.yb - 1;
    if (dragHorizontal) {
        // The middle of the side keeps the point away from the corners, where a third panel could
        // be among the two nearest.
        px = (firstColumn + lastColumn + 1) / 2;
        py = towardsStart ? firstRow : lastRow + 1;
    } else {
        px = towardsStart ? firstColumn : lastColumn + 1;
        py = (firstRow + lastRow + 1) / 2;
    }
    // The search runs again on the swapped placements. A panel that has reached the end of its
    // area borders on another area or on the window, and the drag cannot go on there.
    if (!hitSeparator(px, py) || !checkSeparatorChain() || dragClients.size() != 2 ||
        dragClients[0]->placement.area != dragClients[1]->placement.area)
        dragClients.clear();

    WindowMouse* capture = service->captureTarget;
    if (!dragClients.empty()) {
        if (service->dragArmed && capture != nullptr) {
            // Later offsets then count from the new separator; with the old origin the next move
            // would start with the whole distance already covered.
            service->dragOriginX = capture->rect->x + px;
            service->dragOriginY = capture->rect->y + py;
        }
    } else {
        if (capture != nullptr) {
            capture->dragging = false;
            if (service->dragArmed) {
                // Cleared before the callback, so procDragCancel() finds the drag no longer armed.
                service->dragArmed = false;
                capture->procDragCancel();
            }
        }
        service->currentCursor = service->defaultCursor;
    }
    redrawLayout();
}

// The order matters: the placements are settled first, then the panels are updated from them, and
// the separators come last because they are drawn from each panel's clientRect.
void DockLayout::redrawLayout() {
    Media::RenderTarget& target = layoutTarget();
    const Media::RenderTarget::DrawScope scope(target, 0, 0, target.width, target.height, true);
    arrangeClients();
    for (WindowClient* c : clients)
        if (c->shown()) c->updateRect(true);
    drawEmptyBackground();
    drawFooter();
    drawSeparators();
}

void DockLayout::drawSeparators() {
    Media::RenderTarget& target = layoutTarget();
    if (target.target == nullptr) return;
    StyleBrushList& brushes = layoutBrushes();
    const int32_t s = WindowSeparatorSize;
    const Media::RenderTarget::DrawScope scope(target, 0, 0, target.width, target.height, true);
    // Two passes, because the borders reach one pixel beyond clientRect onto the bars; in a single
    // pass the bar of a later panel could cover an earlier border. A panel gets no bar on a side
    // that lies within a separator's width of the layout's end.
    for (const WindowClient* c : clients) {
        if (!c->shown()) continue;
        const MouseRect& r = c->clientRect;
        if (r.x + r.w + s < layoutWidth)
            target.fillRectangle(r.x + r.w, r.y, r.x + r.w + s, r.y + r.h,
                                 brushes.get(StyleBrushList::WindowSeparator));
        if (r.y + r.h + s < layoutHeight)
            target.fillRectangle(r.x, r.y + r.h, r.x + r.w + s, r.y + r.h + s,
                                 brushes.get(StyleBrushList::WindowSeparator));
    }
    // dragClients is filled by hovering too, so the highlight also needs the service to confirm a
    // running drag. The service may be null here.
    const bool dragging = service != nullptr && service->isDragging(this);
    for (WindowClient* c : clients) {
        if (!c->shown()) continue;
        const MouseRect& r = c->clientRect;
        const bool moving = dragging && std::find(dragClients.begin(), dragClients.end(), c) != dragClients.end();
        target.drawRectangle(r.x - 1, r.y - 1, r.x + r.w + 1, r.y + r.h + 1,
                             brushes.get(moving ? StyleBrushList::BorderFocus : StyleBrushList::WindowBorder), 1,
                             nullptr);
    }
}

void DockLayout::drawEmptyBackground() {
    // A single shown panel is enough to leave, since arrangeClients() spreads the shown panels
    // over the whole layout.
    for (const WindowClient* c : clients)
        if (c->shown()) return;
    Media::RenderTarget& target = layoutTarget();
    if (target.target == nullptr) return;
    StyleBrushList& brushes = layoutBrushes();
    const int32_t w = layoutWidth - WindowSeparatorSize;
    const int32_t h = layoutHeight - WindowSeparatorSize;
    const Media::RenderTarget::DrawScope scope(target, 0, 0, target.width, target.height, true);
    target.fillRectangle(1, 0, w + 1, h, brushes.get(StyleBrushList::Background));
    target.drawRectangle(0, -1, w + 2, h + 1, brushes.get(StyleBrushList::WindowBorder), 1, nullptr);
}

void DockLayout::procMouseMove(int32_t x, int32_t y) {
    if (hitSeparator(x, y)) service->currentCursor = dragHorizontal ? &Cursor::SizeNS : &Cursor::SizeWE;
}

void DockLayout::procLButtonDown(int32_t x, int32_t y) {
    // The chain has to be complete before the drag begins, because every later move relies on the
    // edge indices it sets.
    if (!hitSeparator(x, y) || !checkSeparatorChain()) return;
    service->beginDrag(x, y, dragHorizontal ? &Cursor::SizeNS : &Cursor::SizeWE);
    // Repaints so that the panels about to move get the focus border.
    drawSeparators();
}

void DockLayout::procMouseDrag(int32_t x, int32_t y) {
    // reorderPastPanel() can empty the list in the middle of a drag; later moves are then ignored.
    if (!dragClients.empty()) dragSeparator(x, y);
}

void DockLayout::procCaptureLost() {
    if (dragClients.empty()) return;
    // Emptied before the repaint, so that no panel keeps the focus border.
    dragClients.clear();
    drawSeparators();
}

}  // namespace Window
