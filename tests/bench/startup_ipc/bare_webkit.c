/* The floor the shell is measured against: a bare WebKitGTK window that loads the same page from
 * a custom scheme (files read from the given folder), starts hidden like the shell's main window,
 * and answers messages on the handler "bare": "show" shows the window, "open" opens one more shown
 * window loading the same page and answers once it has loaded, anything else is echoed.
 * Started by WebKitWebDriver with --automation, like the shell. Where the machine has no GPU it
 * paints on the CPU, as the shell does. */
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#include <string.h>

static const char* root_dir;
static GtkWidget* window;
static WebKitWebView* view;

static void serve(WebKitURISchemeRequest* request, gpointer data) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  if (!path || !strcmp(path, "/") || !*path) path = "/index.html";
  char* file = g_build_filename(root_dir, path, NULL);
  gchar* contents = NULL;
  gsize length = 0;
  if (!g_file_get_contents(file, &contents, &length, NULL)) {
    g_free(file);
    file = g_build_filename(root_dir, "index.html", NULL);
    g_file_get_contents(file, &contents, &length, NULL);
  }
  const char* type = g_str_has_suffix(file, ".js")      ? "text/javascript"
                     : g_str_has_suffix(file, ".css")   ? "text/css"
                     : g_str_has_suffix(file, ".html")  ? "text/html"
                     : g_str_has_suffix(file, ".woff2") ? "font/woff2"
                     : g_str_has_suffix(file, ".svg")   ? "image/svg+xml"
                                                        : "application/octet-stream";
  GInputStream* stream = g_memory_input_stream_new_from_data(contents, length, g_free);
  webkit_uri_scheme_request_finish(request, stream, length, type);
  g_object_unref(stream);
  g_free(file);
}

static WebKitWebContext* context;

/* The "open" message waiting for its window's page to load. */
typedef struct {
  WebKitScriptMessageReply* reply;
  JSCContext* js;
} Pending;

static void opened(WebKitWebView* other, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  g_signal_handlers_disconnect_by_func(other, opened, data);
  Pending* pending = data;
  JSCValue* answer = jsc_value_new_string(pending->js, "opened");
  webkit_script_message_reply_return_value(pending->reply, answer);
  g_object_unref(answer);
  webkit_script_message_reply_unref(pending->reply);
  g_object_unref(pending->js);
  g_free(pending);
}

static gboolean on_message(WebKitUserContentManager* m, JSCValue* value, WebKitScriptMessageReply* reply, gpointer d) {
  char* text = jsc_value_to_string(value);
  if (!strcmp(text, "open")) {
    GtkWidget* more = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(more), 480, 680);
    WebKitWebView* other = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context));
    gtk_container_add(GTK_CONTAINER(more), GTK_WIDGET(other));
    gtk_widget_show_all(more);
    Pending* pending = g_new(Pending, 1);
    pending->reply = webkit_script_message_reply_ref(reply);
    pending->js = g_object_ref(jsc_value_get_context(value));
    g_signal_connect(other, "load-changed", G_CALLBACK(opened), pending);
    webkit_web_view_load_uri(other, "app://localhost/index.html");
    g_free(text);
    return TRUE;
  }
  if (!strcmp(text, "show")) gtk_widget_show(window);
  JSCValue* answer = jsc_value_new_string(jsc_value_get_context(value), text);
  webkit_script_message_reply_return_value(reply, answer);
  g_object_unref(answer);
  g_free(text);
  return TRUE;
}

static WebKitWebView* create_view(WebKitAutomationSession* session, gpointer data) { return view; }

static void automation_started(WebKitWebContext* context, WebKitAutomationSession* session, gpointer data) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "bare");
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(create_view), NULL);
}

/* Whether the machine has a DRM render node, the same rule the shell applies: without one the shell
 * makes WebKit paint on the CPU rather than through GL on llvmpipe, and the floor must paint the
 * same way for the two to be compared. */
static gboolean has_render_node(void) {
  gboolean found = FALSE;
  GDir* dir = g_dir_open("/dev/dri", 0, NULL);
  if (!dir) return FALSE;
  for (const char* name; !found && (name = g_dir_read_name(dir));) found = g_str_has_prefix(name, "renderD");
  g_dir_close(dir);
  return found;
}

int main(int argc, char** argv) {
  /* As in the shell, a value the user set stays. */
  if (!has_render_node()) g_setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", FALSE);
  gtk_init(&argc, &argv);
  root_dir = argc > 1 && strcmp(argv[1], "--automation") ? argv[1] : "dist";
  for (int i = 1; i < argc; i++)
    if (strcmp(argv[i], "--automation")) root_dir = argv[i];
  context = webkit_web_context_new();
  webkit_web_context_register_uri_scheme(context, "app", serve, NULL, NULL);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "app");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "app");
  webkit_web_context_set_automation_allowed(context, TRUE);
  g_signal_connect(context, "automation-started", G_CALLBACK(automation_started), NULL);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "bare", NULL);
  g_signal_connect(content, "script-message-with-reply-received::bare", G_CALLBACK(on_message), NULL);
  view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content,
                                      "is-controlled-by-automation", TRUE, NULL));
  window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  gtk_widget_show(GTK_WIDGET(view));
  webkit_web_view_load_uri(view, "app://localhost/index.html");
  gtk_main();
  return 0;
}
