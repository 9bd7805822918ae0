#pragma once
// Timed routines as C++20 coroutines. A routine is started on a component and stops with it (when
// the component is destroyed or its object deactivated). Inside a routine:
//     co_await engine::WaitForSeconds(0.5f);          // game time: stops while the time scale is 0
//     co_await engine::WaitForSecondsRealtime(1.0f);  // real time: runs on while paused
//     co_await engine::NextFrame();                   // after the next frame's Update
//     co_await engine::WaitForFixedUpdate();          // after the next physics step's FixedUpdate
//     co_await engine::WaitForEndOfFrame();           // after this frame is drawn
//     co_await engine::WaitUntil([&] { return ready; });
//     co_await OtherRoutine();                        // runs it to its end
// Member routines take their arguments by value: the routine outlives the call that started it.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

#include "engine/core/Handle.h"

namespace engine {

enum class WaitKind : std::uint8_t {
    None,
    Seconds,
    RealSeconds,
    NextFrame,
    FixedStep,
    EndOfFrame,
    Condition,
    Routine
};

struct WaitState {
    WaitKind kind = WaitKind::None;
    double until = 0;                 // Seconds / RealSeconds
    std::int64_t setAtFrame = 0;      // NextFrame, Seconds, Condition: never resumed in the frame it was set
    std::int64_t setAtStep = 0;       // FixedStep
    std::function<bool()> condition;  // Condition: resume when it returns true
    std::uint64_t child = 0;          // Routine: id of the routine waited for
};

class Routine {
public:
    struct promise_type {
        WaitState wait;
        std::uint64_t id = 0;
        std::exception_ptr error;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using CoHandle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(CoHandle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    CoHandle Release() { return std::exchange(h_, {}); }
    bool Valid() const { return static_cast<bool>(h_); }

    // Awaiting a routine from another routine runs it (on the same owner) to its end.
    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<promise_type> parent);
    void await_resume() const noexcept {}

private:
    CoHandle h_{};
};

// Identifies a running routine, for StopCoroutine. 0 is "none".
using RoutineId = std::uint64_t;

namespace detail {
struct WaitAwaiter {
    WaitState state;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h);
    void await_resume() const noexcept {}
};
}  // namespace detail

detail::WaitAwaiter WaitForSeconds(float seconds);
detail::WaitAwaiter WaitForSecondsRealtime(float seconds);
detail::WaitAwaiter NextFrame();
detail::WaitAwaiter WaitForFixedUpdate();
detail::WaitAwaiter WaitForEndOfFrame();
detail::WaitAwaiter WaitUntil(std::function<bool()> condition);
detail::WaitAwaiter WaitWhile(std::function<bool()> condition);

}  // namespace engine
