#pragma once
// The URL opener: opens http, https, mailto and tel addresses in the desktop's default handler,
// for the pages' built-in open_url and for links that would leave the app origin. Its page
// script takes over clicks on links that open a new window, or any link clicked with Ctrl or
// Shift held.
#include <functional>
#include <string>

#include "platform/webview/app.h"

namespace voram::platform {

using UrlLauncher = std::function<Status(const std::string& url)>;

// g_app_info_launch_default_for_uri: the handler the desktop has for the address's scheme.
Status launch_default_handler(const std::string& url);

class UrlOpener : public Facility {
 public:
  explicit UrlOpener(UrlLauncher launcher = launch_default_handler) : launcher_(std::move(launcher)) {}
  std::string_view name() const override { return "opener"; }
  Status initialise(FacilityContext& context) override;

 private:
  UrlLauncher launcher_;
};

}  // namespace voram::platform
