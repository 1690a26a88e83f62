/*
 * Opens addresses in the desktop's default program, both for the page's open_url command and for
 * the link opener set on the context. Both paths end in the same launcher; the command first
 * checks the address and its scheme and returns failures to the page.
 */
#include "platform/desktop/url_opener.h"

#include <gio/gio.h>

#include <cstdio>

#include "platform/webview/command_args.h"
#include "platform/webview/ipc.h"

namespace voram::platform {

Status launch_default_handler(const std::string& url) {
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) return success();
  // GLib may leave the error unset, hence the fallback text. The message is copied before
  // g_clear_error frees it.
  std::string message = error ? error->message : "no handler for this address";
  g_clear_error(&error);
  return Error{"failed to open " + url + ": " + message};
}

Status UrlOpener::initialise(FacilityContext& context) {
  auto script = page_script_source("opener.js");
  // Checked before anything is registered, so a failure leaves no command without its page script.
  if (script.empty()) return Error{"the page script opener.js is missing"};
  context.add_page_script(script);

  // Both callbacks below keep their own copy and so do not depend on this object's lifetime.
  auto launcher = launcher_;
  context.add_builtin("plugin:opener|open_url", [launcher](const BuiltinCall& call) {
    ArgSource source{"plugin:opener|open_url", call.args, false, call.app, &call.window};
    return call_with_args(
        source,
        [&launcher](const std::string& url, const std::optional<std::string>& with) -> Result<nlohmann::json> {
          // Refused outright, so that the page does not believe its chosen program was used.
          if (with) return Error{"opening with a chosen program is not supported here"};
          // A malformed address (a bad % escape, say) is refused as such, not for a scheme it may have.
          if (!g_uri_is_valid(url.c_str(), G_URI_FLAGS_NONE, nullptr)) return Error{"not a valid address: " + url};
          if (!is_openable_url(url)) return Error{"only http, https, mailto and tel addresses can be opened"};
          auto opened = launcher(url);
          if (!opened) return Error{opened.error()};
          return nlohmann::json(nullptr);
        },
        [](std::string text) -> Result<nlohmann::json> { return Error{std::move(text)}; }, text("url"),
        optional_text("with"));
  });

  // This callback returns nothing, so a failure can only be reported on standard error.
  context.set_link_opener([launcher](const std::string& url) {
    auto opened = launcher(url);
    if (!opened) std::fprintf(stderr, "opener: %s\n", opened.error().c_str());
  });
  return success();
}

}  // namespace voram::platform
