// Release versions: the order of the versions the reader accepts is a total order (reflexive,
// antisymmetric, transitive), so that "newer" means the same in every check.
#include <optional>
#include <vector>

#include "fuzz_check.h"
#include "platform/installer/update_version.h"

using namespace voram;
using platform::ReleaseVersion;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Up to three versions, one per line.
  std::vector<ReleaseVersion> versions;
  std::string_view text = fuzz::text_of(data, size);
  for (int i = 0; i < 3; ++i) {
    const auto end = text.find('\n');
    if (auto v = ReleaseVersion::parse(text.substr(0, end))) versions.push_back(*v);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  for (const auto& a : versions) {
    fuzz::check(a == a, "a version equals itself");
    for (const auto& b : versions) {
      fuzz::check((a < b) == (b > a) && (a == b) == (b == a), "the order is antisymmetric");
      for (const auto& c : versions)
        if (a <= b && b <= c) fuzz::check(a <= c, "the order is transitive");
    }
  }
  return 0;
}
