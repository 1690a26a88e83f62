#pragma once
// The cheap, copyable handle of the running application. Background threads take their own
// copy to look up managed state and to send events; neither touches GTK directly.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>

#include <nlohmann/json.hpp>

namespace voram::platform {

// Where events go: the GTK backend posts them to the main loop, the headless backend records them.
class EventSink {
 public:
  virtual ~EventSink() = default;
  // Sends `event` with `payload` to every window. Callable from any thread; never blocks on GTK.
  virtual void emit_all(const std::string& event, const nlohmann::json& payload) = 0;
};

class AppCore {
 public:
  explicit AppCore(std::shared_ptr<EventSink> events) : events_(std::move(events)) {}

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

  EventSink& events() { return *events_; }

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> state_;
  std::shared_ptr<EventSink> events_;
};

class AppHandle {
 public:
  explicit AppHandle(std::shared_ptr<AppCore> core) : core_(std::move(core)) {}

  void emit(const std::string& event, const nlohmann::json& payload) const {
    core_->events().emit_all(event, payload);
  }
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

 private:
  std::shared_ptr<AppCore> core_;
};

}  // namespace voram::platform
