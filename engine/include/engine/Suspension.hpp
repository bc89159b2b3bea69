// A hold that keeps the app suspended, as a phone suspends an app while another takes the screen
// (a full-screen ad) or while its window is minimised. Runtime::suspend() hands one out; the app
// stays suspended while any hold exists and resumes when the last one is reset or destroyed. The
// holder owns it; a hold that outlives its Runtime does nothing.
#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace engine {

class [[nodiscard]] Suspension {
public:
    Suspension() = default;
    explicit Suspension(std::weak_ptr<std::function<void()>> release) : release_(std::move(release)) {}
    Suspension(Suspension&& o) noexcept : release_(std::exchange(o.release_, {})) {}
    Suspension& operator=(Suspension&& o) noexcept {
        if (this != &o) {
            reset();
            release_ = std::exchange(o.release_, {});
        }
        return *this;
    }
    Suspension(const Suspension&) = delete;
    Suspension& operator=(const Suspension&) = delete;
    ~Suspension() { reset(); }

    void reset() {
        auto release = std::exchange(release_, {}).lock();
        if (release) (*release)();
    }
    bool holding() const { return !release_.expired(); }

private:
    std::weak_ptr<std::function<void()>> release_;
};

} // namespace engine
