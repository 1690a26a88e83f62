#include "platform/webauthn/origin.h"

#include <glib.h>
#include <libpsl.h>

#include <algorithm>
#include <memory>

namespace voram::platform::webauthn {
namespace {

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return g_ascii_tolower(c); });
  return out;
}

bool is_domain_text(std::string_view host) {
  return std::all_of(host.begin(), host.end(),
                     [](unsigned char c) { return g_ascii_isalnum(c) || c == '-' || c == '.'; });
}

// The newest public suffix list on this computer: the distribution's file, or the one built into
// the library when that is older or missing. Loaded once, read-only from then on.
const psl_ctx_t* public_suffixes() {
  static const std::unique_ptr<psl_ctx_t, decltype(&psl_free)> latest(psl_latest(nullptr), psl_free);
  return latest ? latest.get() : psl_builtin();
}

// A registry's whole namespace ("com", "co.uk", "github.io") cannot be an RP id for a host below
// it: the passkey would be shared by every site under that suffix.
bool suffix_shared_by_sites(const std::string& host, const std::string& rp) {
  const psl_ctx_t* list = public_suffixes();
  if (list == nullptr) return false;
  if (psl_is_public_suffix2(list, rp.c_str(), PSL_TYPE_ANY)) return true;
  const char* host_suffix = psl_unregistrable_domain(list, host.c_str());
  return host_suffix != nullptr && std::string_view(host_suffix).ends_with("." + rp);
}

}  // namespace

std::string Origin::serialise() const {
  std::string out = scheme + "://" + host;
  const bool default_port = (scheme == "https" && port == 443) || (scheme == "http" && port == 80);
  if (port >= 0 && !default_port) out += ":" + std::to_string(port);
  return out;
}

Result<Origin> parse_origin(std::string_view url) {
  const std::string text(url);
  GError* raw_error = nullptr;
  std::unique_ptr<GUri, decltype(&g_uri_unref)> uri(g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, &raw_error),
                                                    g_uri_unref);
  if (!uri) {
    std::unique_ptr<GError, decltype(&g_error_free)> error(raw_error, g_error_free);
    if (g_uri_peek_scheme(text.c_str()) == nullptr) return Error{"relative URL without a base"};
    if (error->code == G_URI_ERROR_BAD_PORT) return Error{"invalid port number"};
    return Error{error->message};
  }
  const char* host = g_uri_get_host(uri.get());
  if (host == nullptr || *host == '\0') return Error{"empty host"};
  if (!is_domain_text(host)) return Error{"invalid domain character in host"};
  return Origin{ascii_lower(g_uri_get_scheme(uri.get())), ascii_lower(host), g_uri_get_port(uri.get())};
}

Status check_rp_origin(const Origin& origin, std::string_view rp_id) {
  if (origin.scheme != "https") return Error{"scheme " + origin.scheme + " is not https"};
  const std::string rp = ascii_lower(rp_id);
  const std::string& host = origin.host;
  const bool same = host == rp;
  // An IP address has no subdomains: "127.0.0.1" must not pass for one of "0.0.1".
  const bool subdomain = !rp.empty() && !g_hostname_is_ip_address(host.c_str()) && host.size() > rp.size() + 1 &&
                         host.ends_with(rp) && host[host.size() - rp.size() - 1] == '.';
  if (!same && !subdomain)
    return Error{"host " + host + " is not the RP id " + std::string(rp_id) + " or a subdomain of it"};
  if (!same && suffix_shared_by_sites(host, rp)) return Error{"RP id " + rp + " is a public suffix"};
  return success();
}

}  // namespace voram::platform::webauthn
