#pragma once
// How the app protocol answers a request: which embedded file, with which content type and, for
// pages, which content-security policy. Pure: the web-view backend only copies the result out.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/webview/embedded_assets.h"

namespace voram::platform {

struct AppResponse {
  std::vector<std::uint8_t> body;
  std::string content_type;
  std::optional<std::string> content_security_policy;  // set on HTML pages only
};

// Placeholders a page may carry; each occurrence becomes a fresh nonce listed in the policy.
inline constexpr std::string_view kScriptNoncePlaceholder = "__VORAM_SCRIPT_NONCE__";
inline constexpr std::string_view kStyleNoncePlaceholder = "__VORAM_STYLE_NONCE__";

// Answers `request_path` (the URI's path; a query or fragment is ignored) from `assets`. A path
// that names nothing gets the application page, so every request has an answer as long as the
// table holds "/index.html"; without it the body is empty and the type "text/plain".
AppResponse serve_app_request(const EmbeddedAssets& assets, std::string_view policy, std::string_view request_path);

// Exposed for tests and for the backend's logging.
std::string percent_decode(std::string_view text);
std::string content_type_for(std::string_view path, std::span<const std::uint8_t> body);

}  // namespace voram::platform
