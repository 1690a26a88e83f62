#pragma once
// The web origin a ceremony runs for, and the rule that binds it to the relying party.
#include <string>
#include <string_view>

#include "platform/result.h"

namespace voram::platform::webauthn {

struct Origin {
  std::string scheme;  // lower case
  std::string host;    // lower case, never empty
  int port = -1;       // -1 when the URL names none

  // "scheme://host[:port]", without a trailing slash and without the scheme's default port.
  std::string serialise() const;
};

// Parses an absolute URL and keeps its origin. The error is the reason alone, for example
// "relative URL without a base" or "empty host".
Result<Origin> parse_origin(std::string_view url);

// Credentials are bound to the RP id, so only a secure origin on that domain may use them: the
// scheme must be https and the host must be the RP id or a subdomain of it. An RP id other than
// the host itself must not be a public suffix (checked against the system's public suffix list).
Status check_rp_origin(const Origin& origin, std::string_view rp_id);

}  // namespace voram::platform::webauthn
