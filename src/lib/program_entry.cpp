/*
 * Takes the process from its arguments to its exit code. After the installer hook, run() gathers
 * the backend, plugins, shared state, setup hook and command dispatcher in a builder, makes the
 * application context on a separate thread, builds the application and stays in its event loop.
 * The layouts are written by an exit callback that setup() registers, which is why SIGTERM and
 * SIGINT are turned into an ordinary application exit.
 */
#include "lib/program_entry.h"

#include <glib-unix.h>
#include <pthread.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "layout/layout_store.h"
#include "lib/app_context.h"
#include "lib/commands.h"
#include "lib/deep_links.h"
#include "platform/webview/app.h"
#include "platform/desktop/deep_link.h"
#include "platform/webview/embedded_assets.h"
#include "platform/webview/gtk/gtk_backend.h"
#include "platform/installer/installer.h"
#include "platform/desktop/single_instance.h"
#include "platform/desktop/url_opener.h"
#include "updates/update_check.h"
#include "updates/update_state.h"

namespace voram {

namespace {

constexpr std::size_t kContextThreadStack = 0x800000;  // 8 MiB

// Passed between the two threads without a lock: the new thread fills it, and the starting thread
// reads it only after the join. A set `context` means success; `failure` matters only while it is
// empty.
struct ContextJob {
  platform::AppContext (*entry)(platform::EmbeddedAssets);
  platform::EmbeddedAssets assets;
  std::optional<platform::AppContext> context;
  std::string failure;
};

bool automation_requested(const std::vector<std::string>& args) {
#ifdef VORAM_TEST_BUILD
  // Skips the program name. The min keeps the start within range when `args` is empty, where
  // begin() + 1 would lie past the end.
  return std::find(args.begin() + std::min<std::size_t>(1, args.size()), args.end(), "--automation") != args.end();
#else
  (void)args;
  return false;
#endif
}

// Start-up failures are reported as exactly one line on standard error, whatever the cause's text.
std::string one_line(std::string text) {
  // Each line break character becomes one space, so "a\r\nb" turns into "a", two spaces and "b".
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

// GLib calls this from the main loop, not inside the signal handler itself, so it may do ordinary
// work such as asking the application to exit.
gboolean end_on_signal(gpointer app) {
  static_cast<const platform::AppHandle*>(app)->exit(0);
  // Keeps the source installed, so a repeated signal is handled too and run() can still remove the
  // source by its id.
  return G_SOURCE_CONTINUE;
}

}  // namespace

Result<platform::AppContext> build_context_on_thread(platform::EmbeddedAssets assets,
                                                     platform::AppContext (*entry)(platform::EmbeddedAssets)) {
  ContextJob job{entry, assets, std::nullopt, {}};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kContextThreadStack);
  pthread_t thread;
  int started = pthread_create(
      &thread, &attr,
      [](void* data) -> void* {
        auto* job = static_cast<ContextJob*>(data);
        // An exception leaving the thread function would terminate the process, so each one is
        // turned into a text for the starting thread to report.
        try {
          job->context = job->entry(job->assets);
        } catch (const std::exception& error) {
          job->failure = error.what();
        } catch (...) {
          job->failure = "unknown failure";
        }
        return nullptr;
      },
      &job);
  pthread_attr_destroy(&attr);
  if (started != 0) return Error{"failed to start the context-creation thread"};
  // `job` is a local the new thread writes to, so this function must not return before that thread
  // has ended.
  pthread_join(thread, nullptr);
  if (!job.context) return Error{one_line("creating the application context failed: " + job.failure)};
  return std::move(*job.context);
}

int program_entry(int argc, char** argv) {
  platform::run_installer_startup_hook(argc, argv);
  return run(std::vector<std::string>(argv, argv + argc));
}

platform::AppContext context_build_thread_entry(platform::EmbeddedAssets assets) { return build_app_context(assets); }

int run(std::vector<std::string> args) {
  platform::GtkBackendOptions backend;
  backend.automation = automation_requested(args);
  platform::AppBuilder builder(platform::make_gtk_backend(backend));
  builder.plugin(std::make_unique<platform::SingleInstance>(focus_main_on_second_instance))
      .plugin(std::make_unique<platform::DeepLink>())
      .plugin(std::make_unique<platform::UrlOpener>());
  // Registered before the build, while LayoutStore follows only in setup().
  builder.manage(std::make_shared<updates::PendingUpdate>()).manage(std::make_shared<updates::UpdateChannel>());
  builder.setup(setup).invoke_handler(invoke_handler).args(args);

  auto context = build_context_on_thread(platform::embedded_assets());
  if (!context) {
    std::fprintf(stderr, "%s\n", context.error().c_str());
    return 101;
  }
  auto app = builder.build(std::move(context.value()));
  if (!app) {
    std::fprintf(stderr, "%s\n", one_line("failed to build the application: " + app.error()).c_str());
    return 101;
  }
  // Asked to end (a logout, Ctrl-C in a terminal, a service manager): the same orderly exit as
  // closing the last window, its exit callbacks first.
  platform::AppHandle handle = app.value()->handle();
  const guint signal_sources[] = {g_unix_signal_add(SIGTERM, end_on_signal, &handle),
                                  g_unix_signal_add(SIGINT, end_on_signal, &handle)};
  int code = app.value()->run();
  // The sources hold the address of the local `handle`, so they are removed before it goes out of
  // scope.
  for (guint source : signal_sources) g_source_remove(source);
  return code;
}

void setup(const platform::AppHandle& app) {
  // In this order: start an update check; forward the deep-link facility's announcements to all
  // windows; manage a new LayoutStore; start the layout flush.
  updates::spawn_update_check(app);
  // The listener outlives this call, so it keeps its own copy of the handle rather than the
  // reference.
  app.listen(std::string(platform::kDeepLinkNewUrlEvent),
             [app](const nlohmann::json& payload) { forward_deep_links(app, payload); });
  // spawn_layout_flush receives nothing but the handle, so the store is managed before it starts.
  app.manage(std::make_shared<layout::LayoutStore>());
  layout::spawn_layout_flush(app);
  // Closing the last window ends the process: changes since the last flush are written first.
  app.on_exit([app] { layout::flush_layouts(app); });
}

}  // namespace voram
