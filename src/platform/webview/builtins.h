#pragma once
// The built-in operations of the core modules that pages use: window, event and app. Facilities
// add their own (the URL opener's open_url).
#include <functional>
#include <map>
#include <string>

#include "platform/webview/app.h"

namespace voram::platform {

std::map<std::string, BuiltinHandler, std::less<>> core_builtins(App& app);

}  // namespace voram::platform
