/*
 * Parses release versions strictly and orders them. ReleaseVersion::parse cuts the text into build
 * metadata, pre-release and three core numbers, and rejects the whole text if one piece is
 * malformed. The comparison relies on what parse guarantees, above all that numeric identifiers
 * carry no leading zeros.
 */
#include "platform/installer/update_version.h"

#include <algorithm>
#include <charconv>
#include <tuple>

namespace voram::platform {
namespace {

bool is_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_identifier(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
  });
}

// A numeric part: digits without a leading zero, small enough for 64 bits.
std::optional<std::uint64_t> number(std::string_view s) {
  if (!is_digits(s) || (s.size() > 1 && s[0] == '0')) return std::nullopt;
  std::uint64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // from_chars reports a value beyond 64 bits as an error, so it is refused rather than wrapped.
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// Keeps empty parts, so "1..2" gives "1", "" and "2" and the callers' checks can reject the gap.
// The views point into the caller's text.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  for (;;) {
    auto at = s.find(sep);
    parts.push_back(s.substr(0, at));
    if (at == std::string_view::npos) return parts;
    s.remove_prefix(at + 1);
  }
}

}  // namespace

std::optional<ReleaseVersion> ReleaseVersion::parse(std::string_view text) {
  // Metadata goes first because it may contain hyphens: in "1.0.0+a-b" the hyphen must not start a
  // pre-release.
  if (auto plus = text.find('+'); plus != std::string_view::npos) {
    for (auto id : split(text.substr(plus + 1), '.'))
      if (!is_identifier(id)) return std::nullopt;
    text = text.substr(0, plus);
  }
  std::string_view pre;
  // Tells "1.0.0-" from "1.0.0": the former has a pre-release with one empty identifier and is
  // rejected.
  bool has_pre = false;
  if (auto dash = text.find('-'); dash != std::string_view::npos) {
    pre = text.substr(dash + 1);
    text = text.substr(0, dash);
    has_pre = true;
  }
  auto core = split(text, '.');
  if (core.size() != 3) return std::nullopt;
  auto major = number(core[0]), minor = number(core[1]), patch = number(core[2]);
  if (!major || !minor || !patch) return std::nullopt;

  ReleaseVersion v;
  v.major_ = *major;
  v.minor_ = *minor;
  v.patch_ = *patch;
  if (has_pre) {
    for (auto id : split(pre, '.')) {
      // "01" is refused as a number with a leading zero, while "0a" passes as alphanumeric.
      if (!is_identifier(id) || (is_digits(id) && !number(id))) return std::nullopt;
      v.pre_release_.emplace_back(id);
    }
  }
  return v;
}

std::strong_ordering ReleaseVersion::operator<=>(const ReleaseVersion& other) const {
  if (auto c = std::tie(major_, minor_, patch_) <=> std::tie(other.major_, other.minor_, other.patch_); c != 0)
    return c;
  // A pre-release comes before the release itself.
  if (pre_release_.empty() || other.pre_release_.empty()) return pre_release_.empty() <=> other.pre_release_.empty();
  for (std::size_t i = 0; i < std::min(pre_release_.size(), other.pre_release_.size()); ++i) {
    const auto& a = pre_release_[i];
    const auto& b = other.pre_release_[i];
    // Without leading zeros the longer number is the larger, so "7" sorts before "10" by length.
    // When only one side is numeric, comparing the flags in reverse puts that side first.
    bool an = is_digits(a), bn = is_digits(b);
    std::strong_ordering c = std::strong_ordering::equal;
    if (an && bn)
      c = a.size() != b.size() ? a.size() <=> b.size() : a <=> b;  // no leading zeros
    else if (an != bn)
      c = bn <=> an;  // numeric identifiers sort first
    else
      c = a <=> b;
    if (c != 0) return c;
  }
  // All shared identifiers are equal, so the shorter list comes first: "1.0.0-beta" before
  // "1.0.0-beta.1".
  return pre_release_.size() <=> other.pre_release_.size();
}

}  // namespace voram::platform
