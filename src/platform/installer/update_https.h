#pragma once
// HTTPS transfers of the update framework: https only, redirects included, certificates checked.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace voram::platform {

struct HttpsOptions {
  // At most this many bytes are accepted; a longer body fails the transfer.
  std::uint64_t max_bytes = 0;
  // Empty: the system's certificate authorities. Only test builds ever set another bundle.
  std::string ca_file;
};

// Streams the body of `url` to `sink`; a failing sink ends the transfer with its error.
Status https_get(const std::string& url, const HttpsOptions& options,
                 const std::function<Status(std::string_view)>& sink);

// The whole body of `url`.
Result<std::string> https_get_text(const std::string& url, const HttpsOptions& options);

}  // namespace voram::platform
