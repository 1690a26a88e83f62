/*
 * Fetches a URL over HTTPS with libcurl and passes the body to a sink piece by piece as it
 * arrives. A call of https_get sets up its own handle and Transfer, blocks the calling thread
 * until the transfer ends, and turns a curl error, a refused chunk or a status other than 200 into
 * an error text. https_get_text is the same transfer with a string as the sink.
 */
#include "platform/installer/update_https.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace voram::platform {
namespace {

struct Transfer {
  const std::function<Status(std::string_view)>* sink;
  std::uint64_t max_bytes;
  std::uint64_t received = 0;
  std::string error;  // why the write callback stopped the transfer
};

// The count is checked before the sink runs, so the sink never sees the chunk that crosses the
// limit: with a limit of 100 and 60 bytes received, a chunk of 50 makes 110 and is dropped.
// Returning 0 for a non-empty chunk makes curl stop with CURLE_WRITE_ERROR.
size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  t->received += n;
  if (t->received > t->max_bytes) {
    t->error = "it is larger than " + std::to_string(t->max_bytes) + " bytes";
    return 0;
  }
  if (auto status = (*t->sink)(std::string_view(data, n)); !status) {
    t->error = status.error();
    return 0;
  }
  return n;
}

void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

Status https_get(const std::string& url, const HttpsOptions& options,
                 const std::function<Status(std::string_view)>& sink) {
  init_curl_once();
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return Error{"fetching " + url + " failed: libcurl could not start a transfer"};
  Transfer transfer{&sink, options.max_bytes};
  char error_buffer[CURL_ERROR_SIZE] = {};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  // Downloaded code must never come over anything but verified TLS, redirects included.
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!options.ca_file.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, options.ca_file.c_str());
  // Refuses early when the server announces the length; otherwise on_body enforces the limit. Zero
  // means no limit to curl, but on_body still refuses the first byte.
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.max_bytes));
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
  // A stalled server must not keep an update-check thread forever.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error_buffer);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(c, CURLOPT_USERAGENT, "voram-updater");

  CURLcode rc = curl_easy_perform(c);
  if (rc == CURLE_WRITE_ERROR && !transfer.error.empty())
    return Error{"fetching " + url + " failed: " + transfer.error};
  if (rc == CURLE_FILESIZE_EXCEEDED)
    return Error{"fetching " + url + " failed: it is larger than " + std::to_string(options.max_bytes) + " bytes"};
  if (rc != CURLE_OK)
    return Error{"fetching " + url +
                 " failed: " + (error_buffer[0] ? std::string(error_buffer) : curl_easy_strerror(rc))};
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  // FAILONERROR covers 400 and above; this catches the rest, such as 204. The sink may already
  // hold body bytes by now, so a caller must discard them on error.
  if (status != 200) return Error{"fetching " + url + " failed: the server answered HTTP " + std::to_string(status)};
  return success();
}

Result<std::string> https_get_text(const std::string& url, const HttpsOptions& options) {
  std::string body;
  auto status = https_get(url, options, [&](std::string_view chunk) -> Status {
    body.append(chunk);
    return success();
  });
  if (!status) return Error{status.error()};
  return body;
}

}  // namespace voram::platform
