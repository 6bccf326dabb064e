#pragma once
// The pages listening on /v1/events: each event goes to every one of them as a text frame. Any
// thread.

#include <cstddef>
#include <functional>
#include <mutex>
#include <set>
#include <string>

namespace mox::bridge {

class EventHub {
  public:
    // Sends one frame to one listener; false when it could not.
    using Sender = std::function<bool(void* listener, const std::string& frame)>;

    EventHub(std::size_t maxListeners, Sender send)
        : maxListeners_(maxListeners), send_(std::move(send)) {}

    // Whether another may join; the count is checked again as it joins.
    bool HasRoom() const;
    // False, and not joined, when it is full.
    bool Join(void* listener);
    void Leave(void* listener);
    std::size_t Listeners() const;

    void Publish(const std::string& frame);

  private:
    mutable std::mutex mutex_;
    std::size_t maxListeners_;
    std::set<void*> listeners_;
    Sender send_;
};

}  // namespace mox::bridge
