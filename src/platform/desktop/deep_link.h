#pragma once
// Deep links of the configured schemes. The facility reads this launch's own arguments when the
// application is built; later launches reach it through the single-instance hand-over. An
// accepted link becomes the current URL list and is announced as "deep-link://new-url" with a
// JSON array holding its text.
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/webview/app.h"

namespace voram::platform {

inline constexpr std::string_view kDeepLinkNewUrlEvent = "deep-link://new-url";

struct ParsedUrl {
  std::string text;    // the parser's normalised form
  std::string scheme;  // lower case
};

// An absolute URL in valid UTF-8, or nothing.
std::optional<ParsedUrl> parse_url(std::string_view text);

// The facility's state, managed by type so that the second-instance callback can reach it.
class DeepLinks {
 public:
  explicit DeepLinks(std::vector<std::string> schemes) : schemes_(std::move(schemes)) {}

  // Accepts `args` (the program path first) when exactly one further argument follows and it is
  // a URL of a configured scheme: it becomes the current list and is announced. Anything else
  // is ignored.
  void handle_args(const AppHandle& app, const std::vector<std::string>& args);
  // The list of the last accepted link; nothing before the first.
  std::optional<std::vector<std::string>> current() const;

 private:
  std::vector<std::string> schemes_;
  mutable std::mutex mutex_;
  std::optional<std::vector<std::string>> current_;
};

class DeepLink : public Facility {
 public:
  std::string_view name() const override { return "deep-link"; }
  Status initialise(FacilityContext& context) override;
};

}  // namespace voram::platform
