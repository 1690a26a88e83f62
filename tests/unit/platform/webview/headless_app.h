#pragma once
// A real application on the in-memory backend, with the configured context.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "lib/app_context.h"
#include "platform/webview/app.h"
#include "platform/webview/headless/headless_backend.h"

namespace voram::platform::testing {

struct HeadlessApp {
  HeadlessBackend* backend = nullptr;
  std::shared_ptr<App> app;

  // {"cmd": command, "args": args} as the page of `label` sends it; the raw reply text.
  std::string call(const std::string& label, const std::string& command,
                   const nlohmann::json& args = nlohmann::json::object(),
                   const std::string& page = "app://localhost/index.html") {
    return backend->invoke(label, nlohmann::json{{"cmd", command}, {"args", args}}.dump(), page);
  }
  // Opens a further window the way panel windows are made.
  std::shared_ptr<HeadlessWindow> open(const std::string& label) {
    WindowOptions options;
    options.label = label;
    auto made = app->create_window(options);
    return made ? backend->window(label) : nullptr;
  }
};

inline std::unique_ptr<HeadlessBackend> make_backend(HeadlessBackend*& raw) {
  auto backend = std::make_unique<HeadlessBackend>();
  raw = backend.get();
  return backend;
}

// Builds with `configure` applied to the builder, then runs the start-up (main window, setup).
template <class Configure>
HeadlessApp start_headless(Configure configure) {
  HeadlessApp h;
  AppBuilder builder(make_backend(h.backend));
  configure(builder);
  auto built = builder.build(build_app_context(embedded_assets()));
  if (!built) throw std::runtime_error(built.error());
  h.app = built.value();
  h.app->run();
  return h;
}

inline HeadlessApp start_headless() {
  return start_headless([](AppBuilder&) {});
}

inline std::string resolved(const nlohmann::json& value) { return "R" + value.dump(); }
inline std::string rejected(const std::string& text) { return "E" + nlohmann::json(text).dump(); }

}  // namespace voram::platform::testing
