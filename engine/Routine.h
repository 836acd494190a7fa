#pragma once
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace engine {

// What a suspended routine waits for.
struct WaitState {
    enum Kind { None, Seconds, Realtime, NextFrame, EndOfFrame, Until } kind = None;
    double resumeAt = 0;          // for Seconds (game time) / Realtime
    std::function<bool()> until;  // for Until
    uint64_t frame = 0;           // frame in which the wait began
};

// A step-wise routine: a C++20 coroutine started on a node with
// node->startRoutine(Method(args...)). Write routines as member functions
// taking their parameters by value; never as capturing lambdas.
class Routine {
public:
    struct promise_type {
        WaitState wait;
        std::exception_ptr error;
        std::coroutine_handle<promise_type> child;  // routine being awaited
        std::coroutine_handle<promise_type> parent;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Routine() {
        if (h_) h_.destroy();
    }
    Handle release() { return std::exchange(h_, {}); }
    bool valid() const { return bool(h_); }

    // co_await on another routine runs it to its end as part of this one.
    bool await_ready() const noexcept { return !h_; }
    bool await_suspend(Handle parent);
    void await_resume() {}

private:
    Handle h_;
};

// Awaitables. Game time stops while the game is paused; real time does not.
struct Wait {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
struct WaitRealtime {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
struct WaitUntil {
    std::function<bool()> pred;
    bool await_ready() const { return pred(); }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// One running routine (with the stack of routines it awaits). Owned by its
// node; the scheduler only watches it.
struct RoutineState {
    Routine::Handle root;
    std::weak_ptr<void> owner;
    std::string ownerName;
    bool finished = false;
    explicit RoutineState(Routine::Handle h) : root(h) {}
    ~RoutineState();
    Routine::Handle leaf() const;
    // Resumes the innermost routine and unwinds finished ones.
    // Returns false when the whole routine has ended.
    bool resume();
};

}  // namespace engine
