/*
 * Puts the application's windows on GTK 3, each with a WebKitGTK web view as its content. The
 * backend has to be prepared before it creates windows, because that step stores the host and
 * builds the web context the windows share; the main loop then delivers the events. Signals from
 * GTK and WebKit arrive in static handlers, which pass requests for app pages, script messages,
 * navigations, close requests and focus changes to the host and carry its decisions back. A window
 * object keeps itself alive from opening until GTK destroys the window, and calls on it after that
 * fail or do nothing.
 */
#include "platform/webview/gtk/gtk_backend.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/webview/ipc.h"

namespace voram::platform {

namespace {

// The name under which page scripts find the message handler. The detail of the script-message
// signal connected in open() has to be the same word.
constexpr const char* kIpcChannel = "voram";

// Joins the origin and the page with one slash: "index.html" and "/index.html" give the same
// address.
std::string app_url(const std::string& page) {
  return std::string(kAppOrigin) + "/" + (page.starts_with("/") ? page.substr(1) : page);
}

// Channels of 0 to 255 become the 0 to 1 that GDK expects: 51 becomes 0.2.
GdkRGBA to_gdk(Rgba c) { return GdkRGBA{c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0}; }

// Whether the machine offers a GPU for rendering: without a DRM render node, Mesa can only draw in
// software (llvmpipe).
bool has_render_node() {
  // With an error code the iterator does not throw when /dev/dri is missing; the loop then has
  // nothing to visit and the answer is false.
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error))
    if (entry.path().filename().string().starts_with("renderD")) return true;
  return false;
}

// The answer to one script message. It holds its own references to the reply and the script
// context, so the host may keep it and answer after the signal handler has returned.
class GtkIpcReply : public IpcReply {
 public:
  GtkIpcReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)), context_(JSC_CONTEXT(g_object_ref(context))) {}
  ~GtkIpcReply() override {
    webkit_script_message_reply_unref(reply_);
    g_object_unref(context_);
  }
  void send(std::string text) override {
    // The value is created in the context the message came from. Our reference to it is dropped
    // once the reply has been handed over.
    JSCValue* value = jsc_value_new_string(context_, text.c_str());
    webkit_script_message_reply_return_value(reply_, value);
    g_object_unref(value);
  }

 private:
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
};

class GtkBackend;

// One top-level window and its web view. open() sets window_ and view_ and on_destroy clears them,
// so null pointers mark a window that is gone even while others still hold this object.
class GtkAppWindow : public Window, public std::enable_shared_from_this<GtkAppWindow> {
 public:
  GtkAppWindow(GtkBackend& backend, const WindowOptions& config);
  ~GtkAppWindow() override;
  void open(const WindowOptions& config, const std::string& ipc_key);

  const std::string& label() const override { return label_; }
  Status set_decorations(bool decorated) override;
  Status set_shadow(bool shadow) override;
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
  Result<std::optional<Monitor>> current_monitor() override;
  Result<PhysicalPosition> inner_position() override;
  Result<PhysicalPosition> outer_position() override;
  Result<PhysicalSize> inner_size() override;
  Result<PhysicalSize> outer_size() override;
  Result<double> scale_factor() override;
  Result<bool> is_visible() override;
  Result<bool> is_focused() override;
  Result<bool> is_fullscreen() override;
  Result<bool> is_decorated() override;
  void deliver_event(const std::string& message) override;

  WebKitWebView* view() const { return view_; }

 private:
  // Called first by the methods that work on window_, so that a call on a destroyed window returns
  // an error instead of passing null to GTK.
  Status alive() const {
    if (!window_) return Error{"the window " + label_ + " is destroyed"};
    return success();
  }
  // Device pixels per GTK pixel, a whole number in GTK 3. The public interface reports physical
  // pixels while GTK counts logical ones, so the methods below convert with it.
  double scale() const { return window_ ? gtk_widget_get_scale_factor(window_) : 1; }
  GdkWindow* realized();

  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);
  static gboolean on_focus(GtkWidget*, GdkEventFocus* event, gpointer self);
  static gboolean on_draw(GtkWidget*, cairo_t* cr, gpointer self);
  static gboolean on_ipc(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer self);
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);

  // A plain reference: the backend has to outlive its windows.
  GtkBackend& backend_;
  std::string label_;
  // Borrowed, like view_: GTK owns the top-level window, and the window owns the web view it
  // contains.
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  // This object's own reference, released in the destructor; the web view holds another.
  WebKitUserContentManager* content_ = nullptr;
  bool transparent_;
  bool shadow_;
  bool restoring_ = false;  // unminimize() asked; the window manager may not have answered yet
  // When empty, on_draw paints either nothing or full transparency, depending on transparent_.
  std::optional<Rgba> background_;
  std::shared_ptr<GtkAppWindow> keep_alive_;  // until GTK has destroyed the window
};

