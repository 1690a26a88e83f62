#pragma once
// The constants generated from config/ by tools/gen-app-context.mjs.
#include "platform/webview/app_context.h"

namespace voram::config {

// Everything but the embedded files, which the caller supplies.
platform::AppContext configured_context();
// The resolved access table of the built-in operations.
platform::AccessTable access_table();

}  // namespace voram::config
