/*
 * Builds and runs the application. The builder registers state, lets each facility initialise, and
 * prepares the backend last; run() then posts the creation of the main window and enters the loop.
 * Page messages pass through a queue, a key and origin check, and then go either to a built-in or
 * to the command handler, each answered through its IpcReply. Windows, keys and page listeners
 * share the label as their key and are handled on the main loop without a lock; native listeners
 * and exit callbacks have a mutex. Work from elsewhere gets to the main loop through the backend's
 * post.
 */
#include "platform/webview/app.h"

#include <cstdio>
#include <exception>
#include <utility>

#include <glib.h>

#include "platform/webview/access.h"
#include "platform/webview/builtins.h"
#include "platform/webview/ipc.h"
#include "platform/webview/page_scripts.h"

namespace voram::platform {

namespace {

// Window labels the window layer accepts: letters, digits, "-", "/", ":" and "_".
bool valid_label(std::string_view label) {
  if (label.empty()) return false;
  for (char c : label) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '/' ||
              c == ':' || c == '_';
    if (!ok) return false;
  }
  return true;
}

// Far above any label of ours ("panel-" + section + "__" + a UUID), far below one that costs.
constexpr std::size_t kMaxLabelLength = 256;

constexpr std::string_view kCloseRequestedEvent = "window://close-requested";

// The rejection of a call whose handler threw: the command and what was thrown.
std::string failure_text(const std::string& command) {
  // Rethrows the exception being handled, so this may only be called from inside a catch block;
  // elsewhere the bare throw would terminate the program.
  try {
    throw;
  } catch (const std::exception& e) {
    return "command " + command + " failed: " + e.what();
  } catch (...) {
    return "command " + command + " failed";
  }
}

}  // namespace

std::string_view page_script_source(std::string_view name) {
  for (const auto& script : page_scripts()) {
    if (script.name == name) return script.source;
  }
  return {};
}

WindowOptions window_options(const WindowConfig& config) {
  WindowOptions options;
  options.label = config.label;
  options.url = config.url;
  options.title = config.title;
  options.width = config.width;
  options.height = config.height;
  options.min_width = config.min_width;
  options.min_height = config.min_height;
  options.x = config.x;
  options.y = config.y;
  options.center = config.center;
  options.transparent = config.transparent;
  options.visible = config.visible;
  options.decorations = config.decorations;
  options.shadow = config.shadow;
  options.resizable = config.resizable;
  options.focus = config.focus;
  return options;
}

// --- Invoke ---

Invoke::Invoke(std::string command, nlohmann::json args, bool bytes_payload, Window& window, AppHandle app,
               std::unique_ptr<IpcReply> reply)
    : command_(std::move(command)),
      args_(std::move(args)),
      bytes_payload_(bytes_payload),
      window_(window),
      app_(std::move(app)),
      reply_(std::move(reply)) {}

void Invoke::resolve(std::string_view compact_json) {
  // The reply is gone once the call is settled or handed to the background, so the first answer
  // counts and later ones do nothing.
  if (!reply_) return;
  reply_->send(ipc_resolve_reply(compact_json));
  reply_.reset();
}

void Invoke::reject(std::string_view error_text) {
  if (!reply_) return;
  reply_->send(ipc_reject_reply(error_text));
  reply_.reset();
}

namespace {

// One thread, so calls answered in the background run in the order they came.
GThreadPool* background_calls() {
  // Created on the first background call and kept until the process ends. The limit of one thread
  // is what keeps the calls in order.
  static GThreadPool* const pool = g_thread_pool_new(
      [](gpointer data, gpointer) {
        // Takes back the ownership that answer_in_background released into the pool's raw pointer,
        // so the task is freed after it has run.
        std::unique_ptr<std::function<void()>> task(static_cast<std::function<void()>*>(data));
        (*task)();
      },
      nullptr, 1, FALSE, nullptr);
  return pool;
}

}  // namespace

