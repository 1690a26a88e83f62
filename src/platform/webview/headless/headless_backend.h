#pragma once
// The in-memory backend of the unit tests: windows are records, the main loop is a task queue
// that run() drains, and events delivered to a page are kept per window.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/webview/app.h"
#include "platform/webview/backend.h"

namespace voram::platform {

class HeadlessWindow : public Window {
 public:
  HeadlessWindow(const WindowOptions& config, std::string ipc_key, WindowHost& host, Monitor monitor);

  const std::string& label() const override { return config.label; }
  Status set_decorations(bool decorated) override;
  Status set_shadow(bool value) override;
  Status set_position(Position position) override;
  Status set_size(Size size) override;
  Status center() override;
  Status show() override;
  Status close() override;
  Status destroy() override;
  Status start_dragging() override;
  Status set_focus() override;
  Status unminimize() override;
  Status set_background_color(std::optional<Rgba> color) override;
  Status set_webview_background_color(std::optional<Rgba> color) override;
  Result<std::optional<Monitor>> current_monitor() override { return std::optional(monitor); }
  Result<PhysicalPosition> inner_position() override { return position; }
  Result<PhysicalPosition> outer_position() override { return position; }
  Result<PhysicalSize> inner_size() override { return size; }
  Result<PhysicalSize> outer_size() override { return size; }
  Result<double> scale_factor() override { return monitor.scale_factor; }
  Result<bool> is_visible() override { return visible; }
  Result<bool> is_focused() override { return focused; }
  Result<bool> is_fullscreen() override { return false; }
  Result<bool> is_decorated() override { return decorated; }
  void deliver_event(const std::string& message) override { events.push_back(message); }

  WindowOptions config;
  std::string ipc_key;  // what the page's IPC script puts before each message
  WindowHost& host;
  Monitor monitor;
  PhysicalPosition position;
  PhysicalSize size;
  bool visible, decorated, shadow, focused = false, minimized = false, destroyed = false;
  int drags = 0;
  std::optional<Rgba> background, webview_background;
  std::vector<std::string> events;  // messages delivered to the page, in order
};

class HeadlessBackend : public Backend {
 public:
  Status prepare(const BackendSetup& setup, WindowHost& host) override;
  Result<std::shared_ptr<Window>> create_window(const WindowOptions& config, const std::string& ipc_key) override;
  void post(std::function<void()> task) override;
  // Runs queued tasks until none is left or quit was called.
  void run() override;
  void quit() override { quit_ = true; }

  // Test helpers.
  void run_pending() { run(); }
  std::shared_ptr<HeadlessWindow> window(const std::string& label) const;
  // Sends one IPC message as the IPC script of the page of `label` (the window's key, then the
  // message) and returns the reply text ("" when none).
  std::string invoke(const std::string& label, const std::string& message,
                     const std::string& page_url = "app://localhost/index.html");
  // Sends the text as it is, as a frame inside the page that calls the message handler itself.
  std::string post_raw(const std::string& label, const std::string& text,
                       const std::string& page_url = "app://localhost/index.html");

  std::optional<BackendSetup> setup;
  WindowHost* host = nullptr;
  Monitor monitor{std::string("headless"), {0, 0}, {1920, 1080}, 1.0};
  bool quit_ = false;

 private:
  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
  std::map<std::string, std::shared_ptr<HeadlessWindow>> windows_;
};

}  // namespace voram::platform
