// A typed event dispatcher: listeners subscribe and get a Connection; a dispatch reaches every
// listener connected when it began, in the order they were added, before emit returns (a listener
// that emits in turn nests inside it). Connecting or disconnecting during a dispatch is safe: a
// listener removed mid-dispatch is not called afterwards, one added mid-dispatch waits for the next.
// The Signal owns its listeners; a Connection only refers to them and may outlive the Signal.
// ScopedConnection disconnects when it is destroyed, so a listener ends with whoever owns it.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

namespace detail {
struct SlotBase {
    bool connected = true;
    virtual ~SlotBase() = default;
};
} // namespace detail

class Connection {
public:
    Connection() = default;
    explicit Connection(std::weak_ptr<detail::SlotBase> slot) : slot_(std::move(slot)) {}
    void disconnect() {
        if (auto s = slot_.lock()) s->connected = false;
        slot_.reset();
    }
    bool connected() const {
        auto s = slot_.lock();
        return s && s->connected;
    }

private:
    std::weak_ptr<detail::SlotBase> slot_;
};

class ScopedConnection {
public:
    ScopedConnection() = default;
    ScopedConnection(Connection c) : c_(std::move(c)) {}
    ScopedConnection(ScopedConnection&& o) noexcept : c_(std::exchange(o.c_, Connection{})) {}
    ScopedConnection& operator=(ScopedConnection&& o) noexcept {
        if (this != &o) {
            c_.disconnect();
            c_ = std::exchange(o.c_, Connection{});
        }
        return *this;
    }
    ScopedConnection(const ScopedConnection&) = delete;
    ScopedConnection& operator=(const ScopedConnection&) = delete;
    ~ScopedConnection() { c_.disconnect(); }

    void reset() { c_.disconnect(); }
    bool connected() const { return c_.connected(); }

private:
    Connection c_;
};

template <typename... Args> class Signal {
public:
    using Listener = std::function<void(Args...)>;

    Connection connect(Listener fn) {
        auto slot = std::make_shared<Slot>();
        slot->fn = std::move(fn);
        slots_.push_back(slot);
        return Connection(slot);
    }

    void emit(Args... args) {
        // Walk a snapshot so listeners may connect and disconnect freely while we dispatch.
        auto snapshot = slots_;
        for (auto& slot : snapshot) {
            if (slot->connected) slot->fn(args...);
        }
        prune();
    }

    size_t listenerCount() const {
        size_t n = 0;
        for (auto& s : slots_)
            n += s->connected ? 1 : 0;
        return n;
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
    void prune() {
        std::erase_if(slots_, [](const std::shared_ptr<Slot>& s) { return !s->connected; });
    }
    std::vector<std::shared_ptr<Slot>> slots_;
};

} // namespace engine
