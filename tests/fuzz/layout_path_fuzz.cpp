// The layout file path of an identity: whatever the identity, the path stays inside its folder.
#include "fuzz_check.h"
#include "layout/layout_file.h"

using namespace voram;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path folder = "/data/com.voram.desktop/layout";
  const std::string identity(fuzz::text_of(data, size));
  auto path = layout::layout_file_path(Result<std::filesystem::path>(folder), identity);
  if (!path) return 0;
  fuzz::check(path.value().lexically_normal().parent_path() == folder, "the path stays in the layout folder");
  fuzz::check(path.value().filename() == identity + ".json", "the file is named after the identity");
  return 0;
}
