#pragma once
// The application context, assembled from the constants the build generates from config/.
#include "platform/webview/app_context.h"

namespace voram {

// Called once on the context-creation thread; performs no input or output and cannot fail.
platform::AppContext build_app_context(platform::EmbeddedAssets assets);

}  // namespace voram
