/*
 * Turns the callbacks of a file drag into messages to one window. Entering converts the UTF-8
 * paths into files_ and then counts as the first move; each move and the drop send files_ by
 * pointer, and the accepted flag the receiver leaves there becomes the copy or none effect.
 * Leaving and dropping both empty the list and send the leave message.
 */
#include "ui/framework/DropTarget.h"

#include "core/Exception.h"
#include "core/Log.h"
#include "core/TextConvert.h"
#include "platform/window/MessageQueue.h"
#include "ui/framework/WindowMouseService.h"

namespace Window {

namespace W = Platform::window;

void DropTarget::Register(W::WindowHandle window) {
    if (const Platform::Result hr = W::registerDragDrop(window, std::make_shared<DropTarget>(window));
        Platform::failed(hr))
        throw System::hresultException("RegisterDragDrop", "Window::DropTarget::Register", hr);
}

void DropTarget::Revoke(W::WindowHandle window) {
    if (const Platform::Result hr = W::revokeDragDrop(window); Platform::failed(hr))
        System::Log::error("Window::DropTarget::Revoke", "RevokeDragDrop failed. (0x%08X)", static_cast<uint32_t>(hr));
}

// Clearing accepted first means a message nobody answers yields no effect. The send has to be
// synchronous, because the flag is read on the next line.
uint32_t DropTarget::sendRecord(uint32_t message, W::Point point) {
    files_.point = point;
    files_.accepted = false;
    W::sendMessage(window_, message, 0, reinterpret_cast<intptr_t>(&files_));
    return files_.accepted ? W::kDropEffectCopy : W::kDropEffectNone;
}

Platform::Result DropTarget::dragEnter(const W::DragData& data, uint32_t keyState, W::Point point, uint32_t& effect) {
    if (!data.hasFiles) {
        effect = W::kDropEffectNone;
        return W::kDragDropCancel;
    }
    files_.files.clear();
    files_.files.reserve(data.files.size());
    for (const std::string& name : data.files) files_.files.push_back(System::utf8ToWide(name));
    return dragOver(keyState, point, effect);
}

Platform::Result DropTarget::dragOver(uint32_t, W::Point point, uint32_t& effect) {
    effect = sendRecord(kWmDragOver, point);
    return Platform::kOk;
}

Platform::Result DropTarget::dragLeave() {
    files_.files.clear();
    W::sendMessage(window_, kWmDragLeave, 0, 0);
    return Platform::kOk;
}

Platform::Result DropTarget::drop(const W::DragData& data, uint32_t, W::Point point, uint32_t& effect) {
    // What is dropped is the drop's own list: another drag may have entered
    // since this one did.
    if (data.hasFiles) {
        files_.files.clear();
        for (const std::string& name : data.files) files_.files.push_back(System::utf8ToWide(name));
    }
    effect = sendRecord(kWmDrop, point);
    files_.files.clear();
    // A drop is not followed by dragLeave, so the receiver is told here that the drag has ended.
    W::sendMessage(window_, kWmDragLeave, 0, 0);
    return Platform::kOk;
}

}  // namespace Window
