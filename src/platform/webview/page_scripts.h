#pragma once
// The scripts our layer injects into every page, as the exact bytes whose hashes the embedded
// table lists (src/platform/webview/page-scripts/, compiled in by the build).
#include <span>
#include <string_view>

namespace voram::platform {

struct PageScript {
  std::string_view name;    // file name relative to src/platform/webview/page-scripts/
  std::string_view source;  // exact bytes; their SHA-256 is one of the global hashes
};

// In file-name order.
std::span<const PageScript> page_scripts();

}  // namespace voram::platform
