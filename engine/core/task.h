#pragma once
// Timed tasks as C++20 coroutines. A task body is `engine::Task Foo() { co_await WaitForSeconds{1}; }`
// started with Component::StartCoroutine; it runs at once up to its first wait, then the World
// resumes it at the point of the frame its wait belongs to (see world.h).
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

struct WaitForSeconds {
  float seconds;
};  // game time (scaled)
struct WaitForSecondsRealtime {
  float seconds;
};                             // real time
struct NextFrame {};           // after Update of the next frame
struct WaitForEndOfFrame {};   // after rendering of this frame
struct WaitForFixedUpdate {};  // after the next physics step
struct WaitUntil {
  std::function<bool()> predicate;
};  // checked once a frame after Update
struct WaitWhile {
  std::function<bool()> predicate;
};

enum class WaitKind { Running, Seconds, Realtime, NextFrame, EndOfFrame, FixedUpdate, Until, While };

class Component;
class Task;

// The scheduler's record of one started task (the root and whatever it awaits).
struct Routine {
  std::uint64_t id = 0;
  Component* owner = nullptr;
  std::coroutine_handle<> current;  // innermost suspended coroutine
  WaitKind kind = WaitKind::Running;
  double until = 0;
  std::function<bool()> predicate;
  std::uint64_t queuedPass = 0;
  std::uint64_t queuedFrame = 0;
  bool done = false;
  bool cancelled = false;
};

// Handle to a started task, for StopCoroutine.
struct Coroutine {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};

namespace detail {
// Records the wait of the innermost coroutine in its routine; implemented by the World.
void Suspend(Routine* r, std::coroutine_handle<> h, WaitKind kind, double amount,
             std::function<bool()> predicate);

template <typename W>
struct WaitAwaiter {
  Routine* routine;
  WaitKind kind;
  double amount;
  std::function<bool()> predicate;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) { Suspend(routine, h, kind, amount, std::move(predicate)); }
  void await_resume() const noexcept {}
};
}  // namespace detail

class [[nodiscard]] Task {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle h) noexcept {
      auto& p = h.promise();
      if (p.continuation) return p.continuation;
      if (p.routine) p.routine->done = true;
      return std::noop_coroutine();
    }
    void await_resume() const noexcept {}
  };

  struct promise_type {
    Routine* routine = nullptr;
    std::coroutine_handle<> continuation;
    std::exception_ptr exception;

    Task get_return_object() { return Task(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    detail::WaitAwaiter<WaitForSeconds> await_transform(WaitForSeconds w) {
      return {routine, WaitKind::Seconds, w.seconds, {}};
    }
    detail::WaitAwaiter<WaitForSecondsRealtime> await_transform(WaitForSecondsRealtime w) {
      return {routine, WaitKind::Realtime, w.seconds, {}};
    }
    detail::WaitAwaiter<NextFrame> await_transform(NextFrame) {
      return {routine, WaitKind::NextFrame, 0, {}};
    }
    detail::WaitAwaiter<WaitForEndOfFrame> await_transform(WaitForEndOfFrame) {
      return {routine, WaitKind::EndOfFrame, 0, {}};
    }
    detail::WaitAwaiter<WaitForFixedUpdate> await_transform(WaitForFixedUpdate) {
      return {routine, WaitKind::FixedUpdate, 0, {}};
    }
    detail::WaitAwaiter<WaitUntil> await_transform(WaitUntil w) {
      return {routine, WaitKind::Until, 0, std::move(w.predicate)};
    }
    detail::WaitAwaiter<WaitWhile> await_transform(WaitWhile w) {
      return {routine, WaitKind::While, 0, std::move(w.predicate)};
    }
    Task&& await_transform(Task&& child) { return std::move(child); }
  };

  Task() = default;
  explicit Task(Handle h) : handle_(h) {}
  Task(Task&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Task& operator=(Task&& o) noexcept {
    if (this != &o) {
      Destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() { Destroy(); }

  bool valid() const { return static_cast<bool>(handle_); }
  bool done() const { return !handle_ || handle_.done(); }
  Handle handle() const { return handle_; }

  // Awaiting a task runs it as part of the awaiting task; the awaiter resumes when it completes.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> parent) {
    auto& p = handle_.promise();
    p.continuation = parent;
    p.routine = parent.promise().routine;
    return handle_;
  }
  void await_resume() {
    if (handle_ && handle_.promise().exception) std::rethrow_exception(handle_.promise().exception);
  }

 private:
  void Destroy() {
    if (handle_) {
      handle_.destroy();
      handle_ = {};
    }
  }
  Handle handle_;
};

}  // namespace engine
