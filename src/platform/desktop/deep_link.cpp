/*
 * Turns a launch argument into the current deep link and announces it. parse_url checks and
 * normalises the text, handle_args compares its scheme with the configured ones, stores the list
 * under the mutex and then emits it. initialise shares one state object between the application's
 * managed state and the get_current builtin, then feeds it this launch's own arguments.
 */
#include "platform/desktop/deep_link.h"

#include <glib.h>

#include <algorithm>

namespace voram::platform {

std::optional<ParsedUrl> parse_url(std::string_view text) {
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return std::nullopt;
  std::string owned(text);
  // g_uri_parse stops at the first zero byte, so without this check "a:b", a zero byte and more
  // text would be accepted as "a:b".
  if (owned.size() != std::char_traits<char>::length(owned.c_str())) return std::nullopt;  // a zero byte inside
  GUri* uri = g_uri_parse(owned.c_str(), G_URI_FLAGS_ENCODED, nullptr);
  if (!uri) return std::nullopt;
  gchar* normalised = g_uri_to_string(uri);
  ParsedUrl parsed{normalised, g_uri_get_scheme(uri)};
  g_free(normalised);
  g_uri_unref(uri);
  std::transform(parsed.scheme.begin(), parsed.scheme.end(), parsed.scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(g_ascii_tolower(c)); });
  return parsed;
}

void DeepLinks::handle_args(const AppHandle& app, const std::vector<std::string>& args) {
  if (schemes_.empty() || args.size() != 2) return;
  auto url = parse_url(args[1]);
  if (!url || std::find(schemes_.begin(), schemes_.end(), url->scheme) == schemes_.end()) return;
  std::vector<std::string> list{url->text};
  {
    // The lock covers only the assignment. emit runs after it is released, so a receiver that asks
    // for current() cannot deadlock.
    std::lock_guard lock(mutex_);
    current_ = list;
  }
  // Nobody to tell once the application has ended: the announcement is dropped.
  (void)app.emit(std::string(kDeepLinkNewUrlEvent), list);
}

std::optional<std::vector<std::string>> DeepLinks::current() const {
  std::lock_guard lock(mutex_);
  return current_;
}

Status DeepLink::initialise(FacilityContext& context) {
  const auto& configured = context.app_context().deep_link_schemes;
  auto links = std::make_shared<DeepLinks>(std::vector<std::string>(configured.begin(), configured.end()));
  AppHandle app = context.handle();
  app.manage(links);
  context.add_builtin("plugin:deep-link|get_current", [links](const BuiltinCall&) -> Result<nlohmann::json> {
    auto current = links->current();
    return current ? nlohmann::json(*current) : nlohmann::json(nullptr);
  });
  // Comes last, so that the state and the builtin already exist when a link is announced.
  links->handle_args(app, context.args());
  return success();
}

}  // namespace voram::platform
