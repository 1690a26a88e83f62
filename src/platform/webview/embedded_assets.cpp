/*
 * Looks up files and policy hashes in constant tables and unpacks a file when it is asked for. The
 * tables are only viewed, while the results are fresh copies that belong to the caller.
 */
#include "platform/webview/embedded_assets.h"

#include <algorithm>

#include <brotli/decode.h>

namespace voram::platform {

namespace {

const PageHashes* find_page(std::span<const PageHashes> pages, std::string_view page) {
  auto it = std::find_if(pages.begin(), pages.end(), [&](const PageHashes& p) { return p.page == page; });
  return it == pages.end() ? nullptr : &*it;
}

std::optional<std::vector<std::uint8_t>> decompress(const EmbeddedFile& file) {
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (state == nullptr) return std::nullopt;
  // The size hint only sets the first buffer. The minimum of 1024 matters when the hint is 0,
  // because doubling an empty buffer would leave it empty.
  std::vector<std::uint8_t> out(std::max<std::size_t>(file.original_size, 1024));
  const std::uint8_t* next_in = file.data;
  std::size_t avail_in = file.size;
  std::size_t written = 0;
  BrotliDecoderResult result;
  do {
    // A file of 3000 bytes without a hint goes through buffers of 1024, 2048 and 4096 bytes.
    if (written == out.size()) out.resize(out.size() * 2);
    // Computed anew in each round, since resize may have moved the buffer. The decoder itself
    // advances next_in and avail_in.
    std::uint8_t* next_out = out.data() + written;
    std::size_t avail_out = out.size() - written;
    result = BrotliDecoderDecompressStream(state, &avail_in, &next_in, &avail_out, &next_out, nullptr);
    written = out.size() - avail_out;
  } while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT);
  BrotliDecoderDestroyInstance(state);
  // A stream that is cut short or corrupt is a broken build, never half a file.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || avail_in != 0) return std::nullopt;
  out.resize(written);
  return out;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> EmbeddedAssets::get(std::string_view path) const {
  // The binary search relies on the table's order by path. It stops at the first path not less
  // than the one wanted, hence the comparison that follows.
  auto it = std::lower_bound(files.begin(), files.end(), path,
                             [](const EmbeddedFile& f, std::string_view p) { return f.path < p; });
  if (it == files.end() || it->path != path) return std::nullopt;
  return decompress(*it);
}

std::vector<std::string> EmbeddedAssets::csp_hashes(std::string_view page) const {
  std::vector<std::string> out(global_hashes.begin(), global_hashes.end());
  if (const PageHashes* own = find_page(page_hashes, page))
    out.insert(out.end(), own->hashes.begin(), own->hashes.end());
  return out;
}

std::vector<std::string> EmbeddedAssets::csp_style_hashes(std::string_view page) const {
  const PageHashes* own = find_page(page_hashes, page);
  // An unknown page gives an empty list here, whereas csp_hashes still returns the global hashes.
  if (own == nullptr) return {};
  return {own->style_hashes.begin(), own->style_hashes.end()};
}

}  // namespace voram::platform
