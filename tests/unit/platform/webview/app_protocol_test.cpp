/*
 * Follows a request path through serve_app_request: which embedded file answers it, which content
 * type goes with the bytes and which content policy goes with a page. The first four tests use a
 * small table of fixture files, for the most part under the short policy kPolicy. The last two
 * serve the embedded application page under the configured policy. Two helpers make the answers
 * comparable: text turns a body into a string, and directive cuts one directive out of a policy.
 */
#include <gtest/gtest.h>

#include <regex>

#include "fixture_assets.h"
#include "lib/app_context.h"
#include "platform/webview/app_protocol.h"

namespace voram::platform {
namespace {

// Pages come back with hashes added behind the script-src sources, while default-src and
// connect-src keep their text and place; that is why it has directives on both sides of
// script-src.
constexpr std::string_view kPolicy =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; connect-src 'self' ipc:";

std::string text(const AppResponse& r) { return {r.body.begin(), r.body.end()}; }

// Returns the directive together with its name, or an empty string when the policy has none of
// that name. For kPolicy and "style-src" the third piece matches and "style-src 'self'
// 'unsafe-inline'" comes back.
std::string directive(const std::string& policy, const std::string& name) {
  for (std::size_t from = 0; from < policy.size();) {
    std::size_t end = policy.find("; ", from);
    // The last directive has no separator behind it, so it runs to the end of the text; from then
    // lands past the end and the loop stops.
    if (end == std::string::npos) end = policy.size();
    std::string d = policy.substr(from, end - from);
    // The space after the name keeps "script-src" from matching a longer name such as
    // "script-src-elem".
    if (d.rfind(name + " ", 0) == 0) return d;
    from = end + 2;
  }
  return {};
}

TEST(AppProtocol, LooksUpThePathThenHtmlThenIndexThenTheApplicationPage) {
  const EmbeddedAssets assets = fixture_assets();
  const std::string index = text(serve_app_request(assets, kPolicy, "/index.html"));
  const std::string about = text(serve_app_request(assets, kPolicy, "/about.html"));
  const std::string docs = text(serve_app_request(assets, kPolicy, "/docs/index.html"));
  // The expected bodies come from the function under test, so one of them has to be tied to known
  // content; otherwise the rows below could agree on a wrong page.
  ASSERT_NE(index.find("fixture"), std::string::npos);
  // A folder name of 1,048,576 letters in front of a real file name: the whole path has to match,
  // so this ends at the index page and not at the stylesheet.
  const std::string long_path = "/" + std::string(1 << 20, 'a') + "/style.css";
  struct Case {
    std::string_view path;
    std::string expected;
  };
  // A query and a fragment do not take part in the lookup. Percent codes are decoded, so
  // "/%61bout" is "/about", while a broken code such as "%2" or "%zz" makes the path match no file
  // and the index page answers.
  const Case cases[] = {
      {"/", index},
      {"", index},
      {"/index", index},
      {"/about", about},
      {"/about/", about},
      {"about", about},
      {"/docs", docs},
      {"/docs/", docs},
      {"/nowhere/at/all.js", index},
      {"/style.css", "body { color: red; }\n"},
      {"/style.css?v=3#top", "body { color: red; }\n"},
      {"/notes%20and%20more.txt", "spaced out\n"},
      {"/%61bout", about},
      {"/about%", index},
      {"/about%2", index},
      {"/%zzabout", index},
      // Nothing but the table is ever served: no folders to climb, no cut at a zero byte.
      {"/../style.css", index},
      {"/%2e%2e/%2e%2e/etc/passwd", index},
      {"/style.css%00", index},
      {"/style.css%00.png", index},
      {long_path, index},
  };
  for (const Case& c : cases) EXPECT_EQ(text(serve_app_request(assets, kPolicy, c.path)), c.expected) << c.path;
}

TEST(AppProtocol, ContentTypeByExtensionOrContent) {
  const EmbeddedAssets assets = fixture_assets();
  // "/img/sprite" has no extension, so its type can only come from the bytes.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"/", "text/html"},           {"/about", "text/html"},
      {"/style.css", "text/css"},   {"/app.js", "text/javascript"},
      {"/img/sprite", "image/png"}, {"/notes%20and%20more.txt", "text/plain"},
  };
  for (const auto& [path, type] : cases) EXPECT_EQ(serve_app_request(assets, kPolicy, path).content_type, type) << path;