// Owns the web context and borrows the host, which has to live as long as events can arrive.
// WebKit's callbacks receive this object as a raw pointer, so it must not move or go away while
// the context is in use.
class GtkBackend : public Backend {
 public:
  explicit GtkBackend(GtkBackendOptions options) : options_(std::move(options)) {}
  ~GtkBackend() override {
    if (context_) g_object_unref(context_);
  }

  Status prepare(const BackendSetup& setup, WindowHost& host) override;
  Result<std::shared_ptr<Window>> create_window(const WindowOptions& config, const std::string& ipc_key) override;
  void post(std::function<void()> task) override;
  void run() override { gtk_main(); }
  void quit() override {
    // gtk_main_quit is only valid inside a running loop. A quit that comes before run() therefore
    // does nothing and is not remembered.
    if (gtk_main_level() > 0) gtk_main_quit();
  }

  WindowHost& host() { return *host_; }
  WebKitWebContext* context() { return context_; }
  const BackendSetup& setup() const { return setup_; }
  bool automation() const { return options_.automation; }

 private:
  static void on_scheme_request(WebKitURISchemeRequest* request, gpointer self);
  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self);
  static WebKitWebView* on_automation_create_view(WebKitAutomationSession*, gpointer self);

  GtkBackendOptions options_;
  BackendSetup setup_;
  WindowHost* host_ = nullptr;
  WebKitWebContext* context_ = nullptr;
};

// --- GtkBackend ---

Status GtkBackend::prepare(const BackendSetup& setup, WindowHost& host) {
  // A copy, because windows opened later still read page_scripts from it.
  setup_ = setup;
  host_ = &host;
  // For the web processes WebKit starts (they inherit the environment): glibc's allocator raises
  // its threshold for taking big blocks straight from the system each time such a block is freed,
  // until the page's buffers (decoded pictures, painted tiles, video frames) all come from its
  // heaps, which keep what is freed. With the threshold fixed they go back to the system when let
  // go of; paging through 100 feed cards grew the page by a quarter to a third less. WebKit's own
  // allocator is not glibc's. A value the user set stays.
  g_setenv("GLIBC_TUNABLES", "glibc.malloc.mmap_threshold=131072", FALSE);
  // Without a GPU, WebKit still paints through GL, on llvmpipe: no faster than painting on the
  // CPU, and the GL textures it keeps live in llvmpipe's memory, in the web process's own heap.
  // Paging through 100 feed cards and back grew that process by about 90 MiB this way, by about
  // 25 MiB painting on the CPU. A value the user set stays.
  if (!has_render_node()) g_setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", FALSE);
  // Unlike gtk_init, this returns false without a display instead of ending the program. The
  // environment is set before this point, so processes started later inherit it.
  if (!gtk_init_check(nullptr, nullptr)) return Error{"cannot open the display"};
  if (setup.default_icon_side > 0) {
    // g_bytes_new copies the pixels, so the icon does not depend on the caller's buffer. They are
    // RGBA with 8 bits a channel and rows without padding: a side of 32 means 128 bytes a row and
    // 4096 in total.
    GBytes* pixels = g_bytes_new(setup.default_icon.data(), setup.default_icon.size());
    GdkPixbuf* icon = gdk_pixbuf_new_from_bytes(pixels, GDK_COLORSPACE_RGB, TRUE, 8, setup.default_icon_side,
                                                setup.default_icon_side, setup.default_icon_side * 4);
    gtk_window_set_default_icon(icon);
    g_object_unref(icon);
    g_bytes_unref(pixels);
  }

  // One persistent data manager: local storage survives restarts and is shared by every window.
  std::string data_dir = std::string(g_get_user_data_dir()) + "/" + setup.identifier + "/webview";
  // Separate from the data directory, so that clearing the user's cache does not take local
  // storage with it.
  std::string cache_dir = std::string(g_get_user_cache_dir()) + "/" + setup.identifier + "/webview";
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new("base-data-directory", data_dir.c_str(),
                                                                   "base-cache-directory", cache_dir.c_str(), nullptr);
  // The context takes its own reference to the data manager, so ours can be released right after.
  context_ = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);

