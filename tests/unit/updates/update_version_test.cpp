/*
 * Checks the parsing and ordering of release versions and the mapping from processor names to feed
 * platforms, using tables of plain values with no feed or install root.
 */
#include <gtest/gtest.h>

#include "platform/installer/update_release.h"
#include "platform/installer/update_version.h"

using voram::platform::ReleaseVersion;

TEST(ReleaseVersion, OrdersBySemanticVersionPrecedence) {
  // Each is below the next.
  const char* ascending[] = {"0.1.0-alpha",  "0.1.0-alpha.1", "0.1.0-alpha.beta", "0.1.0-beta", "0.1.0-beta.2",
                             "0.1.0-beta.7", "0.1.0-beta.10", "0.1.0-beta.10.1",  "0.1.0-rc.1", "0.1.0",
                             "0.1.1",        "0.9.12",        "0.10.0",           "1.0.0",      "10.0.0"};
  // Only neighbours are compared. The pair beta.7 and beta.10 shows that numeric parts compare as
  // numbers, since as text "10" would sort before "7".
  for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
    auto a = ReleaseVersion::parse(ascending[i]), b = ReleaseVersion::parse(ascending[i + 1]);
    // Stops before an empty result is dereferenced.
    ASSERT_TRUE(a && b) << ascending[i] << " / " << ascending[i + 1];
    EXPECT_LT(*a, *b) << ascending[i] << " < " << ascending[i + 1];
    EXPECT_GT(*b, *a);
  }
  // Build metadata after "+" has no part in the comparison.
  EXPECT_EQ(*ReleaseVersion::parse("1.2.3+build.5"), *ReleaseVersion::parse("1.2.3"));
}

TEST(ReleaseVersion, RefusesWhatIsNotASemanticVersion) {
  // The last entry is well formed, but its twenty-digit number exceeds 64 bits, so it is refused
  // rather than wrapped.
  for (const char* text : {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.2.3-", "1.2.3-beta..1", "1.2.3-beta.01",
                           "1.2.3-be ta", "v1.2.3", "1.2.3+", "../1.2.3", "1.2.3-beta/1", "99999999999999999999.0.0"})
    EXPECT_FALSE(ReleaseVersion::parse(text)) << text;
}

TEST(UpdatePlatform, FollowsTheBuildTargetsProcessor) {
  using voram::platform::update_platform_for;
  // Different spellings of one processor share a platform, and an unknown or empty name gives an
  // empty string.
  const std::pair<const char*, const char*> rows[] = {
      {"x86_64", "linux-x64"},
      {"AMD64", "linux-x64"},
      {"aarch64", "linux-arm64"},
      {"arm64", "linux-arm64"},
      {"i686", "linux-x86"},
      {"riscv64", ""},
      {"", ""},
  };
  for (const auto& [processor, platform] : rows) EXPECT_EQ(update_platform_for(processor), platform) << processor;
}
