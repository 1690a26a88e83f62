/*
 * Turns a request path into an embedded file, its content type and, for HTML, a policy made for
 * that one response. serve_app_request normalises the path into a table key, tries a few candidate
 * keys in the asset table and judges the type from the key that matched. For pages it then swaps
 * the placeholders for nonces and merges these with the table's hashes into the policy text. The
 * helpers keep no state between calls.
 */
#include "platform/webview/app_protocol.h"

#include <algorithm>
#include <array>

#include <glib.h>
#include <openssl/rand.h>

#include "platform/hex.h"

namespace voram::platform {

namespace {

constexpr std::string_view kIndex = "/index.html";

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The request path as a table key: decoded, without a trailing "/", with a leading "/".
std::string table_key(std::string_view request_path) {
  // The cut comes before decoding, so an encoded "%3F" stays part of the file name instead of
  // starting a query.
  request_path = request_path.substr(0, request_path.find_first_of("?#"));
  std::string path = percent_decode(request_path);
  // One slash goes: "/docs/" becomes "/docs", and "/" becomes empty, which the next line maps to
  // the index page.
  if (!path.empty() && path.back() == '/') path.pop_back();
  if (path.empty()) return std::string(kIndex);
  if (path.front() != '/') path.insert(path.begin(), '/');
  return path;
}

std::string random_nonce() {
  std::array<unsigned char, 16> bytes{};
  // Without randomness a nonce would be guessable; an empty value admits nothing instead.
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) return {};
  return lower_hex(bytes);
}

// Replaces every occurrence of `placeholder` in `body` with its own fresh nonce and returns the
// nonce sources to add to the policy.
std::vector<std::string> fill_nonces(std::vector<std::uint8_t>& body, std::string_view placeholder) {
  std::vector<std::string> sources;
  // This view points into body, so body may be overwritten only after the last read from it; the
  // new text is therefore built in filled first.
  std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());
  if (text.find(placeholder) == std::string_view::npos) return sources;
  std::string filled;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find(placeholder, from)) != std::string_view::npos; from = at + placeholder.size()) {
    std::string nonce = random_nonce();
    filled.append(text.substr(from, at - from)).append(nonce);
    sources.push_back("'nonce-" + nonce + "'");
  }
  filled.append(text.substr(from));
  body.assign(filled.begin(), filled.end());
  return sources;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Compares whole words between single spaces, so a source that is merely part of a longer one does
// not count.
bool has_source(std::string_view directive, std::string_view source) {
  std::size_t from = 0;
  while (from < directive.size()) {
    std::size_t end = directive.find(' ', from);
    if (end == std::string_view::npos) end = directive.size();
    if (directive.substr(from, end - from) == source) return true;
    from = end + 1;
  }
  return false;
}

// Extends directive `name` of `directives` with `sources`, first making sure it holds 'self'.
void extend(std::vector<std::string>& directives, std::string_view name, const std::vector<std::string>& sources) {
  // With nothing to add, a missing directive is not created, so a policy that leaves this kind of
  // resource to default-src keeps doing so.
  if (sources.empty()) return;
  auto it = std::find_if(directives.begin(), directives.end(), [&](const std::string& d) {
    // The name must be followed by a space or the end of the text, or "script-src" would also
    // match "script-src-elem".
    return d.compare(0, name.size(), name) == 0 && (d.size() == name.size() || d[name.size()] == ' ');
  });
  if (it == directives.end()) it = directives.insert(directives.end(), std::string(name));
  if (!has_source(*it, "'self'")) it->append(" 'self'");
  for (const std::string& s : sources) it->append(" ").append(s);
}

// Splits the policy at ";", extends the two directives and joins the rest unchanged. For example,
// "default-src 'self';" with the script source 'nonce-ab' gives "default-src 'self'; script-src
// 'self' 'nonce-ab'".
std::string page_policy(std::string_view policy, std::vector<std::string> script_sources,
                        std::vector<std::string> style_sources) {
  std::vector<std::string> directives;
  std::size_t from = 0;
  // The bound is inclusive: after a final ";" from equals the size, which substr still accepts,
  // and the empty piece is dropped.
  while (from <= policy.size()) {
    std::size_t end = policy.find(';', from);
    if (end == std::string_view::npos) end = policy.size();
    std::string_view d = trim(policy.substr(from, end - from));
    if (!d.empty()) directives.emplace_back(d);
    from = end + 1;
  }
  extend(directives, "script-src", script_sources);
  extend(directives, "style-src", style_sources);
  std::string out;
  for (const std::string& d : directives) {
    if (!out.empty()) out += "; ";
    out += d;
  }
  return out;
}

}  // namespace

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must lie inside the text: "%41" gives "A", while a final "%4" is copied as it
    // is. Output is not decoded again, so "%2541" gives "%41".
    if (text[i] == '%' && i + 2 < text.size() && g_ascii_xdigit_value(text[i + 1]) >= 0 &&
        g_ascii_xdigit_value(text[i + 2]) >= 0) {
      out += static_cast<char>(g_ascii_xdigit_value(text[i + 1]) * 16 + g_ascii_xdigit_value(text[i + 2]));
      i += 2;
    } else {
      out += text[i];  // a "%" not followed by two hex digits stands for itself
    }
  }
  return out;
}

