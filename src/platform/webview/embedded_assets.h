#pragma once
// The web application's files, Brotli-compressed into the executable's constant data at build
// time, with the content-security-policy hashes of the scripts our layer injects into pages.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace voram::platform {

struct EmbeddedFile {
  std::string_view path;     // "/" + path relative to the distribution folder
  const std::uint8_t* data;  // Brotli stream
  std::size_t size;
  std::size_t original_size = 0;  // decompressed size; a hint only, 0 when unknown
};

// The hashes of one HTML page's own inline scripts and inline styles.
struct PageHashes {
  std::string_view page;
  std::span<const std::string_view> hashes;  // scripts
  std::span<const std::string_view> style_hashes;
};

struct EmbeddedAssets {
  std::span<const EmbeddedFile> files;              // sorted by path
  std::span<const std::string_view> global_hashes;  // "'sha256-…'" of every injected script
  std::span<const PageHashes> page_hashes;

  // The decompressed bytes, decompressed anew on every call; nullopt when the path is absent.
  std::optional<std::vector<std::uint8_t>> get(std::string_view path) const;
  // The global hashes followed by the page's own script hashes.
  std::vector<std::string> csp_hashes(std::string_view page) const;
  // The page's own style hashes (there are no global ones).
  std::vector<std::string> csp_style_hashes(std::string_view page) const;
};

// The table generated from dist/ by the build: constant data, so this costs nothing.
EmbeddedAssets embedded_assets();

}  // namespace voram::platform
