#pragma once
// The application: built once from an AppContext by AppBuilder, it owns the windows by label,
// routes IPC calls (the system's own commands to the command handler, built-in "plugin:*"
// operations to their handlers after the access check), routes events, keeps pages on the app
// origin and ends the process when its last window has closed.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/webview/app_context.h"
#include "platform/webview/app_handle.h"
#include "platform/webview/backend.h"
#include "platform/result.h"
#include "platform/webview/window.h"

namespace voram::platform {

class App;

// The source of one of the scripts our layer injects into pages (page-scripts/<name>); empty
// when there is none of that name.
std::string_view page_script_source(std::string_view name);

// One call of a system command from a page. Settle it once with resolve or reject.
class Invoke {
 public:
  Invoke(std::string command, nlohmann::json args, bool bytes_payload, Window& window, AppHandle app,
         std::unique_ptr<IpcReply> reply);

  const std::string& command() const { return command_; }
  // The argument body; null when the page sent raw bytes instead of JSON.
  const nlohmann::json& args() const { return args_; }
  bool bytes_payload() const { return bytes_payload_; }
  Window& window() const { return window_; }
  const AppHandle& app() const { return app_; }

  void resolve(std::string_view compact_json);
  void reject(std::string_view error_text);
  // Answers the call later, for work that may block for long (the keyring over D-Bus): `work` runs
  // on a background thread, in turn with every other call answered this way, and its result
  // (compact JSON, or an error text) answers the call on the main thread. The main thread meanwhile
  // goes on drawing and serving other calls.
  void answer_in_background(std::function<Result<std::string>()> work);

 private:
  std::string command_;
  nlohmann::json args_;
  bool bytes_payload_;
  Window& window_;
  AppHandle app_;
  std::unique_ptr<IpcReply> reply_;
};

// Returns whether the call was handled; an unhandled call is rejected "Command {name} not found".
using CommandHandler = std::function<bool(Invoke&)>;

// One built-in operation, "plugin:<module>|<command>", after its access check.
struct BuiltinCall {
  Window& window;
  const nlohmann::json& args;
  const AppHandle& app;
};
using BuiltinHandler = std::function<Result<nlohmann::json>(const BuiltinCall&)>;

// What a facility may do while the application is built.
class FacilityContext {
 public:
  FacilityContext(App& app, const std::vector<std::string>& args) : app_(app), args_(args) {}
  AppHandle handle() const;
  const AppContext& app_context() const;
  // This launch's command-line arguments, the program path first.
  const std::vector<std::string>& args() const { return args_; }
  // Adds a script to every app page, after the IPC script.
  void add_page_script(std::string_view source);
  void add_builtin(std::string command, BuiltinHandler handler);
  // Where links that leave the app origin go (see App::on_navigation).
  void set_link_opener(std::function<void(const std::string& url)> opener);
  // Ends the process once the build is over, before any window exists.
  void end_process(int code);

 private:
  App& app_;
  const std::vector<std::string>& args_;
};

// A facility registered with the builder; it initialises while the application is built, in the
// order of registration.
class Facility {
 public:
  virtual ~Facility() = default;
  virtual std::string_view name() const = 0;
  virtual Status initialise(FacilityContext& context) = 0;
};

class App final : public AppRuntime, public WindowHost, public std::enable_shared_from_this<App> {
 public:
  struct Private;
  App(Private, std::unique_ptr<Backend> backend, AppContext context, std::vector<std::string> args);
  ~App() override;

  AppHandle handle() const { return AppHandle(core_); }
  const AppContext& context() const { return context_; }

  // Creates the configured window, runs the setup hook, then runs the event loop. Returns the
  // exit code once the loop has ended (the last window closed, or exit()).
  int run();

  // AppRuntime: the EventSink and window parts. emit_* post to the main loop.
  void emit_all(const std::string& event, const EventPayload& payload) override;
  void emit_to(const std::string& label, const std::string& event, const EventPayload& payload) override;
  std::shared_ptr<Window> window(std::string_view label) override;
  std::vector<std::shared_ptr<Window>> windows() override;
  Result<std::shared_ptr<Window>> create_window(const WindowOptions& config) override;
  ListenerId listen(const std::string& event, Listener listener) override;
  void unlisten(ListenerId id) override;
  void exit(int code) override;
  void on_exit(std::function<void()> callback) override;
  void run_on_main_thread(std::function<void()> task) override;

