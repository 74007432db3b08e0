#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <memory>
#include <vector>

#include "core/ConfigInt.h"
#include "core/ConfigParameterBinding.h"
#include "core/ConfigParameterGroup.h"
#include "core/ServiceHolder.h"
#include "core/Timer.h"
#include "ui/controls/ControlContainer.h"
#include "ui/controls/LayoutControl.h"
#include "ui/controls/ScrollBarControl.h"
#include "ui/framework/WindowClientRenderTarget.h"
#include "ui/settings/EffectSetting.h"
#include "ui/settings/SettingHeader.h"
#include "ui/settings/SettingPanelState.h"

namespace Edit {
class Object;
class UpdateSection;
enum class Refresh : uint32_t;
}  // namespace Edit

// The docked panel in which the focus object's effects are set: a header
// strip with the object's frame gauge, then one block per effect (a source
// and its output share one), stacked and scrolled. It follows the focus, the
// cursor, the scene and every change of the shown object; a closing edit
// scope (the event service's editListeners) may also ask it to rebuild its
// blocks, recompute its sections or refresh its rows.
namespace Component {

class SettingComponent : public Window::WindowClientRenderTarget {
public:
    SettingComponent();
    ~SettingComponent() override;
    SettingComponent(const SettingComponent&) = delete;
    SettingComponent& operator=(const SettingComponent&) = delete;

    static SettingComponent* get() { return System::ServiceSlot<SettingComponent>::instance; }

    // False when the object is the one shown; else shows it (none clears).
    bool setObject(std::shared_ptr<Edit::Object> object);
    void updateObject(std::shared_ptr<Edit::Object> object);
    void changeObject(const std::shared_ptr<Edit::Object>& object);
    void updateFrame(int32_t frame);
    // An anchor of the shown object moved at a frame of its section.
    void updateSection(int32_t frame);
    void createEffectSetting();
    void layoutEffectSetting();
    void scroll(int32_t position);
    void setScroll(int32_t position);

    // Drops every block; the next change of the object builds them again.
    void requestRebuild();
    void requestSectionReset() { state.sectionCount = 0; }
    // Every block's checks and every row's values read again.
    void requestRefresh();
    // Every block's header says again whether a script of its effect is
    // stopped (a preview frame was drawn).
    void refreshStoppedMarks();

    void procRButtonDown(int32_t x, int32_t y) override;
    void procMouseDrag(int32_t x, int32_t y) override;
    void procMouseWheel(int32_t x, int32_t y, int32_t delta) override;
    void addClientMenu(Window::BaseMenu& menu) override;
    void procPaint() override;
    void procMove() override;

    SettingPanelState state;
    std::vector<std::unique_ptr<EffectSetting>> blocks;
    int32_t contentHeight = 0;
    int32_t scrollPosition = 0;
    int32_t scrollAtPress = 0;

    SettingHeader& header() { return *header_; }
    Control::ScrollBarControl& scrollBar() { return *scrollBar_; }

private:
    // A closed edit scope: the blocks, sections and rows first, then the
    // changed object, the scene, the focus and the cursor.
    void followEdit(Edit::Refresh kinds, const Edit::UpdateSection& scope);
    // Blocks taken off the panel while something of theirs may still be
    // running; they go once the main loop is back.
    void retireBlocks();
    EffectSetting::Host host();
    void refreshSections();
    // The first text entry of the blocks shows whole: the panel scrolls down
    // to it when it ends below the panel (a text object just chosen).
    void revealTextEntry();
    // The section state for the frame, also handed to the anchors.
    void calcSections(int32_t frame);
    void fillBackground();
    void logRows();

    Window::ControlContainer container_;
    std::unique_ptr<Control::LayoutControl> blockArea_;
    std::unique_ptr<SettingHeader> header_;
    std::unique_ptr<Window::ControlContainer> scrollContainer_;
    std::unique_ptr<Control::ScrollBarControl> scrollBar_;
    std::vector<std::unique_ptr<EffectSetting>> retired_;
    System::Timer retireTimer_;
    System::Config::ParameterGroup settings_;
    System::Config::Int sectionViewMode_;
    System::Config::Int slideMouseHidden_;
    System::Config::Int sliderButtonHidden_;
    System::Config::Int sliderCursorHidden_;
    std::unique_ptr<System::Config::ParameterBinding> binding_;
    std::map<const void*, std::array<int32_t, 4>> loggedRows_;  // by item
    std::map<const void*, std::wstring> loggedNames_;           // each block header's shown text, by effect
    std::map<const void*, std::wstring> loggedLines_;           // each block's stopped line as drawn, by effect
    std::shared_ptr<SettingComponent*> self_;
};

}  // namespace Component