#ifdef VORAM_TEST_BUILD
  // Test builds only: the extension that lets benchmarks collect the page's script objects.
  webkit_web_context_set_web_extensions_directory(context_, VORAM_TEST_EXTENSIONS_DIR);
#endif
  // The handler receives requests for the whole scheme, whatever their host; on_scheme_request
  // sorts them out.
  webkit_web_context_register_uri_scheme(context_, std::string(kAppScheme).c_str(), on_scheme_request, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
  // Resources of a scheme registered as secure do not count as mixed content, and the CORS
  // registration below lets WebKit make CORS requests to the scheme.
  webkit_security_manager_register_uri_scheme_as_secure(security, std::string(kAppScheme).c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, std::string(kAppScheme).c_str());

  // Automation has to be allowed on the context before a session can start. The views need their
  // own flag too, which open() sets from the same option.
  if (options_.automation) {
    webkit_web_context_set_automation_allowed(context_, TRUE);
    g_signal_connect(context_, "automation-started", G_CALLBACK(on_automation_started), this);
  }
  return success();
}

Result<std::shared_ptr<Window>> GtkBackend::create_window(const WindowOptions& config, const std::string& ipc_key) {
  // The shared pointer has to exist before open() runs, because open() calls shared_from_this.
  auto window = std::make_shared<GtkAppWindow>(*this, config);
  window->open(config, ipc_key);
  // The caller may drop this pointer without closing the window, since the window also holds
  // itself.
  return std::shared_ptr<Window>(window);
}

// Queues the task for the main loop and returns at once. GLib allows adding a source from any
// thread, and the task runs on the thread that runs the loop.
void GtkBackend::post(std::function<void()> task) {
  // GLib carries only a plain pointer, so the task moves to the heap. The destroy callback deletes
  // it once the source is removed, also when it never ran.
  auto* heap = new std::function<void()>(std::move(task));
  // Default priority instead of idle priority, so that tasks run ahead of GTK's redraws and are
  // not held back by them.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        // Makes the source run once; otherwise the loop would call the task again and again.
        return G_SOURCE_REMOVE;
      },
      heap, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

// Answers a page's request for a file of the app scheme. The host supplies body, content type and
// an optional policy, and this method turns them into a WebKit response.
void GtkBackend::on_scheme_request(WebKitURISchemeRequest* request, gpointer self) {
  auto* backend = static_cast<GtkBackend*>(self);
  // The path alone does not tell which host was asked for, so the full address is checked before
  // the host sees the request.
  if (!is_app_url(webkit_uri_scheme_request_get_uri(request))) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "unknown host of the app protocol");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  // Only the path is passed on; a query string does not reach the host.
  AppResponse answer = backend->host().on_app_request(webkit_uri_scheme_request_get_path(request));
  // Copies the body, because WebKit may read the stream after answer has gone out of scope.
  GBytes* bytes = g_bytes_new(answer.body.data(), answer.body.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, g_bytes_get_size(bytes));
  webkit_uri_scheme_response_set_status(response, 200, nullptr);
  webkit_uri_scheme_response_set_content_type(response, answer.content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", answer.content_type.c_str());
  if (answer.content_security_policy) {
    soup_message_headers_append(headers, "Content-Security-Policy", answer.content_security_policy->c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  // WebKit holds its own references to what it still reads, so the three created here are
  // released.
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

void GtkBackend::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
  auto* backend = static_cast<GtkBackend*>(self);
  // The name is what the session reports to the automation client as the application it drives.
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, backend->options_.automation_name.c_str());
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view), self);
}

// The session asks for a web view when its client opens a window. The host makes a whole window,
// and its view is what the session gets; null means that none could be provided.
WebKitWebView* GtkBackend::on_automation_create_view(WebKitAutomationSession*, gpointer self) {
  auto window = static_cast<GtkBackend*>(self)->host().on_automation_window_requested();
  if (!window) {
    std::fprintf(stderr, "automation: %s\n", window.error().c_str());
    return nullptr;
  }
  // The host hands out the general Window, which has no web view to offer. The view stays valid
  // after this pointer is gone, because an open window keeps itself alive.
  auto* gtk_window = dynamic_cast<GtkAppWindow*>(window.value().get());
  return gtk_window ? gtk_window->view() : nullptr;
}

