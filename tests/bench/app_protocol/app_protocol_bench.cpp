// Serves the application's first-screen files through the app protocol many times and prints
// the time per request (median, 95th percentile), the compressed size of the first screen and that
// of every script and style sheet together (all chunks: sections, dialogs and the 3D ring).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "lib/app_context.h"
#include "platform/webview/app_protocol.h"

using namespace voram;

namespace {

// The page's own references: module script, module preloads and style sheets.
std::vector<std::string> first_screen(const std::string& page) {
  std::vector<std::string> paths{"/index.html"};
  const std::regex reference(
      R"re(<(?:script[^>]*\bsrc|link[^>]*rel="(?:modulepreload|stylesheet)"[^>]*\bhref)="(/[^"]+)")re");
  for (auto it = std::sregex_iterator(page.begin(), page.end(), reference); it != std::sregex_iterator(); ++it)
    paths.push_back((*it)[1]);
  return paths;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500;
  const platform::AppContext context = build_app_context(platform::embedded_assets());
  const auto page = context.assets.get("/index.html");
  if (!page) return 1;

  auto measure = [&](const platform::EmbeddedFile& file) {
    std::vector<double> ms;
    for (int i = 0; i < rounds; ++i) {
      auto start = std::chrono::steady_clock::now();
      platform::AppResponse r = platform::serve_app_request(context.assets, context.content_security_policy, file.path);
      ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
      if (r.body.size() != file.original_size) std::abort();
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%-40.*s %9zu bytes (%8zu stored)  median %.3f ms  p95 %.3f ms\n", static_cast<int>(file.path.size()),
                file.path.data(), file.original_size, file.size, ms[ms.size() / 2], ms[ms.size() * 95 / 100]);
  };

  std::size_t stored = 0, original = 0;
  for (const std::string& path : first_screen(std::string(page->begin(), page->end()))) {
    auto file = std::find_if(context.assets.files.begin(), context.assets.files.end(),
                             [&](const platform::EmbeddedFile& f) { return f.path == path; });
    if (file == context.assets.files.end()) continue;
    stored += file->size;
    original += file->original_size;
    measure(*file);
  }
  // The largest module stands in for the main module once the screens are in.
  const platform::EmbeddedFile* largest = nullptr;
  for (const platform::EmbeddedFile& f : context.assets.files)
    if (f.path.ends_with(".js") && (!largest || f.original_size > largest->original_size)) largest = &f;
  std::printf("largest module:\n");
  if (largest) measure(*largest);
  std::printf("first screen: %zu bytes, %zu Brotli-compressed (%.1f KB)\n", original, stored, stored / 1024.0);
  std::size_t chunks = 0, chunks_stored = 0, count = 0;
  for (const platform::EmbeddedFile& f : context.assets.files) {
    if (!f.path.ends_with(".js") && !f.path.ends_with(".css")) continue;
    chunks += f.original_size;
    chunks_stored += f.size;
    ++count;
  }
  std::printf("all chunks (%zu scripts and style sheets): %zu bytes, %zu Brotli-compressed (%.1f KB)\n", count, chunks,
              chunks_stored, chunks_stored / 1024.0);
  return 0;
}