void Invoke::answer_in_background(std::function<Result<std::string>()> work) {
  // Moving the reply out below leaves this Invoke settled: a later resolve or reject does nothing.
  // The reply becomes shared because std::function needs a copyable callable.
  if (!reply_) return;
  // The reply belongs to the main thread: the worker only hands it on, and never keeps a share.
  std::shared_ptr<IpcReply> reply(std::move(reply_));
  auto task = std::make_unique<std::function<void()>>(
      [work = std::move(work), reply, app = app_, command = command_]() mutable {
        // A placeholder; either the work's result or the failure text replaces it.
        Result<std::string> result = Error{""};
        try {
          result = work();
        } catch (...) {
          result = Error{failure_text(command)};
        }
        // Moving the reply into the posted task gives up the worker's share, so the last one is
        // released with that task.
        app.run_on_main_thread([reply = std::move(reply), result = std::move(result)] {
          reply->send(result ? ipc_resolve_reply(result.value()) : ipc_reject_reply(result.error()));
        });
      });
  g_thread_pool_push(background_calls(), task.release(), nullptr);
}

// --- FacilityContext ---

AppHandle FacilityContext::handle() const { return app_.handle(); }

const AppContext& FacilityContext::app_context() const { return app_.context(); }

// Scripts are handed to the backend at the end of AppBuilder::build, so they must be added during
// initialise.
void FacilityContext::add_page_script(std::string_view source) { app_.extra_page_scripts_.emplace_back(source); }

void FacilityContext::add_builtin(std::string command, BuiltinHandler handler) {
  // A later registration replaces an earlier one of the same name, including the core operations,
  // which are registered before the facilities initialise.
  app_.builtins_[std::move(command)] = std::move(handler);
}

void FacilityContext::set_link_opener(std::function<void(const std::string&)> opener) {
  app_.link_opener_ = std::move(opener);
}

void FacilityContext::end_process(int code) {
  // The first exit code stays; later requests do not change it.
  if (!app_.end_at_build_) app_.end_at_build_ = code;
}

// --- App ---

struct App::Private {};

App::App(Private, std::unique_ptr<Backend> backend, AppContext context, std::vector<std::string> args)
    : backend_(std::move(backend)), context_(std::move(context)), args_(std::move(args)) {}

App::~App() = default;

int App::run() {
  // A facility ended the process during the build, so the backend was never prepared and its loop
  // must not be entered.
  if (end_at_build_) return *end_at_build_;
  auto self = shared_from_this();
  // Posted before the loop starts, so the window and the setup hook come up inside the running
  // loop.
  backend_->post([self] {
    auto main = self->create_window(window_options(self->context_.main_window));
    if (!main) {
      std::fprintf(stderr, "failed to create the window %s: %s\n",
                   std::string(self->context_.main_window.label).c_str(), main.error().c_str());
      // Setting exiting_ along with the code keeps a later exit() from replacing 101. Exit
      // callbacks do not run on this path.
      self->exit_code_ = 101;
      self->exiting_ = true;
      self->backend_->quit();
      return;
    }
    if (self->setup_) self->setup_(self->handle());
  });
  backend_->run();
  return exit_code_;
}

void App::emit_all(const std::string& event, const EventPayload& payload) {
  // A weak pointer, so that a queued event does not keep the application alive; the event is
  // dropped if the application has gone by then.
  std::weak_ptr<App> weak = weak_from_this();
  backend_->post([weak, event, payload] {
    if (auto self = weak.lock()) self->deliver(std::nullopt, event, payload);
  });
}

void App::emit_to(const std::string& label, const std::string& event, const EventPayload& payload) {
  std::weak_ptr<App> weak = weak_from_this();
  backend_->post([weak, label, event, payload] {
    if (auto self = weak.lock()) self->deliver(label, event, payload);
  });
}

// Without a target the event goes to the native listeners and to every window whose page listens
// for it. With a target only that window's page can get it, and native listeners hear nothing.
void App::deliver(const std::optional<std::string>& target, const std::string& event, const EventPayload& payload) {
  if (!target) {
    std::vector<Listener> listeners;
    {
      // Listeners are copied under the lock and called after it is released, because the mutex is
      // not recursive and a listener may itself call listen or unlisten. One that is removed
      // during the round can still be called once.
      std::lock_guard lock(listeners_mutex_);
      for (auto& [id, entry] : native_listeners_) {
        if (entry.first == event) listeners.push_back(entry.second);
      }
    }
    if (!listeners.empty()) {
      const nlohmann::json value = payload;
      for (auto& listener : listeners) listener(value);
    }
  }
  std::string message;
  // Walks a copy of the map, so a change to windows_ during delivery neither breaks the loop nor
  // frees a window still to be visited.
  for (auto& [label, window] : std::map(windows_)) {
    if (target && label != *target) continue;
    auto it = page_listeners_.find(label);
    if (it == page_listeners_.end() || !it->second.contains(event)) continue;
    // Serialised for the first window that listens and reused for the rest; with no listening page
    // this work is skipped.
    if (message.empty()) message = ipc_event_message(event, payload);
    window->deliver_event(message);
  }
}

