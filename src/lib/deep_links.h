#pragma once
// How deep links reach the web application: a second launch's arguments go to the deep-link
// facility, whose announcements are forwarded to every window as "deep-link".
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/webview/app_handle.h"

namespace voram {

// The single-instance facility's callback, once per hand-over: the arguments go to the deep-link
// facility, then the window "main" is asked to take the focus. The working directory is unused.
void focus_main_on_second_instance(const platform::AppHandle& app, std::vector<std::string> args, std::string cwd);

// Listener of "deep-link://new-url": sends "deep-link" with the URL texts to all windows. A
// payload that is not an array of URLs is dropped.
void forward_deep_links(const platform::AppHandle& app, const nlohmann::json& payload);

}  // namespace voram
