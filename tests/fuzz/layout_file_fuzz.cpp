// The layout file reader: whatever it accepts, the writer writes back as a file that reads the same.
#include "fuzz_check.h"
#include "layout/layout_file.h"

using namespace voram;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto layout = layout::parse_layout_file(fuzz::text_of(data, size));
  if (!layout) return 0;
  const std::string text = layout::layout_file_text(*layout);
  auto again = layout::parse_layout_file(text);
  fuzz::check(again.has_value(), "a written layout file reads back");
  fuzz::check(again->tree.revision == layout->tree.revision && again->tree.value == layout->tree.value &&
                  again->panel_state.revision == layout->panel_state.revision &&
                  again->panel_state.value == layout->panel_state.value,
              "a written layout file reads back as the layout that was written");
  fuzz::check(layout::layout_file_text(*again) == text, "writing is stable");
  return 0;
}
