// The app protocol's path handling: every request is answered from the embedded table, with a
// file of the table (pages get their nonces filled in) and a content type.
#include <set>
#include <vector>

#include "fuzz_check.h"
#include "platform/webview/app_protocol.h"

using namespace voram;

// The fixture table lives with the unit tests, which share it.
#include "platform/webview/fixture_assets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const platform::EmbeddedAssets assets = platform::fixture_assets();
  static const std::set<std::vector<std::uint8_t>> contents = [] {
    std::set<std::vector<std::uint8_t>> all;
    for (const auto& file : assets.files) all.insert(*assets.get(file.path));
    return all;
  }();
  const auto response = platform::serve_app_request(assets, "default-src 'self'", fuzz::text_of(data, size));
  fuzz::check(!response.content_type.empty(), "every answer has a content type");
  if (response.content_type == "text/html") {
    fuzz::check(response.content_security_policy.has_value(), "a page comes with its policy");
  } else {
    fuzz::check(contents.contains(response.body), "the answer is a file of the table");
  }
  return 0;
}