  const std::pair<std::string_view, std::string_view> sniffed[] = {
      {"wOF2\x00\x01", "font/woff2"},
      {"ID3\x04", "audio/mpeg"},
      {"  <!DOCTYPE html><html>", "text/html"},
      {"<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\"/>", "image/svg+xml"},
      {"\x01\x02\x03", "application/octet-stream"},
  };
  for (const auto& [head, type] : sniffed) {
    std::vector<std::uint8_t> body(head.begin(), head.end());
    // With no extension in the path the bytes decide. HTML is recognised behind leading spaces,
    // and bytes that fit no known form give application/octet-stream.
    EXPECT_EQ(content_type_for("/noext", body), type);
  }
}

TEST(AppProtocol, PolicyOnlyOnPagesWithGlobalThenPageHashes) {
  const EmbeddedAssets assets = fixture_assets();
  const std::string globals = std::string(assets.global_hashes[0]) + " " + std::string(assets.global_hashes[1]);

  // "/nowhere" is among them because the fallback is served as a page too and must carry the same
  // policy.
  for (std::string_view path : {"/", "/about", "/docs/", "/nowhere"}) {
    AppResponse page = serve_app_request(assets, kPolicy, path);
    ASSERT_TRUE(page.content_security_policy) << path;
    EXPECT_EQ(*page.content_security_policy, "default-src 'self'; script-src 'self' " + globals +
                                                 "; style-src 'self' 'unsafe-inline'; connect-src 'self' ipc:")
        << path;
  }
  for (std::string_view path : {"/style.css", "/app.js", "/img/sprite", "/notes%20and%20more.txt"})
    EXPECT_FALSE(serve_app_request(assets, kPolicy, path).content_security_policy) << path;

  // script-src gains 'self' when it lacks it; a missing directive is added.
  AppResponse bare = serve_app_request(assets, "default-src 'none'; script-src https:", "/");
  // 'self' goes behind the sources already there, so https: stays first and the hashes come last.
  EXPECT_EQ(*bare.content_security_policy, "default-src 'none'; script-src https: 'self' " + globals);
  bare = serve_app_request(assets, "default-src 'none'", "/");
  EXPECT_EQ(*bare.content_security_policy, "default-src 'none'; script-src 'self' " + globals);
}

TEST(AppProtocol, InlineHashesAndFreshNoncePerPlaceholder) {
  const EmbeddedAssets assets = fixture_assets();
  const AppResponse first = serve_app_request(assets, kPolicy, "/inline.html");
  // The same page by its shorter name, asked for again so that the two answers can be compared.
  const AppResponse second = serve_app_request(assets, kPolicy, "/inline");
  const std::string body = text(first);
  EXPECT_EQ(body.find(kScriptNoncePlaceholder), std::string::npos);

  // A nonce is 32 lowercase hex digits; the group picks out the value without the attribute around
  // it.
  const std::regex nonce_attr("nonce=\"([0-9a-f]{32})\"");
  std::vector<std::string> nonces;
  for (auto it = std::sregex_iterator(body.begin(), body.end(), nonce_attr); it != std::sregex_iterator(); ++it)
    nonces.push_back((*it)[1]);
  // The page has two placeholders, and each gets a value of its own.
  ASSERT_EQ(nonces.size(), 2u);
  EXPECT_NE(nonces[0], nonces[1]);
  // Both answers come from one file, so bodies that differ show that the nonces are drawn anew for
  // each request.
  EXPECT_NE(text(second), body);

  // Expected order: 'self', the hashes csp_hashes lists for the page, then the nonces as they
  // stand in the body.
  std::string expected_script = "script-src 'self'";
  for (const std::string& h : assets.csp_hashes("/inline.html")) expected_script += " " + h;
  expected_script += " 'nonce-" + nonces[0] + "' 'nonce-" + nonces[1] + "'";
  EXPECT_EQ(directive(*first.content_security_policy, "script-src"), expected_script);
  EXPECT_EQ(directive(*first.content_security_policy, "style-src"),
            "style-src 'self' 'unsafe-inline' " + assets.csp_style_hashes("/inline.html")[0]);
}

TEST(AppProtocol, RealPageCarriesTheConfiguredPolicyWithOurHashes) {
  const AppContext context = build_app_context(embedded_assets());
  const std::string policy(context.content_security_policy);
  for (std::string_view path : {"/", "", "/index.html", "/index", "/some/route"}) {
    AppResponse page = serve_app_request(context.assets, context.content_security_policy, path);
    EXPECT_EQ(page.content_type, "text/html");
    EXPECT_NE(text(page).find("<title>VORAM</title>"), std::string::npos);
    ASSERT_TRUE(page.content_security_policy);
    // The embedded page adds no hashes of its own, so those shared by all pages are the whole
    // addition.
    std::string script_src = "script-src 'self'";
    for (std::string_view h : context.assets.global_hashes) script_src += " " + std::string(h);
    EXPECT_EQ(directive(*page.content_security_policy, "script-src"), script_src);
    EXPECT_EQ(directive(*page.content_security_policy, "style-src"), "style-src 'self' 'unsafe-inline'");
    // Everything but script-src is the configured text unchanged.
    EXPECT_EQ(std::regex_replace(*page.content_security_policy, std::regex("script-src [^;]*"), "script-src 'self'"),
              policy);
  }
  // Asks for each embedded file by its own path. A file of a kind that neither its extension nor
  // its content gives away would come out as application/octet-stream and fail here.
  for (const EmbeddedFile& f : context.assets.files) {
    AppResponse r = serve_app_request(context.assets, context.content_security_policy, f.path);
    EXPECT_EQ(r.content_security_policy.has_value(), f.path.ends_with(".html")) << f.path;
    EXPECT_NE(r.content_type, "application/octet-stream") << f.path;
  }
}

// The application page as built: each element in its place, in this order, and nothing inline.
TEST(AppProtocol, RealPageIsTheApplicationPageInOrder) {
  const AppContext context = build_app_context(embedded_assets());
  const std::string page = text(serve_app_request(context.assets, context.content_security_policy, "/"));
  // The eight-character groups leave part of an asset's name open, so a build that names its files
  // anew still matches. The first pattern is tied to the start of the page and the last to its
  // end.
  const char* in_order[] = {
      R"(^<!doctype html>\s*<html lang="en">\s*<head>)",
      R"(<meta charset="utf-8")",
      R"(<meta name="viewport" content="width=device-width, initial-scale=1")",
      R"(<meta name="theme-color" content="#000000")",
      R"(<link rel="icon" type="image/svg\+xml" href="/assets/logo-[A-Za-z0-9_-]{8}\.svg")",
      R"(<link rel="preload" href="/fonts/voramSans-Regular\.woff2" as="font" type="font/woff2" crossorigin="anonymous")",
      R"(<link rel="preload" href="/fonts/voramDisplay-Regular\.woff2" as="font" type="font/woff2" crossorigin="anonymous")",
      R"(<title>VORAM</title>)",
      R"(<script type="module" crossorigin src="/assets/index-[A-Za-z0-9_-]{8}\.js"></script>)",
      R"(<link rel="modulepreload" crossorigin href="/assets/solid-[A-Za-z0-9_-]{8}\.js">)",
      R"(<link rel="stylesheet" crossorigin href="/assets/index-[A-Za-z0-9_-]{8}\.css">)",
      R"(</head>\s*<body>\s*<noscript>You need to enable JavaScript to run this app\.</noscript>)",
      R"(<div id="root"></div>\s*</body>\s*</html>\s*$)",
  };
  std::string rest = page;
  for (const char* pattern : in_order) {
    std::smatch found;
    ASSERT_TRUE(std::regex_search(rest, found, std::regex(pattern))) << pattern << "\nin what follows:\n" << rest;
    // Searching on behind the last match is what turns the list into a check of order. The suffix
    // becomes a new string before rest is overwritten, which matters because found points into
    // rest.
    rest = found.suffix();
  }
  // Every referenced file is in the table, and the page has no inline script or style.
  const std::regex reference(R"((?:src|href)="(/[^"]+)\")");
  // Takes src and href values that begin with a slash, and looks up group 1, the path without its
  // quotes.
  for (std::sregex_iterator it(page.begin(), page.end(), reference), end; it != end; ++it) {
    EXPECT_TRUE(context.assets.get((*it)[1].str())) << (*it)[1];
  }
  EXPECT_EQ(page.find("<style"), std::string::npos);
  // The lookahead finds a script tag that has no src before its closing bracket, which is what an
  // inline script would be.
  EXPECT_FALSE(std::regex_search(page, std::regex(R"(<script(?![^>]*\bsrc=)[^>]*>)")));
}

}  // namespace
}  // namespace voram::platform
