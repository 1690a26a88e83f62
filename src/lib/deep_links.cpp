/*
 * Passes a second launch's arguments to the deep-link facility, and relays the URLs that facility
 * announces to the web application after parsing each one.
 */
#include "lib/deep_links.h"

#include <cstdio>

#include "platform/desktop/deep_link.h"

namespace voram {

void focus_main_on_second_instance(const platform::AppHandle& app, std::vector<std::string> args, std::string) {
  if (auto links = app.state<platform::DeepLinks>()) links->handle_args(app, args);
  // A hidden or minimised main window is only asked; a refusal changes nothing.
  if (auto main = app.window("main")) (void)main->set_focus();
}

void forward_deep_links(const platform::AppHandle& app, const nlohmann::json& payload) {
  if (!payload.is_array()) return;
  nlohmann::json urls = nlohmann::json::array();
  for (const auto& item : payload) {
    auto url = item.is_string() ? platform::parse_url(item.get_ref<const std::string&>()) : std::nullopt;
    // One bad item drops the whole payload: a valid URL followed by the number 5 sends nothing. An
    // empty array is still sent, as [].
    if (!url) return;
    urls.push_back(url->text);
  }
  if (auto sent = app.emit("deep-link", urls); !sent) {
    std::fprintf(stderr, "failed to forward deep link to webview: %s\n", sent.error().c_str());
  }
}

}  // namespace voram
