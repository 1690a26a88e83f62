// Concurrent `layout_set` calls against the real flush thread and the flush at exit. Built and
// run under ThreadSanitizer as well.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "layout/layout_file.h"
#include "layout/layout_store.h"
#include "layout_test_support.h"

namespace voram::layout {
namespace {

using nlohmann::json;

TEST(LayoutStoreConcurrency, ChangesRaceTheFlushThreadWithoutLosingTheLastState) {
  testing::ScratchFolder scratch;
  auto sink = std::make_shared<testing::RecordingSink>();
  platform::AppHandle app(std::make_shared<platform::AppCore>(sink));
  auto store = std::make_shared<LayoutStore>(scratch.path());
  app.manage(store);
  // From here the flush thread works on the same store as the writers below, next to their own
  // calls to flush_layouts.
  spawn_layout_flush(app);

  constexpr int kWriters = 3;
  constexpr int kChanges = 400;
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&, w] {
      const std::string identity = "user-" + std::to_string(w);
      for (int i = 0; i < kChanges; ++i) {
        // Only this writer changes this identity's tree, so its revision equals i before each
        // change: 0 for the first, 399 for the last. A lost or doubled change would turn the
        // following ones into conflicts.
        layout_set(app, *store, identity, {LayoutMutation::Tree{{{"step", i}}, static_cast<std::uint64_t>(i)}});
        // Here the writers do meet in one identity, each under its own instance id. Panel changes
        // carry no base revision, so the order in which the threads arrive cannot refuse any.
        layout_set(app, *store, "shared", {LayoutMutation::PanelState{identity, i}});
        // The pauses stretch the run so that the flush thread gets a chance to work between
        // changes.
        if (i % 50 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (i % 100 == 0) flush_layouts(app);
      }
    });
  }
  for (auto& writer : writers) writer.join();
  // After the joins no change can follow, so this flush has to leave the last state on disk.
  ASSERT_TRUE(flush_layouts(app));

  // One event for each accepted change: 2 * 3 * 400 = 2400. A conflict would make the number
  // smaller.
  EXPECT_EQ(sink->events().size(), static_cast<std::size_t>(2 * kWriters * kChanges));
  for (int w = 0; w < kWriters; ++w) {
    const std::string identity = "user-" + std::to_string(w);
    auto stored = parse_layout_file(testing::read_file(scratch.path() / (identity + ".json")));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->tree.revision, static_cast<std::uint64_t>(kChanges));
    EXPECT_EQ(stored->tree.value, json({{"step", kChanges - 1}}));
  }
  auto shared = parse_layout_file(testing::read_file(scratch.path() / "shared.json"));
  ASSERT_TRUE(shared);
  // The panel revision counts the changes of all three writers together, 3 * 400 = 1200, while
  // each panel keeps the last value of its own writer, 399.
  EXPECT_EQ(shared->panel_state.revision, static_cast<std::uint64_t>(kWriters * kChanges));
  EXPECT_EQ(shared->panel_state.value,
            json({{"user-0", kChanges - 1}, {"user-1", kChanges - 1}, {"user-2", kChanges - 1}}));
}

}  // namespace
}  // namespace voram::layout
