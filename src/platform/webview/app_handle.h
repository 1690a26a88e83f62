#pragma once
// The cheap, copyable handle of the running application. Background threads take their own
// copy to look up managed state and to send events; neither touches GTK directly.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/result.h"
#include "platform/webview/window.h"

namespace voram::platform {

// An event's payload keeps its members in the order they were built, which is the order pages see.
using EventPayload = nlohmann::ordered_json;

// Where events go: the GTK backend posts them to the main loop, the headless backend records them.
class EventSink {
 public:
  virtual ~EventSink() = default;
  // Sends `event` with `payload` to every window. Callable from any thread; never blocks on GTK.
  virtual void emit_all(const std::string& event, const EventPayload& payload) = 0;
};

// The running application beyond state and events: windows by label, native listeners and the
// orderly exit. Windows are main-thread only; emit_to, exit and the listeners' registration are
// callable from any thread.
class AppRuntime : public EventSink {
 public:
  using ListenerId = std::uint64_t;
  using Listener = std::function<void(const nlohmann::json& payload)>;

  virtual std::shared_ptr<Window> window(std::string_view label) = 0;
  virtual std::vector<std::shared_ptr<Window>> windows() = 0;
  virtual Result<std::shared_ptr<Window>> create_window(const WindowOptions& config) = 0;
  virtual void emit_to(const std::string& label, const std::string& event, const EventPayload& payload) = 0;
  // The listener runs on the main thread for every later event of that name, from native code
  // or from a page.
  virtual ListenerId listen(const std::string& event, Listener listener) = 0;
  virtual void unlisten(ListenerId id) = 0;
  // Runs the exit callbacks on the main thread, then ends the event loop with `code`.
  virtual void exit(int code) = 0;
  virtual void on_exit(std::function<void()> callback) = 0;
  // Runs the task on the main thread. Callable from any thread; never blocks. A task that is
  // still queued when the application ends is dropped without running.
  virtual void run_on_main_thread(std::function<void()> task) = 0;
};

class AppCore {
 public:
  explicit AppCore(std::shared_ptr<EventSink> events) : events_(std::move(events)) {}
  // The application itself owns the core; the core refers back to it weakly.
  explicit AppCore(std::weak_ptr<AppRuntime> runtime) : runtime_(std::move(runtime)) {}

  template <class T>
  void manage(std::shared_ptr<T> value) {
    std::lock_guard lock(mutex_);
    state_.try_emplace(std::type_index(typeid(T)), std::move(value));
  }

  template <class T>
  std::shared_ptr<T> state() const {
    std::lock_guard lock(mutex_);
    auto it = state_.find(std::type_index(typeid(T)));
    return it == state_.end() ? nullptr : std::static_pointer_cast<T>(it->second);
  }

  Status emit_all(const std::string& event, const EventPayload& payload) {
    if (events_) {
      events_->emit_all(event, payload);
    } else if (auto runtime = runtime_.lock()) {
      runtime->emit_all(event, payload);
    } else {
      return Error{"the application has ended"};
    }
    return success();
  }

  // nullptr when the core has no running application (unit tests with an event sink only).
  std::shared_ptr<AppRuntime> runtime() const { return runtime_.lock(); }

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> state_;
  std::shared_ptr<EventSink> events_;
  std::weak_ptr<AppRuntime> runtime_;
};

class AppHandle {
 public:
  explicit AppHandle(std::shared_ptr<AppCore> core) : core_(std::move(core)) {}

  // Fails only when there is no application to send to any more.
  Status emit(const std::string& event, const EventPayload& payload) const { return core_->emit_all(event, payload); }
  // The first value registered for a type stays; later registrations are ignored.
  template <class T>
  void manage(std::shared_ptr<T> value) const {
    core_->manage(std::move(value));
  }
  // nullptr when no value of that type is managed.
  template <class T>
  std::shared_ptr<T> state() const {
    return core_->template state<T>();
  }

  // Windows: main thread only. Without a running application there are none.
  std::shared_ptr<Window> window(std::string_view label) const {
    auto rt = core_->runtime();
    return rt ? rt->window(label) : nullptr;
  }
  std::vector<std::shared_ptr<Window>> windows() const {
    auto rt = core_->runtime();
    return rt ? rt->windows() : std::vector<std::shared_ptr<Window>>{};
  }
  Result<std::shared_ptr<Window>> create_window(const WindowOptions& config) const {
    auto rt = core_->runtime();
    if (!rt) return Error{"the application is not running"};
    return rt->create_window(config);
  }
  void emit_to(const std::string& label, const std::string& event, const EventPayload& payload) const {
    if (auto rt = core_->runtime()) rt->emit_to(label, event, payload);
  }
  AppRuntime::ListenerId listen(const std::string& event, AppRuntime::Listener listener) const {
    auto rt = core_->runtime();
    return rt ? rt->listen(event, std::move(listener)) : 0;
  }
  void unlisten(AppRuntime::ListenerId id) const {
    if (auto rt = core_->runtime()) rt->unlisten(id);
  }
  // Ends the process in order: the exit callbacks run first (e.g. a final layout flush).
  void exit(int code) const {
    if (auto rt = core_->runtime()) rt->exit(code);
  }
  void on_exit(std::function<void()> callback) const {
    if (auto rt = core_->runtime()) rt->on_exit(std::move(callback));
  }
  void run_on_main_thread(std::function<void()> task) const {
    if (auto rt = core_->runtime()) rt->run_on_main_thread(std::move(task));
  }

 private:
  std::shared_ptr<AppCore> core_;
};

}  // namespace voram::platform