// --- GtkAppWindow ---

GtkAppWindow::GtkAppWindow(GtkBackend& backend, const WindowOptions& config)
    : backend_(backend), label_(config.label), transparent_(config.transparent), shadow_(config.shadow) {}

GtkAppWindow::~GtkAppWindow() {
  if (content_) g_object_unref(content_);
}

void GtkAppWindow::open(const WindowOptions& config, const std::string& ipc_key) {
  // GTK and WebKit get this object as a raw pointer for their signals. The self-reference keeps it
  // valid for them, and on_destroy gives it up.
  keep_alive_ = shared_from_this();

  content_ = webkit_user_content_manager_new();
  // Top frame only: a frame inside the page, whatever its origin, gets neither the IPC script nor
  // its key. It still reaches the message handler, which refuses whatever comes without the key.
  const char* app_pages[] = {"app://localhost/*", nullptr};
  // The scripts run at document start and only on addresses that match the list, so a page from
  // elsewhere does not receive them even in the top frame. The copy to a string supplies the
  // terminating zero that WebKit needs.
  auto add_script = [this, &app_pages](std::string_view source) {
    std::string text(source);
    WebKitUserScript* script = webkit_user_script_new(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, app_pages, nullptr);
    webkit_user_content_manager_add_script(content_, script);
    webkit_user_script_unref(script);
  };
  // Added ahead of the page scripts so that it runs before them: they may rely on what it sets up.
  add_script(window_metadata_script(label_, ipc_key));
  for (auto source : backend_.setup().page_scripts) add_script(source);
  // Null selects the default script world, the one the page's own scripts run in.
  webkit_user_content_manager_register_script_message_handler_with_reply(content_, kIpcChannel, nullptr);
  g_signal_connect(content_, "script-message-with-reply-received::voram", G_CALLBACK(on_ipc), this);

  // These properties can only be given at construction, which is why the view is made with
  // g_object_new.
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", backend_.context(), "user-content-manager",
                                       content_, "is-controlled-by-automation", backend_.automation(), nullptr));
#ifdef VORAM_TEST_BUILD
  // Test builds only: VORAM_TEST_DISABLE_WEBGL=1 turns WebGL off, so tests can see what pages do
  // on a machine without it.
  if (const char* off = std::getenv("VORAM_TEST_DISABLE_WEBGL"); off != nullptr && std::string_view(off) == "1") {
    webkit_settings_set_enable_webgl(webkit_web_view_get_settings(view_), FALSE);
  }
#endif
  // Under automation the pages' console lines are written out (WebKit writes them to standard
  // error), where the tests collect them.
  if (backend_.automation()) {
    webkit_settings_set_enable_write_console_messages_to_stdout(webkit_web_view_get_settings(view_), TRUE);
  }
  g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(view_, "create", G_CALLBACK(on_create), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);

  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window_), config.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window_), static_cast<int>(config.width), static_cast<int>(config.height));
  // One bound may be given alone: a minimum width of 400 without a height gives 400 by 0, which
  // leaves the height free.
  if (config.min_width || config.min_height) {
    GdkGeometry hints{};
    hints.min_width = static_cast<int>(config.min_width.value_or(0));
    hints.min_height = static_cast<int>(config.min_height.value_or(0));
    gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &hints, GDK_HINT_MIN_SIZE);
  }
  gtk_window_set_decorated(GTK_WINDOW(window_), config.decorations);
  gtk_window_set_resizable(GTK_WINDOW(window_), config.resizable);
  gtk_window_set_accept_focus(GTK_WINDOW(window_), config.focus);
  if (config.center) gtk_window_set_position(GTK_WINDOW(window_), GTK_WIN_POS_CENTER);
  // A position counts only when both coordinates are given.
  if (config.x && config.y)
    gtk_window_move(GTK_WINDOW(window_), static_cast<int>(*config.x), static_cast<int>(*config.y));
  if (transparent_) {
    gtk_widget_set_app_paintable(window_, TRUE);
    // The visual with an alpha channel has to be set before the window is realized. On a screen
    // without one the default visual stays, and the window cannot be see-through.
    if (GdkVisual* visual = gdk_screen_get_rgba_visual(gtk_widget_get_screen(window_))) {
      gtk_widget_set_visual(window_, visual);
    }
  }
  // Set before the first paint, so that the window does not flash another colour. An empty colour
  // is passed on too, since both setters then choose the default that fits transparent_.
  set_background_color(config.background_color);
  set_webview_background_color(config.background_color);
  // Handlers connected this way run before GTK's own drawing, so the background lies beneath the
  // web view.
  g_signal_connect(window_, "draw", G_CALLBACK(on_draw), this);
  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
  g_signal_connect(window_, "focus-in-event", G_CALLBACK(on_focus), this);
  g_signal_connect(window_, "focus-out-event", G_CALLBACK(on_focus), this);

  // Adding the view passes its floating reference to the container: from here the window owns it
  // and takes it along when destroyed.
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  gtk_widget_show(GTK_WIDGET(view_));
  // Loading starts last, when the scripts, the message handler and the signals are in place for
  // the first page.
  webkit_web_view_load_uri(view_, app_url(config.url).c_str());
  // A hidden window loads its page all the same, and show() can reveal it later.
  if (config.visible) gtk_widget_show(window_);
}

