#pragma once
// Release versions of the update feed, ordered by semantic-version precedence:
// "0.1.0-beta.7" < "0.1.0-beta.10" < "0.1.0" < "0.1.1". Build metadata ("+...") is ignored.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace voram::platform {

class ReleaseVersion {
 public:
  // nullopt unless `text` is a well-formed semantic version.
  static std::optional<ReleaseVersion> parse(std::string_view text);

  std::strong_ordering operator<=>(const ReleaseVersion& other) const;
  bool operator==(const ReleaseVersion& other) const { return (*this <=> other) == 0; }

 private:
  std::uint64_t major_ = 0, minor_ = 0, patch_ = 0;
  std::vector<std::string> pre_release_;  // identifiers; empty for a release
};

}  // namespace voram::platform
