#pragma once
// The table generated from tests/fixtures/app-protocol.
#include <span>

#include "platform/webview/embedded_assets.h"
#include "platform/webview/page_scripts.h"

namespace voram::platform {
EmbeddedAssets fixture_assets();
std::span<const PageScript> fixture_page_scripts();
}  // namespace voram::platform
