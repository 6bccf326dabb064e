#include "bridge/EventHub.h"

namespace mox::bridge {

bool EventHub::HasRoom() const {
    const std::lock_guard lock(mutex_);
    return listeners_.size() < maxListeners_;
}

bool EventHub::Join(void* listener) {
    const std::lock_guard lock(mutex_);
    if (listeners_.size() >= maxListeners_) return false;
    listeners_.insert(listener);
    return true;
}

void EventHub::Leave(void* listener) {
    const std::lock_guard lock(mutex_);
    listeners_.erase(listener);
}

std::size_t EventHub::Listeners() const {
    const std::lock_guard lock(mutex_);
    return listeners_.size();
}

void EventHub::Publish(const std::string& frame) {
    // Held while sending: a listener that leaves is removed only between frames, so that no
    // frame goes to a connection the server has freed. Frames are small and the server bounds
    // each write with its time-out.
    const std::lock_guard lock(mutex_);
    for (void* listener : listeners_) send_(listener, frame);
}

}  // namespace mox::bridge
