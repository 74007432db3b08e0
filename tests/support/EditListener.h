#pragma once
// A test's listener of closing edit scopes (the event service's
// editListeners): it hears every scope that closes while it lives. The list
// keeps its listeners, so the one subscribed here only reaches the test's
// callable until the listener goes.
#include <functional>
#include <memory>
#include <utility>

#include "core/EventService.h"
#include "edit/EditGesture.h"
#include "edit/UpdateSection.h"

namespace TestSupport {

class EditListener {
public:
    using Heard = std::function<void(Edit::Refresh kinds, const Edit::UpdateSection& scope)>;

    // Subscribes to the event service there is (nothing without one).
    explicit EditListener(Heard heard) : heard_(std::make_shared<Heard>(std::move(heard))) {
        Event::EventService* events = Event::EventService::get();
        if (events == nullptr) return;
        events->editListeners.add(
            [weak = std::weak_ptr<Heard>(heard_)](Edit::Refresh kinds, const Edit::UpdateSection& scope) {
                if (const std::shared_ptr<Heard> heard = weak.lock()) (*heard)(kinds, scope);
            });
    }

private:
    std::shared_ptr<Heard> heard_;
};

}  // namespace TestSupport