std::shared_ptr<Window> App::window(std::string_view label) {
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<Window>> App::windows() {
  std::vector<std::shared_ptr<Window>> all;
  for (auto& [label, window] : windows_) all.push_back(window);
  return all;
}

Result<std::shared_ptr<Window>> App::create_window(const WindowOptions& config) {
  // Length is checked first, so the messages below never quote an overlong label.
  if (config.label.size() > kMaxLabelLength) {
    return Error{"window label is too long: " + std::to_string(config.label.size()) + " characters, at most " +
                 std::to_string(kMaxLabelLength)};
  }
  if (!valid_label(config.label)) {
    return Error{"window label `" + config.label +
                 "` is invalid: only letters, digits and the characters - / : _ are allowed"};
  }
  if (windows_.contains(config.label)) return Error{"a window with label `" + config.label + "` already exists"};
  // Each window gets its own key, which its page's messages must carry.
  auto key = new_ipc_key();
  if (!key) return Error{key.error()};
  auto window = backend_->create_window(config, key.value());
  // The window and its key are stored together and only on success, so a failed creation leaves
  // the label free.
  if (window) {
    windows_[config.label] = window.value();
    ipc_keys_[config.label] = std::move(key.value());
  }
  return window;
}

AppRuntime::ListenerId App::listen(const std::string& event, Listener listener) {
  std::lock_guard lock(listeners_mutex_);
  // Numbers only go up, so the id of a removed listener is not given to another.
  ListenerId id = next_listener_++;
  native_listeners_.emplace(id, std::make_pair(event, std::move(listener)));
  return id;
}

void App::unlisten(ListenerId id) {
  std::lock_guard lock(listeners_mutex_);
  native_listeners_.erase(id);
}

void App::exit(int code) {
  std::weak_ptr<App> weak = weak_from_this();
  backend_->post([weak, code] {
    auto self = weak.lock();
    // The first exit wins: its code stays and the callbacks run once.
    if (!self || self->exiting_) return;
    self->exiting_ = true;
    self->exit_code_ = code;
    std::vector<std::function<void()>> callbacks;
    {
      std::lock_guard lock(self->listeners_mutex_);
      // The callbacks are taken out under the lock and run without it, so one of them may call
      // on_exit; a callback added that late is not run.
      callbacks.swap(self->exit_callbacks_);
    }
    for (auto& callback : callbacks) callback();
    self->backend_->quit();
  });
}

void App::on_exit(std::function<void()> callback) {
  std::lock_guard lock(listeners_mutex_);
  exit_callbacks_.push_back(std::move(callback));
}

void App::run_on_main_thread(std::function<void()> task) {
  std::weak_ptr<App> weak = weak_from_this();
  backend_->post([weak, task = std::move(task)] {
    if (weak.lock()) task();
  });
}

void App::on_ipc_message(const std::string& label, const std::string& page_url, std::string message,
                         std::unique_ptr<IpcReply> reply) {
  // Queued even when nothing is running. If call B arrives while A's handler runs a nested loop,
  // this method is entered again, queues B and returns; the outer loop answers B once A is done.
  pending_ipc_.push_back({label, page_url, std::move(message), std::move(reply)});
  if (handling_ipc_) return;
  handling_ipc_ = true;
  while (!pending_ipc_.empty()) {
    // Taken off the queue before it is handled, because the handler may let new calls be appended.
    PendingIpc call = std::move(pending_ipc_.front());
    pending_ipc_.pop_front();
    handle_ipc_message(call.label, call.page_url, std::move(call.message), std::move(call.reply));
  }
  handling_ipc_ = false;
}

void App::handle_ipc_message(const std::string& label, const std::string& page_url, std::string message,
                             std::unique_ptr<IpcReply> reply) {
  // This shared pointer keeps the window alive through the handler, even if the window is
  // destroyed and leaves windows_ meanwhile.
  auto target = window(label);
  auto key = ipc_keys_.find(label);
  if (!target || key == ipc_keys_.end()) {
    reply->send(ipc_reject_reply("the calling window is gone"));
    return;
  }
  // Only the app's own top-level pages may reach native code: any other page, and any frame inside
  // an app page (it has no key), gets nothing but a refusal, before its message is even read.
  auto body = ipc_message_body(message, key->second);
  if (!is_app_url(page_url) || !body) {
    reply->send(ipc_reject_reply("IPC is not available to this page"));
    return;
  }
  auto call = parse_ipc_message(*body);
  if (!call) {
    reply->send(ipc_reject_reply(call.error()));
    return;
  }
  auto& [command, args, bytes] = call.value();
  // Built-ins are subject to the access table; the system's own commands go straight to the
  // command handler.
  if (command.starts_with("plugin:")) {
    dispatch_builtin(*target, command, args, std::move(reply));
    return;
  }
  Invoke invoke(command, std::move(args), bytes.has_value(), *target, handle(), std::move(reply));
  bool handled = false;
  try {
    // With no command handler set, the call counts as unhandled.
    handled = command_handler_ && command_handler_(invoke);
  } catch (...) {
    // A failing handler fails its own call, not the program. State it held a lock on decides for
    // itself what that means (the layout store stops at its next use).
    invoke.reject(failure_text(command));
    return;
  }
  // Has no effect if the handler settled the call and still returned false.
  if (!handled) invoke.reject("Command " + command + " not found");
}

void App::dispatch_builtin(Window& window, const std::string& command, const nlohmann::json& args,
                           std::unique_ptr<IpcReply> reply) {
  // The origin is passed as local because handle_ipc_message has already refused pages outside the
  // app's origin.
  if (!access_allowed(context_.access, command, window.label(), true, args)) {
    reply->send(ipc_reject_reply(command + " not allowed on window \"" + window.label() + "\""));
    return;
  }
  // Looked up after the access check, so a command the table refuses gets the same answer whether
  // or not a handler exists.
  auto it = builtins_.find(command);
  if (it == builtins_.end()) {
    reply->send(ipc_reject_reply(command + " is not available on this platform"));
    return;
  }
  AppHandle app = handle();
  Result<nlohmann::json> result = Error{""};
  try {
    result = it->second(BuiltinCall{window, args, app});
  } catch (...) {
    result = Error{failure_text(command)};
  }
  reply->send(result ? ipc_resolve_reply(to_wire_json(result.value())) : ipc_reject_reply(result.error()));
}

// Listeners are counted: a page that listens twice for one event must unlisten twice before
// delivery stops.
void App::add_page_listener(const std::string& label, const std::string& event) { ++page_listeners_[label][event]; }

void App::remove_page_listener(const std::string& label, const std::string& event) {
  auto it = page_listeners_.find(label);
  if (it == page_listeners_.end()) return;
  auto count = it->second.find(event);
  // The entry is erased at zero because deliver and on_close_requested only test whether it
  // exists; a zero left behind would still count as listening.
  if (count != it->second.end() && --count->second <= 0) it->second.erase(count);
}

// A newly loaded page starts without listeners; those of the page before it would otherwise go on
// receiving events and holding back close requests.
void App::on_page_started(const std::string& label) { page_listeners_.erase(label); }

bool App::on_close_requested(const std::string& label) {
  auto it = page_listeners_.find(label);
  // True lets the window close at once, which is the answer when the page does not listen for the
  // request.
  if (it == page_listeners_.end() || !it->second.contains(std::string(kCloseRequestedEvent))) return true;
  // The page decides: it destroys its window itself unless it keeps it open.
  deliver(label, std::string(kCloseRequestedEvent), nullptr);
  return false;
}

void App::on_window_destroyed(const std::string& label) {
  windows_.erase(label);
  ipc_keys_.erase(label);
  page_listeners_.erase(label);
  // If an exit is already under way, this call changes nothing and the earlier code stays.
  if (windows_.empty()) exit(0);
}

void App::on_focus_changed(const std::string& label, bool focused) {
  // Targeted, so only this window's own page hears about its focus.
  deliver(label, focused ? "window://focus" : "window://blur", nullptr);
}

bool App::on_navigation(const std::string&, const NavigationRequest& request) {
  // A request for a new window is refused even for an app URL; pages open windows through native
  // calls instead.
  if (!request.new_window && is_app_url(request.url)) return true;
  // Pages never leave the app origin: a link the user clicked goes to the desktop instead.
  if (request.link_click && link_opener_ && is_openable_url(request.url)) link_opener_(request.url);
  return false;
}

AppResponse App::on_app_request(std::string_view path) {
  return serve_app_request(context_.assets, context_.content_security_policy, path);
}

Result<std::shared_ptr<Window>> App::on_automation_window_requested() {
  // The first request gets the main window if it still exists. The second raises the count to 2
  // and creates "panel-home__webdriver-2". The count also rises when creation fails, so no label
  // is tried twice.
  if (automation_windows_++ == 0) {
    if (auto main = window(context_.main_window.label)) return main;
  }
  // Further browsing contexts are panel windows of the home section, so that the pages in them
  // have the same rights as the app's own panel windows.
  WindowOptions config = window_options(context_.main_window);
  config.label = "panel-home__webdriver-" + std::to_string(automation_windows_);
  // Shown whatever the main window's configuration says.
  config.visible = true;
  return create_window(config);
}

// --- AppBuilder ---

AppBuilder::AppBuilder(std::unique_ptr<Backend> backend) : backend_(std::move(backend)) {}

AppBuilder& AppBuilder::plugin(std::unique_ptr<Facility> facility) {
  facilities_.push_back(std::move(facility));
  return *this;
}

AppBuilder& AppBuilder::setup(std::function<void(const AppHandle&)> hook) {
  setup_ = std::move(hook);
  return *this;
}

AppBuilder& AppBuilder::invoke_handler(CommandHandler handler) {
  command_handler_ = std::move(handler);
  return *this;
}

AppBuilder& AppBuilder::args(std::vector<std::string> args) {
  args_ = std::move(args);
  return *this;
}

Result<std::shared_ptr<App>> AppBuilder::build(AppContext context) {
  // A build moves the backend out, so each builder can build only once, even if that build fails.
  if (!backend_) return Error{"the application was built already"};
  auto app = std::make_shared<App>(App::Private{}, std::move(backend_), std::move(context), std::move(args_));
  // Must be set before handle() is used, since handles wrap core_. The core points back weakly; a
  // strong pointer would make a cycle and the App would never be freed.
  app->core_ = std::make_shared<AppCore>(std::weak_ptr<AppRuntime>(app));
  app->command_handler_ = std::move(command_handler_);
  app->setup_ = std::move(setup_);
  app->builtins_ = core_builtins(*app);
  AppHandle handle = app->handle();
  // State is registered before the facilities initialise, so they can already find it through
  // their handle.
  for (auto& register_state : state_) register_state(handle);

  FacilityContext facility_context(*app, app->args_);
  app->facilities_ = std::move(facilities_);
  for (auto& facility : app->facilities_) {
    auto status = facility->initialise(facility_context);
    // One failing facility stops the build, and its name is put in front of the error.
    if (!status) return Error{std::string(facility->name()) + ": " + status.error()};
    // The remaining facilities are not initialised and the backend is not prepared; run() only
    // returns the code.
    if (app->end_at_build_) return app;
  }

  BackendSetup setup{std::string(app->context_.identifier), {}, {}, 0};
  if (const WindowIcon* icon = app->context_.default_window_icon) {
    setup.default_icon = *icon;
    setup.default_icon_side = static_cast<int>(kWindowIconSide);
  }
  // Order matters: the IPC script comes first, then window dragging, then the facilities' scripts,
  // which may rely on it.
  for (std::string_view name : {"ipc.js", "window-drag.js"}) {
    auto source = page_script_source(name);
    if (source.empty()) return Error{"the page script " + std::string(name) + " is missing"};
    setup.page_scripts.push_back(source);
  }
  for (auto& script : app->extra_page_scripts_) setup.page_scripts.push_back(script);
  // Comes last, when the handlers and page scripts are all in place.
  auto prepared = app->backend_->prepare(setup, *app);
  if (!prepared) return Error{prepared.error()};
  return app;
}

}  // namespace voram::platform
