/*
 * Checks the table of embedded files, using both a small fixture table with known contents and the
 * real one. Lookups must yield the recorded size or exact text, also when two threads ask at once.
 * The script and style hashes kept beside the files are compared with hashes that csp_hash
 * computes afresh from the source text, so a table that no longer matches its scripts fails here.
 */
#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <string>
#include <thread>

#include "platform/webview/embedded_assets.h"
#include "platform/webview/page_scripts.h"
#include "fixture_assets.h"

namespace voram::platform {
namespace {

std::string as_text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// Yields a Content-Security-Policy hash source, with the single quotes that the policy syntax
// requires. The 32 digest bytes encode to 44 base64 characters plus a NUL, which fits in 64; n
// leaves the NUL out.
std::string csp_hash(std::string_view bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
  unsigned char b64[64];
  int n = EVP_EncodeBlock(b64, digest, sizeof digest);
  return "'sha256-" + std::string(reinterpret_cast<char*>(b64), n) + "'";
}

TEST(EmbeddedAssets, TableIsSortedBrotliWithExactLookup) {
  for (const EmbeddedAssets& assets : {fixture_assets(), embedded_assets()}) {
    ASSERT_FALSE(assets.files.empty());
    for (std::size_t i = 0; i < assets.files.size(); ++i) {
      const EmbeddedFile& f = assets.files[i];
      EXPECT_EQ(f.path.front(), '/');
      if (i > 0) {
        // Strictly less, so a duplicate path fails as well as a wrong order.
        EXPECT_LT(assets.files[i - 1].path, f.path);
      }
      auto bytes = assets.get(f.path);
      ASSERT_TRUE(bytes) << f.path;
      EXPECT_EQ(bytes->size(), f.original_size) << f.path;
    }
    EXPECT_TRUE(assets.get("/index.html"));
    // A path must match whole: without its leading slash, cut short or empty, it finds nothing.
    EXPECT_FALSE(assets.get("index.html"));
    EXPECT_FALSE(assets.get("/index.htm"));
    EXPECT_FALSE(assets.get(""));
  }
}

TEST(EmbeddedAssets, DecompressesTheFixtureFilesExactly) {
  const EmbeddedAssets assets = fixture_assets();
  EXPECT_EQ(as_text(*assets.get("/style.css")), "body { color: red; }\n");
  EXPECT_EQ(as_text(*assets.get("/notes and more.txt")), "spaced out\n");
  EXPECT_EQ(as_text(*assets.get("/docs/index.html")), "<!doctype html>\n<html lang=\"en\"><body>docs</body></html>\n");
}

TEST(EmbeddedAssets, ConcurrentLoadsGetIdenticalCompleteBytes) {
  const EmbeddedAssets assets = embedded_assets();
  // The largest file stands in for the main module.
  const EmbeddedFile* largest = &assets.files[0];
  for (const EmbeddedFile& f : assets.files)
    if (f.original_size > largest->original_size) largest = &f;
  // Each thread fills its own vector and both are joined before the comparison, so the vectors
  // need no lock.
  std::vector<std::uint8_t> a, b;
  std::thread first([&] { a = *assets.get(largest->path); });
  std::thread second([&] { b = *assets.get(largest->path); });
  first.join();
  second.join();
  EXPECT_EQ(a.size(), largest->original_size);
  EXPECT_EQ(a, b);
}

TEST(EmbeddedAssets, HashesAreThoseOfTheInjectedScriptsAndInlineContent) {
  const EmbeddedAssets assets = fixture_assets();
  const auto scripts = fixture_page_scripts();
  ASSERT_EQ(scripts.size(), 2u);
  EXPECT_EQ(scripts[0].name, "one.js");
  EXPECT_EQ(scripts[0].source, "window.one = 1;\n");
  // The bytes are a two-byte UTF-8 character, two question marks, an equals sign and two
  // backslashes. Writing ?\? keeps the sequence from being read as a trigraph.
  EXPECT_EQ(scripts[1].source, "window.two = \"\xc3\xa9?\?=\\\\\" + '\\n';\n");
  ASSERT_EQ(assets.global_hashes.size(), 2u);
  EXPECT_EQ(assets.global_hashes[0], csp_hash(scripts[0].source));
  EXPECT_EQ(assets.global_hashes[1], csp_hash(scripts[1].source));

  // Global hashes first, then the page's own inline script; styles apart.
  EXPECT_EQ(assets.csp_hashes("/inline.html"),
            (std::vector<std::string>{csp_hash(scripts[0].source), csp_hash(scripts[1].source),
                                      csp_hash("window.answer = 42;")}));
  EXPECT_EQ(assets.csp_style_hashes("/inline.html"), std::vector<std::string>{csp_hash("body { margin: 0; }")});
  // A page without inline scripts and an unknown path both still get the two global hashes.
  EXPECT_EQ(assets.csp_hashes("/index.html").size(), 2u);
  EXPECT_EQ(assets.csp_hashes("/nowhere").size(), 2u);
  EXPECT_TRUE(assets.csp_style_hashes("/index.html").empty());
}

TEST(EmbeddedAssets, RealTableListsTheHashOfEveryPageScript) {
  const EmbeddedAssets assets = embedded_assets();
  const auto scripts = page_scripts();
  // Sizes must agree first, since the loop indexes both lists with the same i.
  ASSERT_EQ(assets.global_hashes.size(), scripts.size());
  for (std::size_t i = 0; i < scripts.size(); ++i) EXPECT_EQ(assets.global_hashes[i], csp_hash(scripts[i].source));
  ASSERT_EQ(assets.page_hashes.size(), 1u);
  EXPECT_EQ(assets.page_hashes[0].page, "/index.html");
  EXPECT_TRUE(assets.page_hashes[0].hashes.empty());
  EXPECT_TRUE(assets.page_hashes[0].style_hashes.empty());
}

}  // namespace
}  // namespace voram::platform