// Creates the native window if there is none yet, without showing it, so that monitor and position
// can be asked for a hidden window as well. The caller has to check alive() first.
GdkWindow* GtkAppWindow::realized() {
  gtk_widget_realize(window_);
  return gtk_widget_get_window(window_);
}

Status GtkAppWindow::set_decorations(bool decorated) {
  if (auto ok = alive(); !ok) return ok;
  gtk_window_set_decorated(GTK_WINDOW(window_), decorated);
  return success();
}

// GTK 3 on X11 draws no shadow of its own around an undecorated window, and a decorated
// window's shadow is the window manager's: the setting is kept so that reads agree with it.
Status GtkAppWindow::set_shadow(bool shadow) {
  if (auto ok = alive(); !ok) return ok;
  shadow_ = shadow;
  return success();
}

Status GtkAppWindow::set_position(Position position) {
  if (auto ok = alive(); !ok) return ok;
  // GTK moves and sizes windows in logical pixels: a physical 300 at scale 2 becomes 150. Values
  // in logical units pass unchanged apart from the rounding.
  double factor = position.unit == PixelUnit::physical ? 1.0 / scale() : 1.0;
  gtk_window_move(GTK_WINDOW(window_), static_cast<int>(std::lround(position.x * factor)),
                  static_cast<int>(std::lround(position.y * factor)));
  return success();
}

Status GtkAppWindow::set_size(Size size) {
  if (auto ok = alive(); !ok) return ok;
  double factor = size.unit == PixelUnit::physical ? 1.0 / scale() : 1.0;
  // GTK refuses sizes below 1, so 0 and negative values become 1.
  int width = std::max(1, static_cast<int>(std::lround(size.width * factor)));
  int height = std::max(1, static_cast<int>(std::lround(size.height * factor)));
  gtk_window_resize(GTK_WINDOW(window_), width, height);
  return success();
}

Status GtkAppWindow::center() {
  if (auto ok = alive(); !ok) return ok;
  GdkDisplay* display = gtk_widget_get_display(window_);
  GdkMonitor* monitor = gdk_display_get_monitor_at_window(display, realized());
  // The window's own monitor comes first, then the primary one; a display may name neither.
  if (!monitor) monitor = gdk_display_get_primary_monitor(display);
  if (!monitor) return Error{"no monitor to centre the window on"};
  GdkRectangle area;
  // The work area leaves out panels and docks, unlike the full geometry that current_monitor
  // reports.
  gdk_monitor_get_workarea(monitor, &area);
  int width = 0, height = 0;
  gtk_window_get_size(GTK_WINDOW(window_), &width, &height);
  // For a work area of 1920 by 1050 that starts at 0,30 and a window of 800 by 600, the corner
  // lands at 560,255. The window manager's frame is not part of the size used.
  gtk_window_move(GTK_WINDOW(window_), area.x + (area.width - width) / 2, area.y + (area.height - height) / 2);
  return success();
}

Status GtkAppWindow::show() {
  if (auto ok = alive(); !ok) return ok;
  gtk_widget_show(window_);
  return success();
}