std::string content_type_for(std::string_view path, std::span<const std::uint8_t> body) {
  static constexpr std::pair<std::string_view, std::string_view> kByExtension[] = {
      {".html", "text/html"},        {".htm", "text/html"},         {".js", "text/javascript"},
      {".mjs", "text/javascript"},   {".css", "text/css"},          {".svg", "image/svg+xml"},
      {".png", "image/png"},         {".mp3", "audio/mpeg"},        {".woff2", "font/woff2"},
      {".woff", "font/woff"},        {".json", "application/json"}, {".ico", "image/x-icon"},
      {".jpg", "image/jpeg"},        {".jpeg", "image/jpeg"},       {".webp", "image/webp"},
      {".wasm", "application/wasm"}, {".txt", "text/plain"},        {".map", "application/json"},
  };
  // A known extension decides without a look at the body. The match is case-sensitive, so
  // "LOGO.PNG" goes on to the byte checks below.
  for (const auto& [extension, type] : kByExtension)
    if (ends_with(path, extension)) return std::string(type);

  std::string_view head(reinterpret_cast<const char*>(body.data()), std::min<std::size_t>(body.size(), 512));
  auto starts = [&](std::string_view magic) { return head.substr(0, magic.size()) == magic; };
  if (starts("\x89PNG\r\n\x1a\n")) return "image/png";
  if (starts("wOF2")) return "font/woff2";
  if (starts("wOFF")) return "font/woff";
  // An MPEG audio frame opens with eleven set bits: 0xff, then a byte whose top three bits are
  // set. The 0xff 0xd8 of a JPEG fails, since 0xd8 & 0xe0 is 0xc0.
  if (starts("ID3") || (head.size() >= 2 && static_cast<unsigned char>(head[0]) == 0xff &&
                        (static_cast<unsigned char>(head[1]) & 0xe0) == 0xe0))
    return "audio/mpeg";
  std::string lower;
  for (char c : trim(head.substr(0, 64))) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  if (lower.starts_with("<!doctype html") || lower.starts_with("<html")) return "text/html";
  if (lower.starts_with("<svg") || (lower.starts_with("<?xml") && head.find("<svg") != std::string_view::npos))
    return "image/svg+xml";
  return "application/octet-stream";
}

AppResponse serve_app_request(const EmbeddedAssets& assets, std::string_view policy, std::string_view request_path) {
  const std::string path = table_key(request_path);
  std::string key;
  std::optional<std::vector<std::uint8_t>> body;
  // The first hit wins: "/docs" tries "/docs", "/docs.html", "/docs/index.html" and last
  // "/index.html".
  for (std::string candidate : {path, path + ".html", path + "/index.html", std::string(kIndex)}) {
    if ((body = assets.get(candidate))) {
      key = std::move(candidate);
      break;
    }
  }
  if (!body) return {{}, "text/plain", std::nullopt};

  // Judged by the key that matched, so "/about" answered from "/about.html" counts as HTML. This
  // must precede the next line, which moves the body away.
  std::string content_type = content_type_for(key, *body);
  AppResponse response{std::move(*body), std::move(content_type), std::nullopt};
  if (response.content_type == "text/html") {
    std::vector<std::string> scripts = assets.csp_hashes(key);
    std::vector<std::string> styles = assets.csp_style_hashes(key);
    // Both passes rewrite response.body and add to the source lists, so the policy can be built
    // only after them.
    for (std::string& n : fill_nonces(response.body, kScriptNoncePlaceholder)) scripts.push_back(std::move(n));
    for (std::string& n : fill_nonces(response.body, kStyleNoncePlaceholder)) styles.push_back(std::move(n));
    response.content_security_policy = page_policy(policy, std::move(scripts), std::move(styles));
  }
  return response;
}

}  // namespace voram::platform
