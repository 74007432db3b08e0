#pragma once
#include <atomic>
#include <cstdint>

#include "effect/AnchorCommands.h"

namespace Edit {

class EditService;

// The edit service's answers to anchor events and anchor passes: its
// settings, its cursor and the renderer's display switches. What only the
// windows know comes through the host (edit/Host.h): a click on a key anchor
// shows its section in the object settings panel, and the preview's button
// pictures; without a host a click shows nothing and the buttons have no
// picture. The section that panel shows is told here by the panel, so the
// anchor passes read it on the render thread.
class EditAnchorCommands : public Effect::AnchorCommands {
public:
    explicit EditAnchorCommands(EditService& service) : service_(service) {}

    // UI thread: the object the settings panel shows (null: none), the key of
    // its shown section and whether the rows show the whole section.
    void tellShownSection(const Object* object, int32_t key, bool whole);

    void showSection(const Object& object, int32_t frame) override;
    int32_t shownKey(const Object& object) const override;
    int32_t shownEndKey(const Object& object) const override;
    void setCursorFrame(int32_t frame) override;
    bool visibleClippingObject() const override;
    void setVisibleClippingObject(bool visible) override;
    const void* clippingIcon(bool visible) const override;
    bool cameraFreeView() const override;
    void setCameraFreeView(bool on) override;
    const void* cameraIcon(int32_t kind) const override;
    Effect::DisplayCamera* sceneCamera() override;
    bool displayObjectMovePoint() const override;
    bool displayObjectCenterAnchor() const override;
    bool anchorObjectMoveSnap() const override;

private:
    EditService& service_;
    std::atomic<const Object*> shownObject_{nullptr};
    std::atomic<int32_t> shownKey_{-1};
    std::atomic<bool> shownWhole_{false};
};

}  // namespace Edit