// The same as the window manager's close button, also for a window that was never shown (GTK
// ignores gtk_window_close on an unrealized window).
Status GtkAppWindow::close() {
  if (auto ok = alive(); !ok) return ok;
  // The host may destroy the window while it is being asked, so window_ is read again after its
  // answer.
  if (backend_.host().on_close_requested(label_) && window_) gtk_widget_destroy(window_);
  return success();
}

// Does not ask the host, unlike close(). on_destroy runs inside the GTK call, so on return the
// host has been told and window_ is null.
Status GtkAppWindow::destroy() {
  if (auto ok = alive(); !ok) return ok;
  gtk_widget_destroy(window_);
  return success();
}

Status GtkAppWindow::start_dragging() {
  if (auto ok = alive(); !ok) return ok;
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(window_));
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return Error{"no pointer to drag the window with"};
  // The call comes without a mouse event, so the position is read from the pointer, in root
  // coordinates, and the left button is taken to be the one held down.
  int x = 0, y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  gtk_window_begin_move_drag(GTK_WINDOW(window_), 1, x, y, GDK_CURRENT_TIME);
  return success();
}

// Asking for the focus never shows a hidden window nor restores a minimised one (presenting would
// do both): such a window only asks for the user's attention.
Status GtkAppWindow::set_focus() {
  if (auto ok = alive(); !ok) return ok;
  GdkWindow* gdk = gtk_widget_get_window(window_);
  // Right after unminimize() the state may still say iconified; restoring_ keeps that stale answer
  // from turning the request into a mere hint.
  bool minimised = gdk && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_ICONIFIED) && !restoring_;
  // The flag serves one request only. Left set, it would let a later call present a window that
  // was minimised again.
  restoring_ = false;
  if (!gtk_widget_get_visible(window_) || minimised) {
    // on_focus clears the hint when the window receives the focus.
    gtk_window_set_urgency_hint(GTK_WINDOW(window_), TRUE);
    return success();
  }
  gtk_window_present(GTK_WINDOW(window_));
  return success();
}

Status GtkAppWindow::unminimize() {
  if (auto ok = alive(); !ok) return ok;
  GdkWindow* gdk = gtk_widget_get_window(window_);
  // Set only when the window really is minimised now. A window without a native window yet counts
  // as not minimised.
  restoring_ = gdk && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_ICONIFIED);
  gtk_window_deiconify(GTK_WINDOW(window_));
  return success();
}

Status GtkAppWindow::set_background_color(std::optional<Rgba> color) {
  if (auto ok = alive(); !ok) return ok;
  background_ = color;
  // With a colour of ours, the theme must not paint its own background over it.
  gtk_widget_set_app_paintable(window_, color || transparent_);
  // on_draw reads background_ only when something is painted, so the change needs a redraw to
  // show.
  gtk_widget_queue_draw(window_);
  return success();
}

Status GtkAppWindow::set_webview_background_color(std::optional<Rgba> color) {
  // The view is what gets the colour, so it is checked here instead of window_.
  if (!view_) return Error{"the web view of " + label_ + " is destroyed"};
  // Without a colour the web view falls back to its default: clear in a transparent window,
  // white otherwise.
  GdkRGBA rgba = color ? to_gdk(*color) : (transparent_ ? GdkRGBA{0, 0, 0, 0} : GdkRGBA{1, 1, 1, 1});
  webkit_web_view_set_background_color(view_, &rgba);
  return success();
}

Result<std::optional<Monitor>> GtkAppWindow::current_monitor() {
  if (auto ok = alive(); !ok) return Error{ok.error()};
  GdkDisplay* display = gtk_widget_get_display(window_);
  GdkMonitor* monitor = gdk_display_get_monitor_at_window(display, realized());
  // No monitor is a valid answer and gives an empty optional; an error means that the window is
  // gone.
  if (!monitor) return std::optional<Monitor>();
  GdkRectangle area;
  gdk_monitor_get_geometry(monitor, &area);
  int factor = gdk_monitor_get_scale_factor(monitor);
  Monitor m;
  // The model may be unknown, and the name then keeps its default.
  if (const char* model = gdk_monitor_get_model(monitor)) m.name = model;
  // The conversion uses the monitor's own factor and widens before multiplying: a logical x of
  // 1920 at factor 2 becomes 3840.
  m.position = {static_cast<std::int64_t>(area.x) * factor, static_cast<std::int64_t>(area.y) * factor};
  m.size = {static_cast<std::int64_t>(area.width) * factor, static_cast<std::int64_t>(area.height) * factor};
  m.scale_factor = factor;
  return std::optional(m);
}

