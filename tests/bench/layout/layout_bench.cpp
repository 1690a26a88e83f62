// Benchmark of the layout store: `layout_set` on a 64-panel tree and the flush of 100 dirty
// identities to real files. Not a test: prints medians, asserts nothing.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "layout/layout_records.h"
#include "layout/layout_store.h"
#include "platform/webview/app_handle.h"

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// Events sent through the app handle end here, so delivery to windows adds nothing to the timings.
class DiscardingSink : public voram::platform::EventSink {
 public:
  void emit_all(const std::string&, const voram::platform::EventPayload&) override {}
};

// The fixed part has 24 characters and the padded number 12, so with the terminator 37 of the 40
// bytes are used.
std::string id(int n) {
  char text[40];
  std::snprintf(text, sizeof text, "3f2b8c1e-7a4d-4e9b-9c2f-%012d", n);
  return text;
}

// A balanced docking tree: splits down to 64 leaves, one panel in each.
json node(int first, int count, int& next_id) {
  // The counter is shared by the whole recursion, which keeps ids distinct across tabs, leaves and
  // splits. Entity ids start at 1000, above the 191 ids that 64 tabs, 64 leaves and 63 splits use
  // up.
  if (count == 1) {
    json tab{{"id", id(next_id++)}, {"section", "messages"}, {"entityId", id(1000 + first)}};
    return {{"kind", "leaf"}, {"id", id(next_id++)}, {"tabs", json::array({tab})}, {"active", 0}};
  }
  // The right side gets the remainder, so an odd count loses no panel: 3 splits into 1 and 2. From
  // 64 down, the splits of 64, 32, 16, 8 and 4 are rows and those of 2 are columns.
  const int half = count / 2;
  return {{"kind", "split"},
          {"id", id(next_id++)},
          {"dir", count % 4 == 0 ? "row" : "col"},
          {"children", json::array({node(first, half, next_id), node(first + half, count - half, next_id)})},
          {"sizes", json::array({0.5, 0.5})}};
}

json panel_tree() {
  int next_id = 0;
  return {{"root", node(0, 64, next_id)}, {"focused", id(1)}, {"floating", json::array()}};
}

// Takes a copy so that sorting leaves the caller's order alone, and needs at least one sample.
// With an even number it returns the upper of the two middle values: index 5 of 10.
double median(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return samples[samples.size() / 2];
}

}  // namespace

int main() {
  using namespace voram::layout;
  // mkdtemp writes the final name over the X characters, so this must be a writable array and not
  // a pointer to a literal.
  char folder_template[] = "/tmp/voram-layout-bench-XXXXXX";
  const std::filesystem::path scratch = ::mkdtemp(folder_template);
  voram::platform::AppHandle app(std::make_shared<voram::platform::AppCore>(std::make_shared<DiscardingSink>()));

  const json tree = panel_tree();
  const json argument{{"kind", "tree"}, {"value", tree}, {"baseRevision", 0}};
  std::printf("64-panel tree: %zu bytes of JSON\n", tree.dump().size());

  {
    LayoutStore store(scratch / "set");
    std::vector<double> set_us, read_and_set_us;
    json mutation_argument = argument;
    for (std::uint64_t revision = 0; revision < 20000; ++revision) {
      // Each pass sets the tree twice, so the base revisions run on without a gap: pass 3 sends 6
      // here and 7 in the prepared mutation below.
      mutation_argument["baseRevision"] = revision * 2;
      auto start = Clock::now();
      auto mutation = read_layout_mutation(mutation_argument);
      auto read = Clock::now();
      auto result = layout_set(app, store, "user", std::move(mutation.value()));
      auto done = Clock::now();
      read_and_set_us.push_back(std::chrono::duration<double, std::micro>(done - start).count());
      // The same change again, timed without the argument's copy into the mutation.
      LayoutMutation prepared{LayoutMutation::Tree{tree, revision * 2 + 1}};
      start = Clock::now();
      layout_set(app, store, "user", std::move(prepared));
      set_us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
      (void)read;
      (void)result;
    }
    // Both medians come from 20000 samples each; the count is doubled because each pass calls
    // layout_set twice.
    std::printf("layout_set, 64-panel tree: median %.2f us (with reading the argument: %.2f us), %zu calls\n",
                median(set_us), median(read_and_set_us), set_us.size() * 2);
  }

  {
    LayoutStore store(scratch / "flush");
    std::vector<double> flush_ms;
    for (int round = 0; round < 10; ++round) {
      // Setting all 100 identities again before each flush gives every round the same amount to
      // write, and it stays outside the timed span.
      for (int identity = 0; identity < 100; ++identity) {
        store.set("user-" + std::to_string(identity), {LayoutMutation::Tree{tree, static_cast<std::uint64_t>(round)}});
      }
      auto start = Clock::now();
      store.flush();
      flush_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::printf(
        "flush of 100 dirty identities (64-panel trees, atomic writes with fsync): median %.1f ms, "
        "fastest %.1f ms, slowest %.1f ms over %zu rounds\n",
        median(flush_ms), *std::min_element(flush_ms.begin(), flush_ms.end()),
        *std::max_element(flush_ms.begin(), flush_ms.end()), flush_ms.size());
  }

  // Both stores went out of scope with their blocks, so neither is still using the folder when it
  // is deleted.
  std::filesystem::remove_all(scratch);
  return 0;
}
