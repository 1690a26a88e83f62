#pragma once
// The seam between the application and a windowing backend (GTK + WebKitGTK, or the in-memory
// backend of the unit tests). The backend owns windows and web views; the application owns
// everything that is the same on every backend: labels, IPC, events, access checks, policy.
#include <functional>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/webview/app_protocol.h"
#include "platform/result.h"
#include "platform/webview/window.h"

namespace voram::platform {

// The answer to one IPC message; send is called exactly once.
class IpcReply {
 public:
  virtual ~IpcReply() = default;
  virtual void send(std::string text) = 0;
};

struct NavigationRequest {
  std::string url;
  bool new_window = false;  // a link or script asked for a new window
  bool link_click = false;  // a link the user clicked
};

// What a backend reports about its windows. Always called on the main thread.
class WindowHost {
 public:
  virtual ~WindowHost() = default;
  // A message to the window's IPC handler, from its page's IPC script or from any frame inside the
  // page; page_url is the address of the window's top-level page.
  virtual void on_ipc_message(const std::string& label, const std::string& page_url, std::string message,
                              std::unique_ptr<IpcReply> reply) = 0;
  // A new document started in the window: the page's event listeners are gone.
  virtual void on_page_started(const std::string& label) = 0;
  // The user or the page asked the window to close. True lets it close now.
  virtual bool on_close_requested(const std::string& label) = 0;
  virtual void on_window_destroyed(const std::string& label) = 0;
  virtual void on_focus_changed(const std::string& label, bool focused) = 0;
  // True allows the navigation.
  virtual bool on_navigation(const std::string& label, const NavigationRequest& request) = 0;
  // A request of the app protocol; path as the web view gives it (still percent-encoded).
  virtual AppResponse on_app_request(std::string_view path) = 0;
  // WebDriver asks for a browsing context: the main window first, then a new window each time.
  virtual Result<std::shared_ptr<Window>> on_automation_window_requested() = 0;
};

struct BackendSetup {
  std::string identifier;  // names the persistent website-data folders
  // Scripts added to every app page's top frame, in order: per window its metadata script (see
  // window_metadata_script; first, since it holds the key the IPC script takes), then these.
  std::vector<std::string_view> page_scripts;
  // The icon of windows that get none of their own: side x side pixels of 8-bit RGBA, or none.
  std::span<const std::uint8_t> default_icon;
  int default_icon_side = 0;
};

class Backend {
 public:
  virtual ~Backend() = default;
  // Called once when the application is built, before any window exists.
  virtual Status prepare(const BackendSetup& setup, WindowHost& host) = 0;
  // ipc_key goes into the window's metadata script (see window_metadata_script), for its page alone.
  virtual Result<std::shared_ptr<Window>> create_window(const WindowOptions& config, const std::string& ipc_key) = 0;
  // Runs the task on the main thread. Callable from any thread; never blocks.
  virtual void post(std::function<void()> task) = 0;
  // Runs the main loop until quit.
  virtual void run() = 0;
  virtual void quit() = 0;
};

}  // namespace voram::platform
