#pragma once
#include <memory>

#include "edit/Host.h"
#include "render/Host.h"

namespace Dialog {
class EditServiceDialogs;
}

namespace App {

// What the layers below ask of the program, answered in one place: each
// layer's host interface, implemented once. Application.cpp installs each
// part beside the service it belongs to; the answers look their services up
// when they run, so they hold while those services come and go.
class ProgramHost : public Render::Host, public Edit::Host {
public:
    static ProgramHost& instance();
    ~ProgramHost() override;

    // Render: the current scene under the project lock, scenes by id, and the
    // main window's loop for the player's timer.
    std::unique_ptr<Edit::ReadSection> openCurrentScene() override;
    std::shared_ptr<Edit::Scene> findScene(int32_t id) override;
    void registerWaitHandle(const Platform::os::WaitHandle& handle, std::function<void()> tick) override;
    void unregisterWaitHandle(const Platform::os::WaitHandle& handle) override;

    // Edit: the window layer's dialogs (loading and saving show their text in
    // the footer's progress place), the timeline's key holds and pointer, the
    // number dialog, the tool tip below the pointer, the panels that closing
    // edit scopes refresh, and the render side's frames, display switches and
    // player.
    Edit::EditDialogs* dialogs() override;
    Edit::KeyHoldRouter* keyHoldRouter() override;
    std::shared_ptr<Media::ImageBuffer> readFrameImage(Media::RenderBuffer& buffer, int32_t format) override;
    bool inputNumber(const std::wstring& title, const std::wstring& label, double& value, double minimum,
                     double maximum) override;
    void followTimeControl(const std::shared_ptr<Edit::Object>& object, Effect::EffectItemNumber& item) override;
    std::optional<int32_t> readViewSwitch(Edit::EditCommand::ViewSwitch which) override;
    bool storeViewSwitch(Edit::EditCommand::ViewSwitch which, int32_t value) override;
    std::optional<Edit::EditCommand::PastePoint> pointerPosition() override;
    void showInfoTip(const std::wstring& text) override;
    void showSection(const Edit::Object& object, int32_t frame) override;
    const void* clippingIcon(bool visible) override;
    const void* cameraIcon(int32_t kind) override;
    void stopPlayback() override;
    bool askQuestion(const std::wstring& question) override;
    void fontFamilies(std::vector<std::wstring>& names, std::wstring& defaultName) override;
    void figureNames(std::vector<std::wstring>& names) override;
    void projectCleared() override;

    // Fresh dialogs for a run of the program, so that what one run changed
    // in them does not reach the next.
    void renewDialogs();

private:
    ProgramHost();

    std::shared_ptr<Dialog::EditServiceDialogs> dialogs_;
};

}  // namespace App
