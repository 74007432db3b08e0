/*
 * Gives row-list panels their common frame: it builds the header and the list in one container,
 * paints them over the background and reports the list's place on the screen. Moves and paints
 * arrive through the window's procMove and procPaint; the first lays the children out again, the
 * second draws them and then calls logPlace.
 */
#include "ui/panels/ListPanelComponent.h"

#include "core/Log.h"
#include "platform/window/TopLevel.h"
#include "ui/framework/StyleMetrics.h"
#include "ui/framework/WindowService.h"

namespace Component {

// The title must not be null, as it is read here for the header. logScope and what are kept as
// bare pointers, so their text must outlive the panel; string literals do.
ListPanelComponent::ListPanelComponent(const std::wstring* title, const std::string& name,
                                       const DefaultPlacement& defaults, const char* logScope, const char* what)
    : WindowClientRenderTarget(title, name, defaults),
      container_(priority, &clientRect, &clientRect),
      logScope_(logScope),
      what_(what) {
    header_ = std::make_unique<Control::TitleHeaderControl>(container_, *title);
    // The header is built first, because its height is the top of the list.
    list_ = std::make_unique<Control::ListItemControl>(container_, header_->layoutH);
    container_.updateChildLayout();
}

ListPanelComponent::~ListPanelComponent() = default;

void ListPanelComponent::procPaint() {
    if (!shown() || target == nullptr) return;
    const DrawScope scope(*this, clientRect.x, clientRect.y, clientRect.x + clientRect.w, clientRect.y + clientRect.h,
                          true);
    // What no control covers, and what lies under a control that does not
    // paint opaque, is the background, not what the place showed before.
    if (windowService != nullptr)
        fillRectangle(0, 0, clientRect.w, clientRect.h, windowService->brushes.get(Window::StyleBrushList::Background));
    for (Window::WindowControl* child : container_.children) child->procPaint();
    logPlace();
}

void ListPanelComponent::procMove() {
    WindowClientRenderTarget::procMove();
    // The children are placed from clientRect, so they are laid out after the base class has
    // handled the move.
    container_.updateChildLayout();
}

void ListPanelComponent::logPlace() {
    if (windowService == nullptr || windowService->window == nullptr) return;
    Platform::window::Point corner{list_->fullRect.x, list_->fullRect.y};
    (void)Platform::window::clientToScreen(windowService->window, corner);
    const std::array<int32_t, 4> place{corner.x, corner.y, list_->fullRect.w, Window::ListItemHeight + 2};
    // Screen coordinates are compared, so a moved window is logged again, while repeated paints at
    // one place are not.
    if (place == loggedPlace_) return;
    loggedPlace_ = place;
    System::Log::verbose(logScope_, "%s rows at %d,%d %dx%d on the screen", what_, place[0], place[1], place[2],
                         place[3]);
}

}  // namespace Component