Result<PhysicalPosition> GtkAppWindow::inner_position() {
  if (auto ok = alive(); !ok) return Error{ok.error()};
  int x = 0, y = 0;
  // The origin of the content in root coordinates, without the window manager's frame.
  gdk_window_get_origin(realized(), &x, &y);
  double f = scale();
  return PhysicalPosition{std::llround(x * f), std::llround(y * f)};
}

Result<PhysicalPosition> GtkAppWindow::outer_position() {
  if (auto ok = alive(); !ok) return Error{ok.error()};
  GdkRectangle frame;
  // Includes the window manager's frame: under a title bar 30 pixels high, the content at y 130
  // belongs to a frame at y 100.
  gdk_window_get_frame_extents(realized(), &frame);
  double f = scale();
  return PhysicalPosition{std::llround(frame.x * f), std::llround(frame.y * f)};
}

Result<PhysicalSize> GtkAppWindow::inner_size() {
  if (auto ok = alive(); !ok) return Error{ok.error()};
  int width = 0, height = 0;
  // The size that set_size sets, without the frame: 800 logical pixels at scale 2 are reported as
  // 1600.
  gtk_window_get_size(GTK_WINDOW(window_), &width, &height);
  double f = scale();
  return PhysicalSize{std::llround(width * f), std::llround(height * f)};
}

Result<PhysicalSize> GtkAppWindow::outer_size() {
  if (auto ok = alive(); !ok) return Error{ok.error()};
  GdkRectangle frame;
  // Frame included, so the result is larger than inner_size when the window manager draws borders
  // or a title bar.
  gdk_window_get_frame_extents(realized(), &frame);
  double f = scale();
  return PhysicalSize{std::llround(frame.width * f), std::llround(frame.height * f)};
}

Result<double> GtkAppWindow::scale_factor() {
  if (auto ok = alive(); !ok) return Error{ok.error()};
  return scale();
}

Result<bool> GtkAppWindow::is_visible() {
  if (auto ok = alive(); !ok) return Error{ok.error()};
  // Tells whether the window has been shown, not whether the user can see it: a minimised one
  // still counts as visible.
  return static_cast<bool>(gtk_widget_get_visible(window_));
}

Result<bool> GtkAppWindow::is_focused() {
  if (auto ok = alive(); !ok) return Error{ok.error()};
  return static_cast<bool>(gtk_window_has_toplevel_focus(GTK_WINDOW(window_)));
}

Result<bool> GtkAppWindow::is_fullscreen() {
  if (auto ok = alive(); !ok) return Error{ok.error()};
  GdkWindow* gdk = gtk_widget_get_window(window_);
  // A window not yet realized has no state to ask for and counts as not fullscreen; unlike the
  // position queries, this one does not realize it.
  return gdk != nullptr && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_FULLSCREEN) != 0;
}

Result<bool> GtkAppWindow::is_decorated() {
  if (auto ok = alive(); !ok) return Error{ok.error()};
  // GTK returns the setting it was given; whether the window manager draws a frame is not asked.
  return static_cast<bool>(gtk_window_get_decorated(GTK_WINDOW(window_)));
}

void GtkAppWindow::deliver_event(const std::string& message) {
  if (!view_) return;
  // The message goes into the script as it is, so it has to be a valid JavaScript expression, such
  // as JSON text. The test in front makes the script do nothing on a page without the IPC object;
  // the event is then lost, not queued.
  std::string script = "window.__VORAM_IPC__&&window.__VORAM_IPC__.dispatch(" + message + ")";
  webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

gboolean GtkAppWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  auto* window = static_cast<GtkAppWindow*>(self);
  // TRUE stops GTK's default handling, which destroys the window, so the host's consent has to be
  // turned round.
  return window->backend_.host().on_close_requested(window->label_) ? FALSE : TRUE;
}

