/*
 * Shows the log through a LogViewControl and keeps a scroll bar in step with it. The scroll
 * position lives in view_->lines; the bar, the wheel and the right-button drag each change it
 * there and then repaint. The bar is filled from the lines during each paint, so the other
 * handlers need not update it themselves.
 */
#include "ui/panels/LogComponent.h"

#include <algorithm>

#include "core/Clipboard.h"
#include "core/Logger.h"
#include "platform/window/Menu.h"
#include "ui/dialogs/LogSettingDialog.h"
#include "ui/framework/BaseMenu.h"
#include "ui/framework/StyleBrushList.h"
#include "ui/framework/StyleMetrics.h"
#include "ui/framework/WindowMouseService.h"
#include "ui/framework/WindowService.h"

namespace Component {

namespace {

// The base class is given the address of this string, so it has to outlive the panel.
const std::wstring kTitle = L"ログ表示";
constexpr int32_t kWheelLines = 3;

}  // namespace

LogComponent::LogComponent()
    : WindowClientRenderTarget(&kTitle, "log", {0.0f, 0.7f, 1.0f, 1.0f, Window::WindowClient::Centre, false}),
      container_(0, &clientRect, &clientRect) {
    acceptContextMenu = true;
    acceptRightButton = true;
    acceptWheel = true;
    header_ = std::make_unique<Control::TitleHeaderControl>(container_, L"ログ");
    // The bar takes a strip of width s at the right edge, and the view below ends at -s to leave
    // that strip free.
    const int32_t top = Window::TitleHeaderHeight + 2, s = Window::ScrollBarSize;
    bar_ = std::make_unique<Control::ScrollBarControl>(container_, -s, top, s, 0);
    bar_->wheelStep = kWheelLines;
    // Uses view_, which is created after the bar, so the action must not run before the
    // constructor has made the view.
    bar_->scrollAction = [this](Control::ScrollBarControl&, int32_t first) {
        view_->lines.firstLine = first;
        view_->lines.scrollUpdate();
        procPaint();
    };
    view_ = std::make_unique<LogViewControl>(container_, *this, 0, top, -s, 0);
    container_.updateChildLayout();
}

LogComponent::~LogComponent() = default;

void LogComponent::procPaint() {
    if (!shown() || target == nullptr) return;
    const DrawScope scope(*this, clientRect.x, clientRect.y, clientRect.x + clientRect.w, clientRect.y + clientRect.h,
                          true);
    // Comes before the children are painted, so the bar is drawn with the current line count and
    // position.
    updateBar();
    // What no control covers, and what lies under a control that does not
    // paint opaque, is the background, not what the place showed before.
    if (windowService != nullptr)
        fillRectangle(0, 0, clientRect.w, clientRect.h, windowService->brushes.get(Window::StyleBrushList::Background));
    for (Window::WindowControl* child : container_.children) child->procPaint();
}

void LogComponent::updateBar() {
    const LogLines& lines = view_->lines;
    // Line numbers are inclusive. Ten lines give a range of 0 to 9, and with firstLine 4 and three
    // visible lines the position is 4 to 6. An empty log gives -1 to 0.
    bar_->minimum = std::min(lines.lineCount - 1, 0);
    bar_->maximum = std::max(lines.lineCount - 1, 0);
    bar_->setPosition(lines.firstLine, lines.firstLine + lines.visibleLineCount - 1);
}

void LogComponent::addClientMenu(Window::BaseMenu& menu) {
    menu.insertItem(L"ログをコピー", [this] { copyLog(); });
    menu.insertSeparator();
    {
        Window::BaseMenu options(menu, L"オプション");
        options.insertItem(L"ログの設定", [] { Dialog::LogSettingDialog(L"ログの設定").open(); });
    }
    WindowClientRenderTarget::addClientMenu(menu);
}

void LogComponent::copyLog() {
    System::Logger* logger = System::Logger::get();
    const std::wstring text = logger != nullptr ? LogLines::copyAll(*logger) : std::wstring();
    (void)System::Clipboard::setText(text.c_str());
}

void LogComponent::procMove() {
    WindowClientRenderTarget::procMove();
    container_.updateChildLayout();
    // Follows the layout, so the lines are updated when the view already has its new rectangle.
    view_->lines.scrollUpdate();
}

void LogComponent::procMouseWheel(int32_t, int32_t, int32_t delta) {
    // Up goes towards older lines.
    view_->lines.scrollBy(delta > 0 ? -kWheelLines : kWheelLines);
    procPaint();
}

void LogComponent::procRButtonDown(int32_t x, int32_t y) {
    if (Window::WindowMouseService* router = Window::WindowMouseService::get())
        router->beginDrag(x, y, &Window::WindowMouseService::MouseCursor::SizeAll);
    // The anchor for procMouseDrag, which measures each move from the line that was first when the
    // button went down.
    dragFirstLine_ = view_->lines.firstLine;
}

void LogComponent::procMouseDrag(int32_t, int32_t dy) {
    const int32_t lineHeight = view_->lineHeight();
    if (lineHeight <= 0) return;
    // Dragging down shows older lines.
    view_->lines.firstLine = dragFirstLine_;
    view_->lines.scrollBy(-(dy / lineHeight));
    procPaint();
}

}  // namespace Component
