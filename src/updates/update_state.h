#pragma once
// The update subsystem's managed state: the channel and the staged release, each behind its own
// lock. A lock is poisoned when code that held it ended abnormally (an exception unwound through
// the holder), so a value that may be half-changed is never trusted silently afterwards.
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <mutex>
#include <optional>
#include <string>

#include "platform/webview/app_handle.h"
#include "platform/installer/update_manager.h"

namespace voram::updates {

template <class T>
class PoisonableLock {
 public:
  class Guard {
   public:
    explicit Guard(PoisonableLock& owner)
        : owner_(owner), lock_(owner.mutex_), poisoned_(owner.poisoned_), exceptions_(std::uncaught_exceptions()) {}
    ~Guard() {
      if (std::uncaught_exceptions() > exceptions_) owner_.poisoned_ = true;
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

    // Whether an earlier holder failed while holding the lock.
    bool poisoned() const { return poisoned_; }
    T& operator*() { return owner_.value_; }
    T* operator->() { return &owner_.value_; }

   private:
    PoisonableLock& owner_;
    std::unique_lock<std::mutex> lock_;
    bool poisoned_;
    int exceptions_;
  };

  explicit PoisonableLock(T value) : value_(std::move(value)) {}
  Guard lock() { return Guard(*this); }

 private:
  std::mutex mutex_;
  bool poisoned_ = false;
  T value_;
};

// The update channel name; any text the web application sends is kept unchanged.
class UpdateChannel : public PoisonableLock<std::string> {
 public:
  UpdateChannel() : PoisonableLock(std::string("stable")) {}
};

// The release that a check downloaded and handed to the updater, if any.
class PendingUpdate : public PoisonableLock<std::optional<platform::UpdateRelease>> {
 public:
  PendingUpdate() : PoisonableLock(std::nullopt) {}
};

// A copy of the channel name; "stable" when its lock is poisoned.
inline std::string current_channel(UpdateChannel& channel) {
  auto guard = channel.lock();
  return guard.poisoned() ? std::string("stable") : *guard;
}

// Both update states are registered at start-up; their absence is a fatal error.
template <class T>
T& managed_state(const platform::AppHandle& app) {
  auto state = app.state<T>();
  if (!state) {
    std::fputs("update state is not managed\n", stderr);
    std::fflush(nullptr);
    _exit(101);
  }
  return *state;
}

}  // namespace voram::updates