void GtkAppWindow::on_destroy(GtkWidget*, gpointer self) {
  auto* window = static_cast<GtkAppWindow*>(self);
  // Takes over the self-reference, which may be the last one. The object then lives until this
  // function returns, even if the host drops its own pointer below.
  auto keep = std::move(window->keep_alive_);
  // The web view and its content manager may outlive this window object (WebKit and an automation
  // session hold their own references): none of their signals may reach it afterwards.
  g_signal_handlers_disconnect_by_data(window->content_, window);
  if (window->view_) g_signal_handlers_disconnect_by_data(window->view_, window);
  g_signal_handlers_disconnect_by_data(window->window_, window);
  // Cleared before the host is told, so that a call it makes back into this window gets an error
  // instead of reaching a dying widget.
  window->window_ = nullptr;
  window->view_ = nullptr;
  window->backend_.host().on_window_destroyed(window->label_);
}

gboolean GtkAppWindow::on_focus(GtkWidget*, GdkEventFocus* event, gpointer self) {
  auto* window = static_cast<GtkAppWindow*>(self);
  // Ends the request for attention that set_focus may have made.
  if (event->in) gtk_window_set_urgency_hint(GTK_WINDOW(window->window_), FALSE);
  window->backend_.host().on_focus_changed(window->label_, event->in != 0);
  // Lets GTK's own handler run as well, which keeps track of the focus.
  return FALSE;
}

gboolean GtkAppWindow::on_draw(GtkWidget*, cairo_t* cr, gpointer self) {
  auto* window = static_cast<GtkAppWindow*>(self);
  if (window->background_) {
    GdkRGBA c = to_gdk(*window->background_);
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
    // Replaces the pixels, alpha included. Blending would mix a translucent colour with what is
    // already there, and painting full transparency would change nothing.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
  } else if (window->transparent_) {
    cairo_set_source_rgba(cr, 0, 0, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
  }
  // The web view is drawn next with the same cairo context and has to blend normally again.
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  return FALSE;
}

gboolean GtkAppWindow::on_ipc(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                              gpointer self) {
  auto* window = static_cast<GtkAppWindow*>(self);
  // Wrapped before any check, so that a refused message gets an answer too.
  auto answer = std::make_unique<GtkIpcReply>(reply, jsc_value_get_context(value));
  if (!window->view_ || !jsc_value_is_string(value)) {
    answer->send(ipc_reject_reply("malformed IPC message"));
    return TRUE;
  }
  // WebKit returns a copy that has to be freed with g_free, hence the second copy into a string.
  char* text = jsc_value_to_string(value);
  std::string message(text);
  g_free(text);
  // The address the view shows now goes along for the host to judge; it may be null, which becomes
  // an empty text. The reply changes hands as well, and the host may answer later.
  const char* uri = webkit_web_view_get_uri(window->view_);
  window->backend_.host().on_ipc_message(window->label_, uri ? uri : "", std::move(message), std::move(answer));
  return TRUE;
}

gboolean GtkAppWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                        gpointer self) {
  // Responses are left to WebKit's default. This has to come before the cast below, because a
  // response decision is not a navigation decision.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* window = static_cast<GtkAppWindow*>(self);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  NavigationRequest request;
  request.url = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  request.new_window = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
  // Both conditions are needed: a click on a link that a script sets off is not the user's.
  request.link_click = webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED &&
                       webkit_navigation_action_is_user_gesture(action);
  if (window->backend_.host().on_navigation(window->label_, request)) {
    webkit_policy_decision_use(decision);
  } else {
    webkit_policy_decision_ignore(decision);
  }
  // Tells WebKit that the decision has been made here, whichever way it went.
  return TRUE;
}

GtkWidget* GtkAppWindow::on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer self) {
  auto* window = static_cast<GtkAppWindow*>(self);
  NavigationRequest request;
  request.url = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  request.new_window = true;
  // A script may ask for a window without any link, so here the user's gesture alone counts.
  request.link_click = webkit_navigation_action_is_user_gesture(action);
  // The host's answer is not used: it may act on the address in its own way, but no web view comes
  // of it.
  window->backend_.host().on_navigation(window->label_, request);
  return nullptr;  // pages never open windows of their own
}

void GtkAppWindow::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  // At commit the new document starts to replace the old one, after any redirects; the other load
  // stages are ignored.
  if (event != WEBKIT_LOAD_COMMITTED) return;
  auto* window = static_cast<GtkAppWindow*>(self);
  window->backend_.host().on_page_started(window->label_);
}

}  // namespace

// The result still needs prepare() before windows can be created.
std::unique_ptr<Backend> make_gtk_backend(GtkBackendOptions options) {
  return std::make_unique<GtkBackend>(std::move(options));
}

}  // namespace voram::platform