  // WindowHost: what the backend reports.
  void on_ipc_message(const std::string& label, const std::string& page_url, std::string message,
                      std::unique_ptr<IpcReply> reply) override;
  void on_page_started(const std::string& label) override;
  bool on_close_requested(const std::string& label) override;
  void on_window_destroyed(const std::string& label) override;
  void on_focus_changed(const std::string& label, bool focused) override;
  bool on_navigation(const std::string& label, const NavigationRequest& request) override;
  AppResponse on_app_request(std::string_view path) override;
  Result<std::shared_ptr<Window>> on_automation_window_requested() override;

  // Page listeners of one window (plugin:event|listen / unlisten); a close request goes to the
  // page when it listens for "window://close-requested".
  void add_page_listener(const std::string& label, const std::string& event);
  void remove_page_listener(const std::string& label, const std::string& event);

 private:
  friend class AppBuilder;
  friend class FacilityContext;

  void deliver(const std::optional<std::string>& target, const std::string& event, const EventPayload& payload);
  void handle_ipc_message(const std::string& label, const std::string& page_url, std::string message,
                          std::unique_ptr<IpcReply> reply);
  void dispatch_builtin(Window& window, const std::string& command, const nlohmann::json& args,
                        std::unique_ptr<IpcReply> reply);

  std::unique_ptr<Backend> backend_;
  AppContext context_;
  std::vector<std::string> args_;
  std::shared_ptr<AppCore> core_;
  CommandHandler command_handler_;
  std::function<void(const AppHandle&)> setup_;
  std::map<std::string, BuiltinHandler, std::less<>> builtins_;
  std::vector<std::string> extra_page_scripts_;
  std::function<void(const std::string&)> link_opener_;
  std::optional<int> end_at_build_;
  std::vector<std::unique_ptr<Facility>> facilities_;  // live as long as the application

  std::map<std::string, std::shared_ptr<Window>, std::less<>> windows_;
  std::map<std::string, std::string, std::less<>> ipc_keys_;  // label -> the key its page's messages carry
  std::map<std::string, std::map<std::string, int>, std::less<>> page_listeners_;  // label -> event -> count
  // Calls run one at a time, to completion, in the order they arrive. A handler that runs a nested
  // main loop (the passkey consent dialog does) must not let another call run inside it: calls
  // that arrive meanwhile wait here and are answered afterwards, in order.
  struct PendingIpc {
    std::string label, page_url, message;
    std::unique_ptr<IpcReply> reply;
  };
  std::deque<PendingIpc> pending_ipc_;
  bool handling_ipc_ = false;
  int exit_code_ = 0;
  bool exiting_ = false;
  int automation_windows_ = 0;

  std::mutex listeners_mutex_;
  ListenerId next_listener_ = 1;
  std::map<ListenerId, std::pair<std::string, Listener>> native_listeners_;
  std::vector<std::function<void()>> exit_callbacks_;
};

class AppBuilder {
 public:
  // The GTK + WebKitGTK backend unless another is given (the unit tests give the headless one).
  explicit AppBuilder(std::unique_ptr<Backend> backend);

  // Facilities initialise at build time in this order.
  AppBuilder& plugin(std::unique_ptr<Facility> facility);
  // The first value registered for a type stays.
  template <class T>
  AppBuilder& manage(std::shared_ptr<T> value) {
    state_.push_back([value](const AppHandle& app) { app.manage(value); });
    return *this;
  }
  // Runs once on the main thread after the configured windows exist, before any call is served.
  AppBuilder& setup(std::function<void(const AppHandle&)> hook);
  AppBuilder& invoke_handler(CommandHandler handler);
  AppBuilder& args(std::vector<std::string> args);

  // Fails with an error value; facilities that end the process (a second launch) make build
  // return a built application whose run() ends at once with their exit code.
  Result<std::shared_ptr<App>> build(AppContext context);

 private:
  std::unique_ptr<Backend> backend_;
  std::vector<std::unique_ptr<Facility>> facilities_;
  std::vector<std::function<void(const AppHandle&)>> state_;
  std::function<void(const AppHandle&)> setup_;
  CommandHandler command_handler_;
  std::vector<std::string> args_;
};

}  // namespace voram::platform
