// Listeners that may take an event: each is offered the event in the order added and returns true
// to take it, which ends the offer. Touch listeners, key listeners and unhandled-error listeners
// work this way. Adding or removing a listener during an offer is safe (the offer walks a snapshot;
// a listener removed mid-offer is skipped, one added mid-offer waits for the next event).
// The chain owns its listeners; Connections refer to them and may outlive the chain.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/Signal.hpp"

namespace engine {

template <typename Event> class ListenerChain {
public:
    using Listener = std::function<bool(const Event&)>;

    Connection connect(Listener fn) {
        auto slot = std::make_shared<Slot>();
        slot->fn = std::move(fn);
        slots_.push_back(slot);
        return Connection(slot);
    }

    // Offers the event; true when a listener took it.
    bool offer(const Event& event) {
        return offerWith([&](const Listener& fn) { return fn(event); });
    }
    // Offers through an invoker (invoke(listener) -> bool), so a caller can guard each call.
    template <typename Invoke> bool offerWith(Invoke&& invoke) {
        auto snapshot = slots_;
        bool taken = false;
        for (auto& slot : snapshot) {
            if (slot->connected && invoke(slot->fn)) {
                taken = true;
                break;
            }
        }
        std::erase_if(slots_, [](const std::shared_ptr<Slot>& s) { return !s->connected; });
        return taken;
    }

    bool empty() const {
        for (auto& s : slots_)
            if (s->connected) return false;
        return true;
    }
    void disconnectAll() {
        for (auto& s : slots_)
            s->connected = false;
        slots_.clear();
    }

private:
    struct Slot : detail::SlotBase {
        Listener fn;
    };
    std::vector<std::shared_ptr<Slot>> slots_;
};

} // namespace engine
